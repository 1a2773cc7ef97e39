/*
 * Drives a crowd of simulated customers against a running robot stack, and reads process figures
 * from /proc. Write pushes a "receive" action to the stack's control channel and keeps the
 * returned sequence number. The page's "received" event turns that number into a message id.
 * "delivered" maps ids back to customers and decides whether a first message took a place or
 * joined the queue. "sent", matched by chat, records answer times and moves the customer on. With
 * Rate above zero, a precise timer writes for one ready customer per tick; otherwise each customer
 * writes as soon as it is answered.
 */
#include "Crowd.h"

#include "RobotStack.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include <unistd.h>

using namespace Qt::StringLiterals;

TCrowd::TCrowd(TRobotStack &stack, const TOptions &options)
    : FStack(stack)
    , FOptions(options)
    , FCustomers(static_cast<size_t>(options.Customers))
{
    for (int i = 0; i < options.Customers; ++i) {
        FCustomers[static_cast<size_t>(i)].Chat = Number(i) + u"@c.us"_s;
        // Lets "sent" events, which carry only the recipient chat, find the customer's index.
        FByChat.insert(FCustomers[static_cast<size_t>(i)].Chat, i);
    }
    // The destructor clears this callback again, so the stack cannot call into a destroyed crowd.
    FStack.OnEvent = [this](const QJsonObject &event) { OnEvent(event); };
}

TCrowd::~TCrowd()
{
    FStack.OnEvent = nullptr;
}

// Customer 42 gives "5581970000042"; the width of 7 keeps every number at 13 digits up to
// 9,999,999.
QString TCrowd::Number(int customer)
{
    // Mobile numbers of area 81 no one else in the demo uses: 55 81 97xxx-xxxx.
    return u"558197%1"_s.arg(customer, 7, 10, QChar(u'0'));
}

QString TCrowd::Name(int customer)
{
    return u"Cliente %1"_s.arg(customer);
}

void TCrowd::Start()
{
    // Every customer starts as a new conversation; with Rate 0, Next writes its first message at
    // once.
    for (int i = 0; i < FOptions.Customers; ++i)
        Next(i, false);
    if (FOptions.Rate > 0) {
        FTurns = std::make_unique<QTimer>();
        FTurns->setTimerType(Qt::PreciseTimer);
        // The interval is rounded and never below 1 ms: Rate 50 gives 20 ms, Rate 3 gives 333 ms,
        // and Rate 5000 rounds 0.2 down to 0 and so gets 1 ms.
        FTurns->setInterval(std::max(1, static_cast<int>(std::lround(1000.0 / FOptions.Rate))));
        // The timer is its own context object, so the connection ends with FTurns.
        QObject::connect(FTurns.get(), &QTimer::timeout, FTurns.get(), [this] { Turn(); });
        FTurns->start();
        // Fires the first turn now rather than one interval later.
        Turn();
    }
}

void TCrowd::Next(int customer, bool underWay)
{
    if (FOptions.Rate <= 0) {
        Write(customer);
        return;
    }
    // Customers in mid-conversation go to the front, so their next messages are written before any
    // new conversation starts.
    if (underWay)
        FReady.push_front(customer);
    else
        FReady.push_back(customer);
}

void TCrowd::Turn()
{
    // Writes at most one message per turn. A customer whose new conversation is refused by the
    // budget is dropped from FReady and not re-added.
    while (!FReady.empty()) {
        const int customer = FReady.front();
        FReady.pop_front();
        // A new conversation only while the budget lasts.
        if (FCustomers[static_cast<size_t>(customer)].Step == 0 && FOptions.MessageBudget > 0 &&
            FCommitted >= FOptions.MessageBudget)
            continue;
        Write(customer);
        return;
    }
}

bool TCrowd::Done() const
{
    // All pushes have been acknowledged by "received", no place is held, nobody is queued and no
    // conversation is open.
    return FPendingWrites == 0 && FActive == 0 && FQueue.empty() &&
           std::none_of(FCustomers.begin(), FCustomers.end(), [](const TCustomer &c) { return c.Open; });
}

