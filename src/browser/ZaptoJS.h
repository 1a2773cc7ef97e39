#pragma once

#include "whatsapp/ZaptoTypes.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Versions read from the automation script's two header lines.
struct TZaptoJSDefine final
{
    QString Version_JS;        // the script's own version
    QString Version_TZaptoMin; // oldest component version the script works with
    QString Version_CEF4Min;   // oldest browser-engine version the script works with
};

enum TFormaUpdate : int
{
    Tup_Local,
    Tup_Web
};

// Whether Actual is at least Required. Each dotted piece counts as a three-digit fraction
// ("10" as 100, below "2" as 200), so "3.10" is below "3.2" and "79" is met by "78.3.0".
bool VerificaCompatibilidadeVersao(const QString &Required, const QString &Actual);

// Holds the automation script (js.abr) that the console loads into the WhatsApp Web page: takes it
// from the local file beside the program or refreshes it from the download address (https only, and
// used only when its detached signature verifies against the configured key), and checks that it
// suits this component and browser engine. The bytes checked are the bytes held (nothing is read
// back from a file); with a key configured the local file too needs its valid js.abr.sig; a script
// older (Version_JS) than the one held is refused. Needs the engine configuration (GlobalCEFApp) for its
// paths, key and load time.
class TZaptoJS final : public QObject
{
    Q_OBJECT

public:
    // Loads the script at once (UpdateNow).
    explicit TZaptoJS(QObject *POwner = nullptr);
    ~TZaptoJS() override;

    bool AutoUpdate() const { return FAutoUpdate; }
    void SetAutoUpdate(bool Value) { FAutoUpdate = Value; }
    // Seconds a download may take.
    int AutoUpdateTimeOut() const { return FAutoUpdateTimeOut; }
    void SetAutoUpdateTimeOut(int Value) { FAutoUpdateTimeOut = Value; }
    // The held script has at least 1400 lines (as of the last UpdateNow).
    bool Ready() const { return FReady; }
    const QString &JSURL() const { return FJSURL; }
    const QStringList &JSScript() const { return FJSScript; }
    void SetJSScript(const QStringList &Value) { FJSScript = Value; }
    const TZaptoJSDefine &ZaptoJSDefine() const { return FZaptoJSDefine; }

    // Loads the local file, or (when an address is set and the last load is over 50 minutes old or
    // the file is missing) refreshes from the web first: a verified, valid download is held and
    // replaces the local file; any other outcome keeps the held script and the file, and the
    // driver log says why. Sets Ready; the result of the last load attempt.
    bool UpdateNow();
    // Kept for the component's interface: the refresh keeps no temporary file.
    void DelFileTemp();

    // After every successful load (Sender: this object).
    std::function<void(QObject *Sender)> OnUpdateJS;
    // Assigned by the driver component; while assigned, incompatible scripts are reported in a box.
    TOnErroInternal OnErrorInternal;

private:
    // A script as read or downloaded, with its detached signature (empty when none was needed).
    struct TScriptBytes
    {
        QByteArray Script;
        QByteArray Signature;
        QString From;
    };

    bool AtualizarInternamente(TFormaUpdate PForma);
    // The file beside the program, when it may run (signed, when a key is configured).
    std::optional<TScriptBytes> PegarLocalJS() const;
    // The verified download, or nothing (the driver log says why).
    std::optional<TScriptBytes> PegarLocalJS_Web() const;
    bool ValidaJs(const QStringList &TValor);
    bool ReadCSV(const QString &PLineCab, const QString &PLineValues);

    bool FAutoUpdate = true;
    int FAutoUpdateTimeOut = 10;
    bool FReady = false;
    QString FJSURL;
    QStringList FJSScript;
    TZaptoJSDefine FZaptoJSDefine;
    QString FJSVersion;
};
