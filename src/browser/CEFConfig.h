#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

class QWebEngineProfile;
class QWidget;
class TIniFile;

// The component version the driver reports and the script's minimum is checked against.
inline constexpr QStringView ZaptoComponentVersion = u"3.2.0.0";
// The browser-engine version the driver identifies itself with to the automation script; scripts
// are written against it, whatever Qt WebEngine build runs underneath.
inline constexpr QStringView ZaptoEngineVersion = u"78.3.0";
// Where the automation script is published: nowhere until the company sets its own address, as
// whoever serves the script reads and sends every message of the logged-in account.
inline constexpr QStringView ZaptoDefaultJSUrl = u"";

// The driver's browser-engine application object: reads and keeps the driver's settings file
// ConfTZapto.ini beside the program, applies the engine's paths and switches to Qt WebEngine, owns
// the persistent profile that keeps the WhatsApp Web login, and remembers when the automation
// script was last loaded. There is one per process, reached through GlobalCEFApp().
//
// Start-up order: create it and call StartMainProcess() before the QApplication exists. Qt WebEngine
// reads its switches from the environment when it starts, so StartMainProcess() puts them there
// (QTWEBENGINE_CHROMIUM_FLAGS and the engine path variables) only while no QCoreApplication
// exists; later it just records them (EngineEnvironment()). Profile() needs the QApplication.
class TCEFConfig final
{
public:
    // PProgramFile: the program's full path; empty means this executable. The settings file, the
    // local script and the default folders live in its folder. Raises EPakumoError when another
    // instance exists.
    explicit TCEFConfig(const QString &PProgramFile = QString());
    ~TCEFConfig();
    TCEFConfig(const TCEFConfig &) = delete;
    TCEFConfig &operator=(const TCEFConfig &) = delete;

    // Opens the settings file, applies the stored engine settings and writes back what is due; true
    // once the engine settings are in force. Raises EPakumoError ("O caminho %s é inválido") when a
    // stored engine path lies in a folder that does not exist.
    bool StartMainProcess();
    bool EngineInitialized() const { return FInitialized; }

    // Writes the value when the key is missing or holds another text (case ignored); marks Falterdo.
    // Nothing before StartMainProcess.
    void UpdateIniFile(const QString &PSection, const QString &PKey, const QString &PValue);
    // Records now as the time of the last successful script load.
    void UpdateDateIniFile();
    // More than 50 whole minutes since the last successful script load.
    bool PathJsOverdue() const;
    void SetError() { FErrorInt = true; }

    const QString &ProgramFile() const { return FProgramFile; }
    // The program's folder, ending in "/".
    const QString &ProgramFolder() const { return FProgramFolder; }
    // The open settings file; null until StartMainProcess.
    TIniFile *IniFIle() const { return FIniFile.get(); }
    bool Falterdo() const { return FFalterdo; }
    const QString &PathJs() const { return FPathJs; }
    bool ErrorInt() const { return FErrorInt; }
    const QDateTime &PathJsUpdate() const { return FPathJsUpdate; }
    // Moves the recorded load time (a restored session, or a test standing in for the clock).
    void SetPathJsUpdate(const QDateTime &Value) { FPathJsUpdate = Value; }

    // The automation script's download address: the one set before StartMainProcess (and then
    // written to the settings file), else the settings file's "Caminho JS"; empty: no download.
    const QString &JSUrl() const { return FJSUrl; }
    void SetJSUrl(const QString &Value) { FJSUrl = Value; }
    // Base64 of the raw Ed25519 public key a downloaded script's signature must verify against
    // (the settings file's "Chave Publica JS"); empty: no download is ever used.
    const QString &JSPublicKey() const { return FJSPublicKey; }

    // Engine paths as stored in the settings file; a relative one is relative to the program folder,
    // so the defaults are written that way and the folder can move. Each setter checks the value
    // (see TestaOk).
    const QString &PathFrameworkDirPath() const { return FPathFrameworkDirPath; }
    void SetPathFrameworkDirPath(const QString &Value);
    const QString &PathResourcesDirPath() const { return FPathResourcesDirPath; }
    void SetPathResourcesDirPath(const QString &Value);
    const QString &PathLocalesDirPath() const { return FPathLocalesDirPath; }
    void SetPathLocalesDirPath(const QString &Value);
    const QString &PathCache() const { return FPathCache; }
    void SetPathCache(const QString &Value);
    const QString &PathUserDataPath() const { return FPathUserDataPath; }
    void SetPathUserDataPath(const QString &Value);
    const QString &PathLogFile() const { return FPathLogFile; }
    void SetPathLogFile(const QString &Value);