void TCrowd::Write(int customer)
{
    TCustomer &c = FCustomers[static_cast<size_t>(customer)];
    // QStringList::value returns an empty string if Step is past the end of the list.
    const QString text = FOptions.Conversation.value(c.Step);
    const qint64 seq = FStack.Control().Push(QJsonObject{{u"do"_s, u"receive"_s},
                                                         {u"from"_s, Number(customer)},
                                                         {u"pushname"_s, Name(customer)},
                                                         {u"body"_s, text}});
    // The sequence number maps the push to this customer until the page reports "received" with
    // that number.
    FBySeq.insert(seq, customer);
    ++FPendingWrites;
    // Reset so that Sent records an answer sample only once the "delivered" event for this message
    // has arrived.
    c.DeliveredAt = -1;
    c.Awaiting = true;
    // The whole conversation is charged when it starts: with 3 messages and a budget of 10, starts
    // are allowed at 0, 3, 6 and 9, which makes 4 conversations and 12 messages.
    if (c.Step == 0) {
        c.Open = true;
        FCommitted += FOptions.Conversation.size();
    }
}

void TCrowd::Delivered(int customer, double at)
{
    TCustomer &c = FCustomers[static_cast<size_t>(customer)];
    c.DeliveredAt = at;
    // Only the first message of a conversation that does not hold a place yet is placed. Placed is
    // cleared again when the notice ends the conversation.
    if (c.Step == 0 && !c.Placed) {
        // A new conversation: a place, or the queue.
        c.Placed = true;
        // A place is free while fewer than Places are active; otherwise the customer is queued in
        // delivery order.
        c.Waited = FActive >= FOptions.Places;
        if (c.Waited)
            FQueue.push_back(customer);
        else
            ++FActive;
    }
}

void TCrowd::Sent(int customer, double at)
{
    TCustomer &c = FCustomers[static_cast<size_t>(customer)];
    ++FReplies;
    const int steps = static_cast<int>(FOptions.Conversation.size());
    // A reply with no message awaiting it is taken to be the inactivity notice.
    if (!c.Awaiting) {
        // Nothing to answer: the inactivity notice, and the place goes to the first who waits.
        ++FNotices;
        // A Step between 1 and steps-1 means the conversation still had messages left to play.
        if (c.Step > 0 && c.Step < steps)
            ++FEndedEarly;
        c.Open = false;
        c.Placed = false;
        c.Step = 0;
        // This frees the place, and the oldest queued customer takes it over.
        --FActive;
        if (!FQueue.empty()) {
            FQueue.pop_front();
            ++FActive;
        }
        // Starts again only when a budget is set and not used up; with a budget of 0, each
        // customer plays a single conversation.
        if (FOptions.MessageBudget > 0 && FCommitted < FOptions.MessageBudget)
            Next(customer, false);
        return;
    }
    c.Awaiting = false;
    // The greeting after a wait for a place counts as a place wait, not as an answer. Answers are
    // sampled only when the delivery time is known.
    if (c.Step == 0 && c.Waited)
        FPlaceWaits.push_back(at - c.ReceivedAt);
    else if (c.DeliveredAt >= 0)
        FAnswers.push_back({at - c.ReceivedAt, at - c.DeliveredAt, c.DeliveredAt});
    ++c.Step;
    // At Step == steps the customer stays silent until the notice arrives.
    if (c.Step < steps)
        Next(customer, true);
}

void TCrowd::OnEvent(const QJsonObject &event)
{
    const QString ev = event.value(u"ev"_s).toString();
    const double at = event.value(u"at"_s).toDouble();
    if (ev == u"received"_s) {
        const int customer = FBySeq.take(event.value(u"seq"_s).toInteger());
        FByMessage.insert(event.value(u"id"_s).toString(), customer);
        FCustomers[static_cast<size_t>(customer)].ReceivedAt = at;
        // -1 means nothing has been written yet.
        if (FFirstWrittenAt < 0)
            FFirstWrittenAt = at;
        FLastWrittenAt = at;
        --FPendingWrites;
        ++FWritten;
        if (OnWritten)
            OnWritten(FWritten);
    } else if (ev == u"delivered"_s) {
        // One "delivered" event can list several messages. Unknown ids are skipped, and erasing
        // each id means it is counted only once.
        const QJsonArray ids = event.value(u"ids"_s).toArray();
        for (const QJsonValue &id : ids) {
            const auto it = FByMessage.constFind(id.toString());
            if (it != FByMessage.cend()) {
                Delivered(it.value(), at);
                FByMessage.erase(it);
            }
        }
    } else if (ev == u"sent"_s) {
        const auto it = FByChat.constFind(event.value(u"to"_s).toString());
        if (it != FByChat.cend())
            Sent(it.value(), at);
    } else if (ev == u"error"_s) {
        // Only the latest error is kept.
        FFailure = event.value(u"message"_s).toString();
    }
}

