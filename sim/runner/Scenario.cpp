/*
 * Reads a scenario JSON file into a TScenario and turns it back into the program's command-line
 * options. LoadScenario checks the top-level keys, then hands each entry of steps to Step. Step
 * picks the step kind by the first key it finds in a fixed order and validates that kind's fields.
 * Every refusal goes through Fail as a std::runtime_error that names the file. ProgramArgs emits
 * an option only for a value the scenario set, plus --headless when a graceful restart is among
 * the steps.
 */
#include "Scenario.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void Fail(const QString &fileName, const QString &what)
{
    throw std::runtime_error((u"scenario "_s + fileName + u": "_s + what).toStdString());
}

// A whole number from min up, or the file is refused.
int Number(const QString &fileName, const QJsonValue &value, const QString &what, int min)
{
    const double n = value.toDouble(-1);
    // A non-number fails isDouble, and the qint64 round trip refuses fractions, so 2.5 fails while
    // 2.0 passes as 2; the upper bound keeps the int cast in range.
    if (!value.isDouble() || n != static_cast<double>(static_cast<qint64>(n)) || n < min || n > 2147483647)
        Fail(fileName, what + u" must be a whole number from %1"_s.arg(min));
    return static_cast<int>(n);
}

TScenarioStep Step(const QString &fileName, const QJsonValue &value, qsizetype index)
{
    // Steps are numbered from 1 in messages, so index 0 is reported as step 1.
    const QString where = u"step %1"_s.arg(index + 1);
    if (!value.isObject())
        Fail(fileName, where + u" is not an object"_s);
    const QJsonObject o = value.toObject();
    TScenarioStep step;
    // The keys are tried in this order, so an object with both wait_ms and console becomes a Wait
    // and its console is ignored.
    if (o.contains(u"wait_ms"_s)) {
        step.Kind = TScenarioStep::TKind::Wait;
        step.WaitMs = Number(fileName, o.value(u"wait_ms"_s), where + u" wait_ms"_s, 0);
    } else if (o.contains(u"console"_s)) {
        if (!o.value(u"console"_s).isString())
            Fail(fileName, where + u" console must be a text"_s);
        step.Kind = TScenarioStep::TKind::Console;
        step.Text = o.value(u"console"_s).toString();
    } else if (o.contains(u"restart"_s)) {
        // A missing or non-text restart reads as an empty string and is refused below.
        const QString how = o.value(u"restart"_s).toString();
        if (how != u"graceful"_s && how != u"kill"_s)
            Fail(fileName, where + u" restart must be \"graceful\" or \"kill\""_s);
        step.Kind = TScenarioStep::TKind::Restart;
        step.Kill = how == u"kill"_s;
    } else if (o.contains(u"break"_s)) {
        step.Kind = TScenarioStep::TKind::Break;
        step.Text = o.value(u"break"_s).toString();
        // erp-freeze returns early, skipping the check of the other break names, and needs its own
        // ms of at least 1.
        if (step.Text == u"erp-freeze"_s) {
            step.Kind = TScenarioStep::TKind::ErpFreeze;
            step.WaitMs = Number(fileName, o.value(u"ms"_s), where + u" ms"_s, 1);
            return step;
        }
        if (step.Text != u"monitor"_s && step.Text != u"wapi"_s && step.Text != u"renderer"_s)
            Fail(fileName, where + u" break must be \"monitor\", \"wapi\", \"renderer\" or \"erp-freeze\""_s);
    } else if (o.contains(u"from"_s) || o.contains(u"company"_s)) {
        // Only 8 to 20 digits match; being static, the pattern is built once.
        static const QRegularExpression digits(u"^[0-9]{8,20}$"_s);
        // company wins when both keys are present, and From then holds the chat the company writes
        // in.
        const bool company = o.contains(u"company"_s);
        if (company)
            step.Kind = TScenarioStep::TKind::Company;
        step.From = o.value(company ? u"company"_s : u"from"_s).toString();
        if (!digits.match(step.From).hasMatch())
            Fail(fileName, where + (company ? u" company"_s : u" from"_s) +
                               u" must be the customer's number in digits"_s);
        if (!o.value(u"text"_s).isString())
            Fail(fileName, where + u" needs a text"_s);
        step.Text = o.value(u"text"_s).toString();
        step.Name = o.value(u"name"_s).toString();
        if (o.contains(u"lid"_s) && !o.value(u"lid"_s).isBool())
            Fail(fileName, where + u" lid must be true or false"_s);
        // A missing lid reads as false.
        step.Lid = o.value(u"lid"_s).toBool();
        step.Phone = o.value(u"phone"_s).toString();
        // phone is refused in a company step, without lid true, or when it is not 8 to 20 digits;
        // leaving it out keeps Phone empty.
        if (o.contains(u"phone"_s) && (company || !step.Lid || !digits.match(step.Phone).hasMatch()))
            Fail(fileName, where + u" phone must be digits, in a customer's step with \"lid\": true"_s);
    } else {
        Fail(
            fileName,
            where +
                u" is none of {from, name, text}, {company, text}, {wait_ms}, {console}, {restart} or {break}"_s);
    }
    return step;
}

} // namespace

