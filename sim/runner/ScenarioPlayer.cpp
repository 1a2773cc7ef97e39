/*
 * Drives a TRobotStack through a scenario and records what happens. Each step pushes an action on
 * the stack's control channel, then spins the stack's WaitFor until OnEvent, fed by the stack's
 * events, marks that action's seq as taken or refused; message steps also wait for delivery, and
 * steps then wait for the robot's replies to go quiet. OnEvent fills the seq, delivery and
 * customer-time tables and adds messages to FReplies, while Play and Break add markers for
 * restarts, breaks and freezes. Check after each wait turns an interruption, a program failure or
 * a timeout into a std::runtime_error.
 */
#include "ScenarioPlayer.h"

#include "RobotStack.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTimer>

#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// How long the page may take to act on a step, and the robot to see a message.
constexpr int kTakeMs = 15000;
constexpr int kDeliverMs = 30000;
// How long the robot may take to notice a broken page and reload it: three silent monitor rounds,
// then the login and the script again.
constexpr int kHealMs = 180000;

// Maps the page's message types to transcript kinds: chat to text, document to file, any other
// type kept as it is.
QString Kind(const QString &type)
{
    if (type == u"chat"_s)
        return u"text"_s;
    if (type == u"document"_s)
        return u"file"_s;
    return type;
}

} // namespace

TScenarioPlayer::TScenarioPlayer(TRobotStack &stack, const TScenario &scenario)
    : FStack(stack)
    , FScenario(scenario)
{
    // FClock starts here, so every FClock time is milliseconds since the player was made.
    FClock.start();
    // The player takes over the stack's event callback; the destructor clears it so the stack is
    // not left with a lambda holding a dangling this.
    FStack.OnEvent = [this](const QJsonObject &event) { OnEvent(event); };
}

TScenarioPlayer::~TScenarioPlayer()
{
    FStack.OnEvent = nullptr;
}

void TScenarioPlayer::OnEvent(const QJsonObject &event)
{
    const QString ev = event.value(u"ev"_s).toString();
    const double at = event.value(u"at"_s).toDouble();
    if (ev == u"sent"_s) {
        TReply reply;
        reply.To = event.value(u"to"_s).toString();
        reply.Kind = Kind(event.value(u"type"_s).toString());
        // Line ends become \n: \r\n is replaced first so it does not turn into two newlines, then
        // each lone \r.
        reply.Text = event.value(u"text"_s).toString().replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
        reply.File = event.value(u"fileName"_s).toString();
        // Ms is set only when the chat had a customer message since the last restart; a customer
        // at page time 1000.4 and a reply at 2250.9 give 1251.
        if (FCustomerAt.contains(reply.To))
            reply.Ms = std::llround(at - FCustomerAt.value(reply.To));
        FReplies << reply;
        // Only robot messages move FLastReply, so company messages and markers do not lengthen
        // settling.
        FLastReply = FClock.elapsed();
    } else if (ev == u"received"_s) {
        // The seq is mapped to the page's message id, which a later delivered event names.
        FTaken.insert(event.value(u"seq"_s).toInteger(), event.value(u"id"_s).toString());
        FCustomerAt.insert(event.value(u"chat"_s).toString(), at);
    } else if (ev == u"company"_s) {
        FTaken.insert(event.value(u"seq"_s).toInteger(), event.value(u"id"_s).toString());
        TReply written;
        written.To = event.value(u"chat"_s).toString();
        written.Kind = u"company"_s;
        written.Text = event.value(u"text"_s).toString();
        FReplies << written;
    } else if (ev == u"monitor"_s) {
        ++FMonitors;
    } else if (ev == u"console"_s || ev == u"break"_s) {
        // Console lines and breaks have no id; the empty string just marks the seq as taken.
        FTaken.insert(event.value(u"seq"_s).toInteger(), QString());
    } else if (ev == u"error"_s) {
        FRefused.insert(event.value(u"seq"_s).toInteger(), event.value(u"message"_s).toString());
    } else if (ev == u"delivered"_s) {
        const QJsonArray ids = event.value(u"ids"_s).toArray();
        for (const QJsonValue &id : ids)
            FDelivered.insert(id.toString(), FClock.elapsed());
    }
}