double TProcessFigures::CpuSeconds(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray s = stat.readAll();
    // The process name in parentheses can contain spaces, so fields are split after the last ')';
    // +2 skips ") ", which makes f[0] the state.
    const QList<QByteArray> f = s.mid(s.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    return static_cast<double>(f.value(11).toLongLong() + f.value(12).toLongLong()) /
           static_cast<double>(::sysconf(_SC_CLK_TCK));
}

QHash<QString, double> TProcessFigures::ThreadCpuSeconds(qint64 pid)
{
    QHash<QString, double> byName;
    const QString tasks = u"/proc/%1/task"_s.arg(pid);
    // Each numeric entry under task is one thread of the process.
    for (const QString &tid : QDir(tasks).entryList({u"[0-9]*"_s}, QDir::Dirs)) {
        QFile stat(tasks + u'/' + tid + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        const qsizetype open = s.indexOf('('), close = s.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QString name = QString::fromUtf8(s.mid(open + 1, close - open - 1));
        const QList<QByteArray> f = s.mid(close + 2).split(' ');
        // Threads with the same name add into one entry.
        byName[name] += static_cast<double>(f.value(11).toLongLong() + f.value(12).toLongLong()) /
                        static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    return byName;
}

qint64 TProcessFigures::RssKiB(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Reads the figure from the "VmRSS:   12345 kB" line, which gives 12345. Without that line, or
    // if the file cannot be read, the result is 0.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

qint64 TProcessFigures::Renderer(qint64 programPid)
{
    // The engine forks its renderers from a zygote process, under the zygote's command line: the
    // renderer is the process of the program's group that the program did not start itself (the
    // largest, should there be more than one page).
    qint64 found = 0;
    // Starts at -1 so that a candidate reporting 0 KiB is still chosen.
    qint64 largest = -1;
    const QStringList pids = QDir(u"/proc"_s).entryList({u"[0-9]*"_s}, QDir::Dirs);
    for (const QString &pid : pids) {
        QFile stat(u"/proc/"_s + pid + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        const QList<QByteArray> f = s.mid(s.lastIndexOf(')') + 2).split(' ');
        // After the name: state, parent, process group.
        if (f.value(2).toLongLong() != programPid || f.value(1).toLongLong() == programPid ||
            pid.toLongLong() == programPid)
            continue;
        // Of all processes in the program's group that the program is not the parent of (and that
        // are not the program), the one with the largest RSS wins.
        const qint64 rss = RssKiB(pid.toLongLong());
        if (rss > largest) {
            largest = rss;
            found = pid.toLongLong();
        }
    }
    return found;
}

QByteArray CrowdErpSeed(int customers)
{
    // If the demo file cannot be read, the seed holds only the customer rows.
    QFile demo(QStringLiteral(PAKUMO_SOURCE_DIR "/sim/demo_erp.sql"));
    QByteArray sql = demo.open(QIODevice::ReadOnly) ? demo.readAll() : QByteArray();
    sql += "\n-- The bench's customers.\n";
    for (int i = 0; i < customers; ++i) {
        // The ERP keeps "81 97xxx-xxxx"; the robot finds it from the WhatsApp number.
        const QString digits = TCrowd::Number(i).mid(2);
        const QString fone = digits.left(2) + u' ' + digits.mid(2, 5) + u'-' + digits.mid(7);
        // Customer i gets code 1000+i, name "CLIENTE i" and street number i.
        sql += u"INSERT INTO cliente (codigo, razao, tipo_calculo, latitude, longitude, forma_pagto, fone1, "
               u"ativo, "
               "opcao, endereco, numero, bairro, cidade) VALUES (%1, 'CLIENTE %2', 'AUTOMATICO', -8.05, "
               "-34.9, '1', "
               "'%3', 'S', 'CLIENTE', 'RUA DA HORA', '%2', 3, 1);\n"_s.arg(1000 + i)
                   .arg(i)
                   .arg(fone)
                   .toUtf8();
    }
    return sql;
}