QStringList TScenario::ProgramArgs() const
{
    QStringList args;
    // Clock stays invalid unless the file set it, so a run without clock passes no --clock.
    if (Clock.isValid())
        args << u"--clock"_s << Clock.toString(u"HH:mm:ss"_s);
    if (InactivityMs > 0)
        args << u"--inactivity-ms"_s << QString::number(InactivityMs);
    if (Simultaneos > 0)
        args << u"--simultaneos"_s << QString::number(Simultaneos);
    // Only a program run as a service closes itself on SIGTERM.
    if (std::any_of(Steps.begin(), Steps.end(), [](const TScenarioStep &s) {
            return s.Kind == TScenarioStep::TKind::Restart && !s.Kill;
        }))
        args << u"--headless"_s;
    if (HumanPauseMs > 0)
        args << u"--human-pause-ms"_s << QString::number(HumanPauseMs);
    if (PlaceInLine)
        args << u"--place-in-line"_s;
    return args;
}

TScenario LoadScenario(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened is reported with the device's own reason.
    if (!file.open(QIODevice::ReadOnly))
        Fail(fileName, file.errorString());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        Fail(fileName, error.errorString() + u" at offset %1"_s.arg(error.offset));
    if (!doc.isObject())
        Fail(fileName, u"not a JSON object"_s);
    const QJsonObject o = doc.object();

    TScenario scenario;
    if (o.contains(u"clock"_s)) {
        // A clock that is not text reads as empty and is refused as invalid.
        scenario.Clock = QTime::fromString(o.value(u"clock"_s).toString(), u"HH:mm:ss"_s);
        if (!scenario.Clock.isValid())
            Fail(fileName, u"clock must be \"HH:MM:SS\""_s);
    }
    if (o.contains(u"inactivity_ms"_s))
        scenario.InactivityMs = Number(fileName, o.value(u"inactivity_ms"_s), u"inactivity_ms"_s, 1);
    if (o.contains(u"simultaneos"_s))
        scenario.Simultaneos = Number(fileName, o.value(u"simultaneos"_s), u"simultaneos"_s, 1);
    if (o.contains(u"human_pause_ms"_s))
        scenario.HumanPauseMs = Number(fileName, o.value(u"human_pause_ms"_s), u"human_pause_ms"_s, 1);
    if (o.contains(u"settle_ms"_s))
        scenario.SettleMs = Number(fileName, o.value(u"settle_ms"_s), u"settle_ms"_s, 0);
    if (o.contains(u"place_in_line"_s)) {
        if (!o.value(u"place_in_line"_s).isBool())
            Fail(fileName, u"place_in_line must be true or false"_s);
        scenario.PlaceInLine = o.value(u"place_in_line"_s).toBool();
    }
    // steps is the one required key; an empty list gives a scenario with no steps.
    if (!o.value(u"steps"_s).isArray())
        Fail(fileName, u"steps must be a list"_s);
    const QJsonArray steps = o.value(u"steps"_s).toArray();
    // Steps are parsed in order and the first bad one stops the load.
    for (qsizetype i = 0; i < steps.size(); ++i)
        scenario.Steps.push_back(Step(fileName, steps.at(i), i));
    return scenario;
}