void TScenarioPlayer::Check(int index, const QString &what)
{
    // Interruption is tested first, so a Ctrl-C is reported as such even when the program has also
    // failed.
    if (FStack.Interrupted())
        throw std::runtime_error("interrupted");
    if (!FStack.ProgramFailure().isEmpty())
        throw std::runtime_error(
            (FStack.ProgramFailure() + u" during step %1"_s.arg(index + 1)).toStdString());
    // An empty what only checks the stack; a non-empty one always throws.
    if (!what.isEmpty())
        throw std::runtime_error((u"step %1: "_s.arg(index + 1) + what).toStdString());
}

// Example: with SettleMs 1500, a step at 10000 and the latest reply at 10800, the wait ends at
// FClock 12300; each new reply pushes the end further out.
void TScenarioPlayer::Settle(qint64 since)
{
    // Quiet for the settle time since the later of the step and the robot's latest reply.
    FStack.WaitFor([&] { return FClock.elapsed() - qMax(since, FLastReply) >= FScenario.SettleMs; },
                   24 * 3600 * 1000);
}

void TScenarioPlayer::Message(const TScenarioStep &step, int index)
{
    QJsonObject action{
        {u"do"_s, u"receive"_s}, {u"from"_s, step.From}, {u"pushname"_s, step.Name}, {u"body"_s, step.Text}};
    // A lid step sends From as the private id and Phone, possibly empty, as the number shown
    // beside it.
    if (step.Lid) {
        action.insert(u"lid"_s, true);
        action.insert(u"phone"_s, step.Phone);
    }
    const qint64 seq = FStack.Control().Push(action);
    // A refusal also ends the wait, so a refused message does not cost the full 15 s.
    if (!FStack.WaitFor([&] { return FTaken.contains(seq) || FRefused.contains(seq); }, kTakeMs))
        Check(index, u"the page did not take the message"_s);
    if (FRefused.contains(seq)) {
        // A refusal becomes a note, not a failure, and the run goes on with the next step.
        FNotes << u"step %1: the page refused the message: "_s.arg(index + 1) + FRefused.value(seq);
        return;
    }
    const QString id = FTaken.value(seq);
    // Waits for a delivered event naming the id the page gave this message.
    if (!FStack.WaitFor([&] { return FDelivered.contains(id); }, kDeliverMs)) {
        // Before noting the miss, a dead program or an interruption still ends the run.
        Check(index, {});
        FNotes << u"step %1: the robot was not given the message within %2 s"_s.arg(index + 1).arg(
            kDeliverMs / 1000);
        return;
    }
    // Settling counts from delivery rather than from the push, so page delay does not eat into the
    // quiet time.
    Settle(FDelivered.value(id));
    Check(index, {});
}

void TScenarioPlayer::Console(const TScenarioStep &step, int index)
{
    const qint64 seq = FStack.Control().Push(QJsonObject{{u"do"_s, u"console"_s}, {u"text"_s, step.Text}});
    if (!FStack.WaitFor([&] { return FTaken.contains(seq) || FRefused.contains(seq); }, kTakeMs))
        Check(index, u"the page did not write the console line"_s);
    if (FRefused.contains(seq))
        FNotes << u"step %1: the page refused the console line: "_s.arg(index + 1) + FRefused.value(seq);
    // Settling starts once the page took or refused the line, with no wait for delivery.
    Settle(FClock.elapsed());
    Check(index, {});
}

void TScenarioPlayer::Company(const TScenarioStep &step, int index)
{
    // A lid chat is addressed as From followed by @lid.
    const qint64 seq =
        FStack.Control().Push(QJsonObject{{u"do"_s, u"company"_s},
                                          {u"to"_s, step.Lid ? step.From + u"@lid"_s : step.From},
                                          {u"body"_s, step.Text}});
    if (!FStack.WaitFor([&] { return FTaken.contains(seq) || FRefused.contains(seq); }, kTakeMs))
        Check(index, u"the page did not take the company's message"_s);
    if (FRefused.contains(seq))
        FNotes << u"step %1: the page refused the company's message: "_s.arg(index + 1) + FRefused.value(seq);
    Settle(FClock.elapsed());
    Check(index, {});
}

