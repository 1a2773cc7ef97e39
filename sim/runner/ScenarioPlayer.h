#pragma once

#include "Scenario.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

class TRobotStack;

// One message the stand-in received from the robot, or (kind "company") one a person of the
// company wrote in a customer's chat.
struct TReply final
{
    QString To;
    QString Kind; // "text", "file", "image", "company" (other kinds by the page's name)
    QString Text;
    QString File;
    qint64 Ms = -1;  // from the customer's latest message in that chat; -1 when there was none
    QString Restart; // not a message: the program was restarted here ("graceful" or "kill")
    QString Break;   // not a message: the page was broken here ("monitor", "wapi", "renderer")
    QString Log;     // not a message: the program's line on how it healed its page
};

// Plays a scenario's steps through the stand-in page of a running stack, waiting after each
// customer message until the robot's replies have settled, and collects every reply in sending order.
class TScenarioPlayer final
{
public:
    TScenarioPlayer(TRobotStack &stack, const TScenario &scenario);
    ~TScenarioPlayer();
    TScenarioPlayer(const TScenarioPlayer &) = delete;
    TScenarioPlayer &operator=(const TScenarioPlayer &) = delete;

    // Raises std::runtime_error when the run cannot go on (the program ended, an interruption, the
    // page stopped answering).
    void Play();

    const QList<TReply> &Replies() const { return FReplies; }
    // Steps the page refused or whose message never reached the robot, for the operator.
    const QStringList &Notes() const { return FNotes; }

private:
    void OnEvent(const QJsonObject &event);
    void Message(const TScenarioStep &step, int index);
    void Console(const TScenarioStep &step, int index);
    void Company(const TScenarioStep &step, int index);
    void Break(const TScenarioStep &step, int index);
    void Settle(qint64 since);
    void Check(int index, const QString &what);

    TRobotStack &FStack;
    const TScenario &FScenario;
    QList<TReply> FReplies;
    QStringList FNotes;
    QElapsedTimer FClock;               // this process's time, for settling
    qint64 FLastReply = 0;              // FClock time of the latest reply
    QHash<qint64, QString> FTaken;      // action seq -> message id (or "" for a console line)
    QHash<qint64, QString> FRefused;    // action seq -> the page's reason
    QHash<QString, qint64> FDelivered;  // message id -> FClock time its console line was seen
    QHash<QString, double> FCustomerAt; // chat id -> page time of the customer's latest message
    int FMonitors = 0;                  // pages on which the robot's monitor came up
};
