#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

#include <vector>

// One step of a scenario: a customer writes, a person of the company writes in a customer's chat,
// a pause, a line the page writes to its console, the program is stopped (closed as by SIGTERM,
// or killed with SIGKILL) and started again on the same ERP, its page is broken for it to heal, or
// the ERP's server hangs for a while (the steps after it run meanwhile).
struct TScenarioStep final
{
    enum class TKind
    {
        Message,
        Wait,
        Console,
        Restart,
        Company,
        Break,
        ErpFreeze
    };
    TKind Kind = TKind::Message;
    QString From; // digits of the customer's number (the chat the company writes in)
    QString Name; // the customer's push name
    QString Text; // message body, the console line as it is, or what Break breaks
    int WaitMs = 0;    // Wait: the pause; ErpFreeze: how long the ERP's server stays stopped
    bool Kill = false; // Restart: SIGKILL rather than a graceful close
    bool Lid = false;  // Message, Company: From is the digits of a private id ("<From>@lid")
    QString Phone;     // Message: the number the page shows beside the private id; empty: none
};

// A scenario file: {"clock": "HH:MM:SS", "inactivity_ms": N, "simultaneos": N, "human_pause_ms": N,
// "settle_ms": N, "place_in_line": true, "steps": [...]}, all but the steps optional.
struct TScenario final
{
    QTime Clock;          // invalid: the real time of day
    int InactivityMs = 0; // 0: the program's own
    int Simultaneos = 0;  // 0: the program's own
    int HumanPauseMs = 0; // 0: the program's own
    int SettleMs = 1500;  // quiet time after which the robot's replies count as settled
    bool PlaceInLine = false; // a waiting contact is told its place in the line (--place-in-line)
    std::vector<TScenarioStep> Steps;

    // The program options the scenario asks for.
    QStringList ProgramArgs() const;
};

// Raises std::runtime_error with a one-line reason when the file cannot be read or is not a scenario.
TScenario LoadScenario(const QString &fileName);