void TScenarioPlayer::Break(const TScenarioStep &step, int index)
{
    // The marker goes in before anything is broken, so the transcript shows where the break
    // happened.
    TReply marca;
    marca.Break = step.Text;
    FReplies << marca;
    // The log size in bytes and the monitor count are taken before breaking, so only a reload line
    // written afterwards and a monitor that comes up afterwards count as healing.
    qint64 logAt = QFileInfo(FStack.ProgramLogFile()).size();
    const int monitors = FMonitors;
    // Nothing broken, nothing to heal: the operator is told and the run goes on.
    if (step.Text == u"renderer"_s) {
        // renderer is broken by killing processes instead of through the page; none killed means
        // nothing to heal.
        if (FStack.KillRenderers() == 0) {
            Check(index, {});
            FNotes << u"step %1: the program had no renderer process to kill"_s.arg(index + 1);
            return;
        }
    } else {
        const qint64 seq = FStack.Control().Push(QJsonObject{{u"do"_s, u"break"_s}, {u"what"_s, step.Text}});
        if (!FStack.WaitFor([&] { return FTaken.contains(seq) || FRefused.contains(seq); }, kTakeMs))
            Check(index, u"the page did not take the break"_s);
        if (FRefused.contains(seq)) {
            FNotes << u"step %1: the page refused the break: "_s.arg(index + 1) + FRefused.value(seq);
            return;
        }
    }
    // Healed: the program said why it reloaded, and its monitor answers on the page that came anew.
    QStringList healed;
    const bool done = FStack.WaitFor(
        [&] {
            const QStringList lines = FStack.ProgramOutputSince(logAt).split(u'\n');
            for (const QString &line : lines) {
                // Each match is kept from the marker text on, dropping whatever the log line put
                // before it.
                const qsizetype at = line.indexOf(u"Página recarregada: "_s);
                if (at >= 0)
                    healed << line.mid(at);
            }
            // Both are needed: a reload line alone does not show that the new page's monitor runs.
            return !healed.isEmpty() && FMonitors > monitors;
        },
        kHealMs);
    // Heal lines are recorded even when the wait timed out, before Check throws.
    for (const QString &line : std::as_const(healed)) {
        TReply log;
        log.Log = line;
        FReplies << log;
    }
    if (!done)
        Check(index, u"the robot did not heal its page within %1 s"_s.arg(kHealMs / 1000));
    Settle(FClock.elapsed());
    Check(index, {});
}

void TScenarioPlayer::Play()
{
    for (int i = 0; i < static_cast<int>(FScenario.Steps.size()); ++i) {
        const TScenarioStep &step = FScenario.Steps[static_cast<size_t>(i)];
        switch (step.Kind) {
        case TScenarioStep::TKind::Message:
            Message(step, i);
            break;
        case TScenarioStep::TKind::Console:
            Console(step, i);
            break;
        case TScenarioStep::TKind::Restart: {
            TReply marca;
            marca.Restart = step.Kill ? u"kill"_s : u"graceful"_s;
            FReplies << marca;
            // A failed restart becomes this step's error through Check.
            try {
                FStack.RestartProgram(step.Kill);
            } catch (const std::exception &e) {
                Check(i, QString::fromUtf8(e.what()));
            }
            // The page is a new one: its customers' earlier messages are not in it.
            FCustomerAt.clear();
            Check(i, {});
            break;
        }
        case TScenarioStep::TKind::Company:
            Company(step, i);
            break;
        case TScenarioStep::TKind::Break:
            Break(step, i);
            break;
        case TScenarioStep::TKind::ErpFreeze: {
            TReply marca;
            // The marker uses Break, so the transcript shows the freeze as a break named
            // erp-freeze.
            marca.Break = step.Text;
            FReplies << marca;
            // The steps after it run while the server hangs; it goes on by itself.
            FStack.FreezeErp(true);
            // The stack is the timer's context, so the unfreeze is dropped if the stack goes
            // first; the loader guarantees WaitMs of at least 1.
            QTimer::singleShot(step.WaitMs, &FStack, [this] { FStack.FreezeErp(false); });
            Check(i, {});
            break;
        }
        case TScenarioStep::TKind::Wait: {
            // Example: WaitMs 2000 at FClock 5000 waits until 7000, with a limit of 3000 so the
            // timeout cannot end it first.
            const qint64 until = FClock.elapsed() + step.WaitMs;
            FStack.WaitFor([&] { return FClock.elapsed() >= until; }, step.WaitMs + 1000);
            Check(i, {});
            break;
        }
        }
    }
}
