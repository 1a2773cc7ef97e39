#pragma once

#include "ControlServer.h"

#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDemoAddressService;
class TDemoDatabase;

// What a headless run of the robot needs around it.
struct TStackOptions final
{
    QString Folder;             // an empty folder of the run's own; everything it starts lives there
    QString Program;            // the Pakumo executable
    QString ErpSeed;            // SQL run after the ERP schema; empty: the demo company
    QString Places;             // JSON of fixed address-service replies; empty: the demo gazetteer
    QStringList ProgramArgs;    // more program options (--clock, --simultaneos, ...)
    bool ProgramOutput = false; // the program's output also to this process's standard error
    QString PageQuery;          // more query parameters of the stand-in page (render=off, ...)
    QString Script;             // the automation script put beside the program; empty: sim/js.abr
};

// The whole robot, headless: a private ERP database, the address-search stand-in, the program folder,
// the control server with the stand-in page, and the real program started with "Iniciar serviço"
// pressed and the page logged in by itself. Stop() (also the destructor) ends the program with every
// process it started, then the database; the caller removes the folder.
class TRobotStack final : public QObject
{
    Q_OBJECT

public:
    // Starts the database, the address service and the control server and writes the program
    // folder. Raises std::runtime_error with a one-line reason.
    explicit TRobotStack(const TStackOptions &options, QObject *parent = nullptr);
    ~TRobotStack() override;

    // Starts the program and waits until the robot's monitor runs on the logged-in page. Raises
    // std::runtime_error when it ends or times out first.
    void StartProgram(int timeoutMs = 180000);
    // Stops the program, closed through its window by SIGTERM (it must run with --headless) or
    // killed with its processes by SIGKILL, and starts it again on the same ERP and page server.
    void RestartProgram(bool kill, int timeoutMs = 180000);
    // SIGKILL to the renderer processes of the program's engine; returns how many there were.
    int KillRenderers();
    // Stops the ERP's server with its connections open (SIGSTOP), or lets it go on (SIGCONT).
    void FreezeErp(bool frozen);
    // Keeps events flowing until done() holds, the time is over, the program ended or Interrupt()
    // was called; returns done().
    bool WaitFor(const std::function<bool()> &done, int timeoutMs);
    void Interrupt() { FInterrupted = true; }
    bool Interrupted() const { return FInterrupted; }
    // Empty while the program runs as it should; otherwise how it ended.
    QString ProgramFailure() const { return FFailure; }

    TControlServer &Control() const { return *FControl; }
    qint64 ProgramPid() const;
    // The private ERP (a connection of this process).
    QSqlDatabase Erp() const;
    // The program's output so far, when it is not forwarded (for error messages).
    QString ProgramLogTail(int lines = 15) const;
    QString ProgramLogFile() const { return FOptions.Folder + QStringLiteral("/program.log"); }
    // The program's whole output lines from byte offset of its log on; offset moves past them.
    QString ProgramOutputSince(qint64 &offset) const;

    // Every page event; the stack watches the ones it needs first.
    std::function<void(const QJsonObject &event)> OnEvent;

    void Stop();

private:
    void StopProgram();

    TStackOptions FOptions;
    std::unique_ptr<TDemoDatabase> FDatabase;
    std::unique_ptr<TDemoAddressService> FPlaces;
    TControlServer *FControl = nullptr;
    std::unique_ptr<QProcess> FProgram;
    qint64 FGroup = 0; // the program's process group (its pid), kept after it ended
    QString FConnection;
    bool FMonitor = false;
    bool FInterrupted = false;
    QString FFailure;
};
