#pragma once

#include "../common/Percentile.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class TRobotStack;

// Many customers writing through the stand-in page of a running stack. Each plays a conversation of
// fixed messages, writing the next one as soon as the robot answered the last (or, at a fixed rate,
// at the next turn of the crowd); then it falls silent until the robot's inactivity notice and,
// while the message budget lasts, starts again.
//
// Which reply answers which message is known from the page's events. Whether a first message found a
// free place or had to wait is mirrored from the robot's rule (places taken in the order the robot was
// given the messages, freed by the inactivity notice), so that the wait for a place is reported
// apart from the robot's answering time.
class TCrowd final
{
public:
    struct TOptions
    {
        int Customers = 220;
        int Places = 20; // the robot's --simultaneos
        QStringList Conversation{QStringLiteral("oi"), QStringLiteral("3"), QStringLiteral("1")};
        qint64 MessageBudget = 0; // 0: one conversation per customer; else conversations start while
                                  // fewer messages than this were started
        double Rate = 0;          // messages per second of all customers together, conversations under way
                                  // first; 0: each customer writes its next message as soon as answered
    };

    // One answered message.
    struct TSample
    {
        double EndToEnd; // customer's message -> reply on the page
        double Own;      // console line that gave the robot the message -> reply on the page
        double Round;    // page time of that console line: the messages of one monitor round share it
    };

    TCrowd(TRobotStack &stack, const TOptions &options);
    ~TCrowd();
    TCrowd(const TCrowd &) = delete;
    TCrowd &operator=(const TCrowd &) = delete;

    // Every customer writes its first message now.
    void Start();
    // Every message written has been answered and every conversation has ended.
    bool Done() const;
    // The page's reason when an action failed; empty while everything runs.
    QString Failure() const { return FFailure; }

    qint64 MessagesWritten() const { return FWritten; }
    // From the first message written to the last.
    double WritingSeconds() const { return (FLastWrittenAt - FFirstWrittenAt) / 1000.0; }
    qint64 Replies() const { return FReplies; } // everything the robot sent, notices included
    qint64 Notices() const { return FNotices; }
    // Conversations the robot ended before their last message (a message came after the time-out).
    qint64 EndedEarly() const { return FEndedEarly; }
    int Waiting() const { return static_cast<int>(FQueue.size()); }
    int Active() const { return FActive; }
    const std::vector<TSample> &Answers() const { return FAnswers; }
    const std::vector<double> &PlaceWaits() const { return FPlaceWaits; } // message -> greeting after a wait

    // Called after each message the page took, with the running count.
    std::function<void(qint64 written)> OnWritten;

    static QString Number(int customer); // the customer's digits
    static QString Name(int customer);

private:
    struct TCustomer
    {
        QString Chat;
        int Step = 0;          // index of the next message to answer; Conversation.size(): silent
        bool Awaiting = false; // a message written and not answered yet
        bool Waited = false;   // this conversation's first message waited for a place
        double ReceivedAt = 0; // page time of the message awaiting its reply
        double DeliveredAt = -1;
        bool Open = false;   // a conversation was started and has not ended
        bool Placed = false; // the robot was given its first message
    };

    void OnEvent(const QJsonObject &event);
    // Writes now, or at the crowd's next turn when it writes at a rate (a conversation under way
    // before a new one).
    void Next(int customer, bool underWay);
    void Turn();
    void Write(int customer);
    void Delivered(int customer, double at);
    void Sent(int customer, double at);

    TRobotStack &FStack;
    TOptions FOptions;
    std::vector<TCustomer> FCustomers;
    QHash<QString, int> FByChat;
    QHash<qint64, int> FBySeq;
    QHash<QString, int> FByMessage;
    std::deque<int> FQueue;
    std::deque<int> FReady; // customers whose next message waits for the crowd's turn
    std::unique_ptr<QTimer> FTurns;
    int FActive = 0;
    qint64 FWritten = 0;
    double FFirstWrittenAt = -1; // page times
    double FLastWrittenAt = 0;
    qint64 FReplies = 0;
    qint64 FNotices = 0;
    qint64 FEndedEarly = 0;
    qint64 FPendingWrites = 0;
    qint64 FCommitted = 0; // messages of the conversations started so far
    std::vector<TSample> FAnswers;
    std::vector<double> FPlaceWaits;
    QString FFailure;
};

// Process figures from /proc.
struct TProcessFigures
{
    static double CpuSeconds(qint64 pid); // user + system
    // The same per thread of the process, summed by thread name (threads of one pool share a name).
    static QHash<QString, double> ThreadCpuSeconds(qint64 pid);
    static qint64 RssKiB(qint64 pid);
    // The engine's renderer process among the program's process group; 0 when none.
    static qint64 Renderer(qint64 programPid);
};

// The demo ERP with n more registered customers whose phones are TCrowd::Number(0..n-1).
QByteArray CrowdErpSeed(int customers);