    // The driver's console log (LogAdd) follows these two.
    const QString &LogConsole() const { return FLogConsole; }
    void SetLogConsole(const QString &Value);
    bool LogConsoleActive() const { return FLogConsoleActive; }
    void SetLogConsoleActive(bool Value);

    // Self-healing of the page: the renderer's memory limit in MB (0: none) and the seconds a
    // reload for memory may wait for a quiet moment ("Limite Memoria MB", "Carencia Memoria Seg").
    int MemoryLimitMB() const { return FMemoryLimitMB; }
    int MemoryGraceSec() const { return FMemoryGraceSec; }

    // Switches read from the settings file. The disabled features are the program's own list, and
    // "Path Defines"/"Disable Features" after it when that holds only feature names (comma separated).
    bool SetEnableGPU() const { return FSetEnableGPU; }
    const QString &SetDisableFeatures() const { return FSetDisableFeatures; }
    // Days the console log's files are kept ("Path Defines"/"Log Console Dias", 7 by default).
    int LogConsoleDias() const { return FLogConsoleDias; }
    // Why the settings file cannot be believed on what code runs (owned by another user, or writable
    // by others), or empty. When it cannot, its engine paths (framework, resources, locales), script
    // address, script key and disabled features are ignored.
    const QString &IniInseguro() const { return FIniInseguro; }
    bool SetLogSeverity() const { return FSetLogSeverity; }

    // The engine's effective paths (stored value, or the engine's own default).
    QString EngineFrameworkDirPath() const;
    QString EngineResourcesDirPath() const;
    QString EngineLocalesDirPath() const;
    QString EngineCachePath() const;
    QString EngineUserDataPath() const;
    QString EngineLogFile() const;
    // The Chromium switches for the settings above.
    QStringList EngineSwitches() const;
    // The environment StartMainProcess put in force (or would have, had it run before the
    // application): variable name and value.
    const QList<QPair<QByteArray, QString>> &EngineEnvironment() const { return FEngineEnvironment; }

    // The persistent profile (cache and storage in the engine's cache and user-data paths), created
    // on first use; it lives until this object or the application goes.
    QWebEngineProfile *Profile();

    // The browser of the console window and the window that holds it.
    QObject *Chromium() const { return FChromium; }
    void SetChromium(QObject *Value);
    QWidget *ChromiumForm() const;
    // The driver component owning ChromiumForm, when there is one.
    QObject *FZapto() const { return FZaptoOwner; }

private:
    void SetDefault();
    // Value, or empty when the settings file cannot be believed (IniInseguro).
    QString Confiavel(const QString &Value) const;
    // The settings file, the engine's storage and the console log: the program's user's alone.
    void TornarPrivados() const;
    void ApplyEngineSettings();
    void WriteBack();
    // True when Value differs from Current and may be stored; raises when it may not.
    bool TestaOk(const QString &Current, const QString &Value) const;
    void PublishLogSettings() const;
    // Path relative to the program folder made absolute; absolute paths and "" stay as they are.
    QString Resolved(const QString &Path) const;
    // The stored path of Key; an absolute path that is the default below the program folder this
    // settings file was written for (PreviousFolder) or below this one reads as the default.
    QString ReadPath(const QString &Key, const QString &PreviousFolder, const QString &Default) const;

    QString FProgramFile;
    QString FProgramFolder;
    std::unique_ptr<TIniFile> FIniFile;
    bool FInitialized = false;
    bool FInDesigner = true;
    bool FFalterdo = false;
    QString FPathJs;
    bool FErrorInt = false;
    QDateTime FPathJsUpdate;
    QString FJSUrl;
    QString FJSPublicKey;

    QString FPathFrameworkDirPath;
    QString FPathResourcesDirPath;
    QString FPathLocalesDirPath;
    QString FPathCache;
    QString FPathUserDataPath;
    QString FPathLogFile;
    QString FLogConsole;
    QString FLogConsoleSetting; // as written in the settings file
    bool FLogConsoleActive = false;

    int FMemoryLimitMB = 1536;
    int FMemoryGraceSec = 600;
    bool FSetEnableGPU = true;
    QString FSetDisableFeatures;
    bool FSetLogSeverity = false;
    int FLogConsoleDias = 7;
    QString FIniInseguro;
    QList<QPair<QByteArray, QString>> FEngineEnvironment;

    QPointer<QWebEngineProfile> FProfile;
    QPointer<QObject> FChromium;
    QPointer<QWidget> FChromiumForm;
    QPointer<QObject> FZaptoOwner;
};

// The process's engine configuration; null while none exists.
TCEFConfig *GlobalCEFApp();
