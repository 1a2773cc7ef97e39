/*
 * Reads and rewrites the browser engine's settings file beside the program, turning it into engine
 * switches, environment variables and a profile. One instance may exist at a time and is reachable
 * through GlobalCEFApp. StartMainProcess does its work once. It checks the file with
 * ArquivosPrivados::Inseguro and reads script and memory settings. SetDefault then loads paths
 * through the setters, ApplyEngineSettings builds the environment and WriteBack stores what is in
 * force. Last, the file and engine folders are made private. When Inseguro gives a reason,
 * Confiavel empties the file's engine paths, script address and key, and extra features.
 */
#include "browser/CEFConfig.h"

#include "services/ArquivosPrivados.h"
#include "services/FormatSettings.h"
#include "services/IniFile.h"
#include "services/PakumoError.h"
#include "whatsapp/WhatsappLogging.h"
#include "whatsapp/ZaptoLog.h"
#include "whatsapp/ZaptoText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QWebEngineProfile>
#include <QWidget>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

using namespace Qt::StringLiterals;

namespace {

// Set by the constructor and cleared only by the destructor of the same instance.
TCEFConfig *gGlobalCEFApp = nullptr;

const QString kIniName = u"ConfTZapto.ini"_s;
const QString kInformacao = u"Informacao"_s;
const QString kPathDefines = u"Path Defines"_s;
const QString kTzaptoComp = u"Tzapto Comp"_s;
const QString kUltimaInteracao = u"Ultima interação"_s;
// IntensiveWakeUpThrottling: a page hidden for five minutes would run its timers once a minute,
// which slows the page monitor down to that and makes it look stopped to the watchdog.
const QString kDisabledFeatures = u"NetworkService,OutOfBlinkCors,IntensiveWakeUpThrottling"_s;
const QString kDisableFeatures = u"Disable Features"_s;
const QString kLogConsoleDias = u"Log Console Dias"_s;
const QString kProfileName = u"TZapto"_s;
const QString kCaminhoJS = u"Caminho JS"_s;
const QString kChavePublicaJS = u"Chave Publica JS"_s;
const QString kLimiteMemoria = u"Limite Memoria MB"_s;
const QString kCarenciaMemoria = u"Carencia Memoria Seg"_s;
// Used when the file has no value; StartMainProcess turns a negative stored value into 0.
constexpr int kDefaultMemoryLimitMB = 1536;
constexpr int kDefaultMemoryGraceSec = 600;
// Defaults below the program folder, written relative to it.
const QString kDefaultCache = u"cache"_s;
const QString kDefaultUserData = u"User Data"_s;
// The trailing slash matters: SetLogConsole keeps only the folder part, so "LogTzapto" without it
// would become empty.
const QString kDefaultLogConsole = u"LogTzapto/"_s;
// Older versions wrote this address by default; nobody here controls it, so it counts as unset.
const QString kFormerDefaultJSUrl = u"https://raw.githubusercontent.com/pakumo/pakumo/main/sim/js.abr"_s;
// Qt WebEngine reads extra Chromium switches from this environment variable, separated by blanks.
constexpr char kChromiumFlags[] = "QTWEBENGINE_CHROMIUM_FLAGS";

QString programFileOfThisProcess()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Before the application object exists Qt cannot tell; the kernel can.
    return QFileInfo(u"/proc/self/exe"_s).canonicalFilePath();
}

QString withDelimiter(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// The folder part of a path, with its trailing delimiter ("" when there is none).
QString extractFilePath(const QString &path)
{
    // Example: "/opt/app/cache" gives "/opt/app/"; "cache" gives "" because lastIndexOf returns -1
    // and left(0) is empty.
    return path.left(path.lastIndexOf(u'/') + 1);
}

QString boolText(bool value)
{
    return value ? u"1"_s : u"0"_s;
}

void installPortugueseIfEmpty()
{
    // The engine starts before any driver component has installed the texts, and its errors must
    // still read properly.
    if (TZaptoText::Text(Tx_InvalidPath).isEmpty())
        TTranslatorZapto().SetTranslator(TL_Portugues_BR);
}

// Feature names, comma separated: nothing else can ride into the engine's switches.
bool featureNames(const QString &value)
{
    // Example: "Foo,Bar_2" matches; "Foo, Bar" and "Foo,--x" do not, since blanks and dashes are
    // outside the pattern.
    static const QRegularExpression names(u"^[A-Za-z][A-Za-z0-9_]*(,[A-Za-z][A-Za-z0-9_]*)*$"_s);
    return names.match(value).hasMatch();
}

// Chromium splits its switches at blanks; a value with blanks goes in quotes.
QString switchWithValue(const QString &name, const QString &value)
{
    // Example: "/a b/x.log" becomes --log-file="/a b/x.log"; a value without blanks goes in as it
    // is.
    return name + u'=' + (value.contains(u' ') ? u'"' + value + u'"' : value);
}

} // namespace

TCEFConfig *GlobalCEFApp()
{
    return gGlobalCEFApp;
}

TCEFConfig::TCEFConfig(const QString &PProgramFile)
    : FProgramFile(PProgramFile.isEmpty() ? programFileOfThisProcess() : PProgramFile)
    , FJSUrl(ZaptoDefaultJSUrl.toString())
{
    // A second instance throws before it registers, so the first stays the global one.
    if (gGlobalCEFApp)
        throw EPakumoError(u"The browser-engine configuration already exists"_s);
    // Ends in a slash, so relative settings are appended to it directly.
    FProgramFolder = withDelimiter(QFileInfo(FProgramFile).absolutePath());
    gGlobalCEFApp = this;
}

TCEFConfig::~TCEFConfig()
{
    delete FProfile.data();
    ClearLogSettings();
    if (gGlobalCEFApp == this)
        gGlobalCEFApp = nullptr;
}

bool TCEFConfig::StartMainProcess()
{
    // After a successful start, further calls return at once and change nothing.
    if (FInitialized)
        return true;
    FInDesigner = false;
    installPortugueseIfEmpty();
    const QString iniName = FProgramFolder + kIniName;
    // Checked before this start narrows or rewrites the file.
    FIniInseguro = ArquivosPrivados::Inseguro(iniName);
    if (!FIniInseguro.isEmpty())
        qCWarning(lcWhatsapp).noquote()
            << iniName << FIniInseguro
            << "- its engine paths, script address, script key and disabled features are ignored";
    FIniFile = std::make_unique<TIniFile>(iniName);
    // If the key is missing or the text does not parse, FPathJsUpdate is set far in the past, so
    // PathJsOverdue reports true.
    const QString lastLoad = FIniFile->ReadString(kTzaptoComp, kUltimaInteracao, u"01/01/1500 05:00:00"_s);
    // The file is read only when the built-in address is empty. An address equal to
    // kFormerDefaultJSUrl is dropped either way, leaving FJSUrl empty.
    if (FJSUrl.isEmpty())
        FJSUrl = Confiavel(FIniFile->ReadString(kTzaptoComp, kCaminhoJS).trimmed());
    if (FJSUrl == kFormerDefaultJSUrl)
        FJSUrl.clear();
    FJSPublicKey = Confiavel(FIniFile->ReadString(kTzaptoComp, kChavePublicaJS).trimmed());
    FMemoryLimitMB = qMax(0, FIniFile->ReadInteger(kTzaptoComp, kLimiteMemoria, kDefaultMemoryLimitMB));
    FMemoryGraceSec = qMax(0, FIniFile->ReadInteger(kTzaptoComp, kCarenciaMemoria, kDefaultMemoryGraceSec));
    FPathJs = FProgramFolder + u"js.abr"_s;
    FErrorInt = false;
    QDateTime when;
    FPathJsUpdate = TryStrToDateTime(lastLoad, when) ? when : QDateTime(QDate(1500, 1, 1), QTime(0, 0));
    // The order is needed: SetDefault fills the members the next two read, and FFalterdo is set
    // only by UpdateIniFile calls that changed a value.
    SetDefault();
    ApplyEngineSettings();
    WriteBack();
    // A new or changed settings file counts as a fresh script load.
    if (FFalterdo)
        UpdateDateIniFile();
    // Runs after the writes, so the final file and the folders the setters created are made
    // private and old console logs removed.
    TornarPrivados();
    FInitialized = true;
    return true;
}

void TCEFConfig::SetDefault()
{
    // Read before it is rewritten: the folder the stored paths were written for.
    const QString previousFolder =
        extractFilePath(FIniFile->ReadString(kInformacao, u"Aplicativo vinculado"_s));
    FIniFile->WriteString(kInformacao, u"Aplicativo vinculado"_s, FProgramFile);
    FIniFile->WriteString(kInformacao, u"Valor True"_s, u"1"_s);
    FIniFile->WriteString(kInformacao, u"Valor False"_s, u"0"_s);
    FSetDisableFeatures = kDisabledFeatures;
    // Added to the program's own list, which the page monitor needs.
    const QString features = Confiavel(FIniFile->ReadString(kPathDefines, kDisableFeatures).trimmed());
    // Only a list that passes featureNames is appended. An empty value leaves the program's list
    // alone silently; a malformed one leaves it alone with a warning.
    if (featureNames(features))
        FSetDisableFeatures += u',' + features;
    else if (!features.isEmpty())
        qCWarning(lcWhatsapp).noquote() << kIniName << kDisableFeatures << "ignored: only feature names";
    FLogConsoleDias = FIniFile->ReadInteger(kPathDefines, kLogConsoleDias, kLogRetentionDaysDefault);
    SetLogRetentionDays(FLogConsoleDias);
    FSetEnableGPU = FIniFile->ReadBool(kPathDefines, u"GPU"_s, true);
    FSetLogSeverity = FIniFile->ReadBool(kPathDefines, u"Log Severity"_s, false);
    SetLogConsoleActive(FIniFile->ReadBool(kPathDefines, u"Log Console Active"_s, false));
    // Each setter goes through TestaOk: an empty value matches the empty member and is skipped,
    // while a non-empty one whose folder is missing throws and stops the start.
    SetPathFrameworkDirPath(Confiavel(FIniFile->ReadString(kPathDefines, u"FrameWork"_s)));
    SetPathResourcesDirPath(Confiavel(FIniFile->ReadString(kPathDefines, u"Binary"_s)));
    SetPathLocalesDirPath(Confiavel(FIniFile->ReadString(kPathDefines, u"Locales"_s)));
    // ReadPath turns a stored absolute default back into its relative form, so the default follows
    // the program folder.
    SetPathCache(ReadPath(u"Cache"_s, previousFolder, kDefaultCache));
    SetPathUserDataPath(ReadPath(u"Data User"_s, previousFolder, kDefaultUserData));
    // Stored as is, without the default-folder conversion the neighbouring paths get.
    SetPathLogFile(FIniFile->ReadString(kPathDefines, u"Log File"_s));
    SetLogConsole(ReadPath(u"Log Console"_s, previousFolder, kDefaultLogConsole));
    // A stored value with no folder part leaves FLogConsole empty, so the default folder is put
    // back.
    if (FLogConsole.isEmpty())
        SetLogConsole(kDefaultLogConsole);
}

QString TCEFConfig::Confiavel(const QString &Value) const
{
    return FIniInseguro.isEmpty() ? Value : QString();
}

void TCEFConfig::TornarPrivados() const
{
    ArquivosPrivados::Arquivo(FIniFile->FileName());
    // The engine keeps the WhatsApp login in these.
    for (const QString &folder : {EngineUserDataPath(), EngineCachePath()})
        ArquivosPrivados::Pasta(folder);
    if (FLogConsole.isEmpty())
        return;
    ArquivosPrivados::Pasta(FLogConsole);
    for (const QFileInfo &file :
         QDir(FLogConsole).entryInfoList({u"ConsoleMessage*.log"_s}, QDir::Files | QDir::Hidden))
        ArquivosPrivados::Arquivo(file.filePath());
    RemoveOldLogFiles();
}

QString TCEFConfig::Resolved(const QString &Path) const
{
    // Empty stays empty and absolute stays as is; "cache" becomes the program folder plus "cache".
    if (Path.isEmpty() || QDir::isAbsolutePath(Path))
        return Path;
    return FProgramFolder + Path;
}

QString TCEFConfig::ReadPath(const QString &Key, const QString &PreviousFolder, const QString &Default) const
{
    const QString stored = FIniFile->ReadString(kPathDefines, Key);
    for (const QString &programFolder : {PreviousFolder, FProgramFolder}) {
        // Example: for a program moved from /old/ to /new/, a stored "/old/cache" equals the
        // previous folder plus "cache", so "cache" is returned and resolves under /new/. Any other
        // stored value passes unchanged.
        if (!programFolder.isEmpty() && stored == programFolder + Default)
            return Default;
    }
    return stored;
}

QString TCEFConfig::EngineFrameworkDirPath() const
{
    return Resolved(FPathFrameworkDirPath);
}

QString TCEFConfig::EngineResourcesDirPath() const
{
    return Resolved(FPathResourcesDirPath);
}

QString TCEFConfig::EngineLocalesDirPath() const
{
    if (!FPathLocalesDirPath.isEmpty())
        return Resolved(FPathLocalesDirPath);
    // Without a setting, the locales folder under the Qt installation's translations path.
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtwebengine_locales"_s;
}

QString TCEFConfig::EngineCachePath() const
{
    return Resolved(FPathCache.isEmpty() ? kDefaultCache : FPathCache);
}

QString TCEFConfig::EngineUserDataPath() const
{
    return Resolved(FPathUserDataPath.isEmpty() ? kDefaultUserData : FPathUserDataPath);
}

QString TCEFConfig::EngineLogFile() const
{
    return Resolved(FPathLogFile);
}

QStringList TCEFConfig::EngineSwitches() const
{
    QStringList switches;
    if (!FSetEnableGPU)
        switches << u"--disable-gpu"_s;
    if (!FSetDisableFeatures.isEmpty())
        switches << u"--disable-features="_s + FSetDisableFeatures;
    if (!EngineLogFile().isEmpty())
        switches << u"--enable-logging"_s << switchWithValue(u"--log-file"_s, EngineLogFile());
    // Informational severity and above.
    if (FSetLogSeverity)
        switches << u"--log-level=0"_s;
    return switches;
}

void TCEFConfig::ApplyEngineSettings()
{
    FEngineEnvironment.clear();
    // Switches already in the environment keep their place. Each of the program's switches is
    // added only when the same whole word is not already there.
    QStringList flags = qEnvironmentVariable(kChromiumFlags).split(u' ', Qt::SkipEmptyParts);
    for (const QString &flag : EngineSwitches()) {
        if (!flags.contains(flag))
            flags << flag;
    }
    FEngineEnvironment.append({kChromiumFlags, flags.join(u' ')});
    if (!FPathFrameworkDirPath.isEmpty())
        FEngineEnvironment.append(
            {"QTWEBENGINEPROCESS_PATH", withDelimiter(EngineFrameworkDirPath()) + u"QtWebEngineProcess"_s});
    if (!FPathResourcesDirPath.isEmpty())
        FEngineEnvironment.append({"QTWEBENGINE_RESOURCES_PATH", EngineResourcesDirPath()});
    if (!FPathLocalesDirPath.isEmpty())
        FEngineEnvironment.append({"QTWEBENGINE_LOCALES_PATH", EngineLocalesDirPath()});
    // Once the application exists Qt WebEngine may have read its environment already.
    if (QCoreApplication::instance())
        return;
    // Exported only before the application object exists; the list stays in FEngineEnvironment
    // either way.
    for (const auto &[name, value] : std::as_const(FEngineEnvironment))
        qputenv(name.constData(), value.toLocal8Bit());
}

void TCEFConfig::WriteBack()
{
    UpdateIniFile(kPathDefines, u"FrameWork"_s, FPathFrameworkDirPath);
    UpdateIniFile(kPathDefines, u"Binary"_s, FPathResourcesDirPath);
    UpdateIniFile(kPathDefines, u"Locales"_s,
                  FPathLocalesDirPath.isEmpty() ? EngineLocalesDirPath() : FPathLocalesDirPath);
    UpdateIniFile(kPathDefines, u"Cache"_s, FPathCache.isEmpty() ? kDefaultCache : FPathCache);
    UpdateIniFile(kPathDefines, u"Data User"_s,
                  FPathUserDataPath.isEmpty() ? kDefaultUserData : FPathUserDataPath);
    UpdateIniFile(kPathDefines, u"Log File"_s, FPathLogFile);
    UpdateIniFile(kPathDefines, u"Log Console"_s, FLogConsoleSetting);
    UpdateIniFile(kPathDefines, kLogConsoleDias, QString::number(FLogConsoleDias));
    // Rewritten by this user, the file is believed at the next start: what was ignored must go.
    if (!FIniInseguro.isEmpty() && FIniFile->ValueExists(kPathDefines, kDisableFeatures))
        UpdateIniFile(kPathDefines, kDisableFeatures, QString());
    // Written directly, so these three never set FFalterdo.
    FIniFile->WriteString(kPathDefines, u"GPU"_s, boolText(FSetEnableGPU));
    FIniFile->WriteString(kPathDefines, u"Log Severity"_s, boolText(FSetLogSeverity));
    FIniFile->WriteString(kPathDefines, u"Log Console Active"_s, boolText(FLogConsoleActive));
    UpdateIniFile(kTzaptoComp, u"TZapto Versão"_s, ZaptoComponentVersion.toString());
    UpdateIniFile(kTzaptoComp, kCaminhoJS, FJSUrl);
    UpdateIniFile(kTzaptoComp, kChavePublicaJS, FJSPublicKey);
    UpdateIniFile(kTzaptoComp, kLimiteMemoria, QString::number(FMemoryLimitMB));
    UpdateIniFile(kTzaptoComp, kCarenciaMemoria, QString::number(FMemoryGraceSec));
    UpdateIniFile(kTzaptoComp, u"CEF4 Versão"_s, QString::fromLatin1(qWebEngineVersion()));
    UpdateIniFile(kTzaptoComp, u"CHROME Versão"_s, QString::fromLatin1(qWebEngineChromiumVersion()));
    UpdateIniFile(kTzaptoComp, u"Dlls"_s, u"libQt6WebEngineCore.so.6 / QtWebEngineProcess"_s);
}

void TCEFConfig::UpdateIniFile(const QString &PSection, const QString &PKey, const QString &PValue)
{
    if (FInDesigner || !FIniFile)
        return;
    const QString current = FIniFile->ReadString(PSection, PKey);
    // Compared ignoring case: a value that differs only in case is not rewritten and does not set
    // FFalterdo. A missing key is written even when the value is empty.
    if (current.compare(PValue, Qt::CaseInsensitive) == 0 && FIniFile->ValueExists(PSection, PKey))
        return;
    FIniFile->WriteString(PSection, PKey, PValue);
    FFalterdo = true;
}

void TCEFConfig::UpdateDateIniFile()
{
    FPathJsUpdate = QDateTime::currentDateTime();
    UpdateIniFile(kTzaptoComp, kUltimaInteracao, FormatDateTime(u"dd/mm/yy hh:nn:ss"_s, FPathJsUpdate));
}

bool TCEFConfig::PathJsOverdue() const
{
    // Whole minutes either way, as a clock set back also makes the stored time unreliable.
    const qint64 minutes = qAbs(FPathJsUpdate.secsTo(QDateTime::currentDateTime())) / 60;
    // Example: stored 10:00 and now 10:51 gives 51 minutes, so overdue; at 10:50:59 it gives 3059
    // / 60 = 50, so not yet.
    return minutes > 50;
}

bool TCEFConfig::TestaOk(const QString &Current, const QString &Value) const
{
    // An equal value, ignoring case, is no change and skips every check, even after the start.
    if (Current.compare(Value, Qt::CaseInsensitive) == 0)
        return false;
    const QString folder = extractFilePath(Resolved(Value));
    // Any real change after StartMainProcess throws, even to a folder that exists.
    if (FInitialized)
        throw EPakumoError(TZaptoText::Text(Tx_NotAfterInit));
    // Only the folder part of the resolved value must exist, so a bare name such as "cache" passes
    // through the program folder. An empty value has no folder and throws unless the member was
    // empty too.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return true;
    throw EPakumoError(TZaptoText::Text(Tx_InvalidPath).replace(u"%s"_s, folder));
}

void TCEFConfig::SetPathFrameworkDirPath(const QString &Value)
{
    if (TestaOk(FPathFrameworkDirPath, Value))
        FPathFrameworkDirPath = Value;
}

void TCEFConfig::SetPathResourcesDirPath(const QString &Value)
{
    if (TestaOk(FPathResourcesDirPath, Value))
        FPathResourcesDirPath = Value;
}

void TCEFConfig::SetPathLocalesDirPath(const QString &Value)
{
    if (TestaOk(FPathLocalesDirPath, Value))
        FPathLocalesDirPath = Value;
}

void TCEFConfig::SetPathCache(const QString &Value)
{
    const QString folder = extractFilePath(Resolved(Value));
    // The parent folder is created before TestaOk so its existence check can pass for a new cache
    // location.
    if (FPathCache.compare(Value, Qt::CaseInsensitive) != 0 && !folder.isEmpty())
        QDir().mkpath(folder);
    if (TestaOk(FPathCache, Value))
        FPathCache = Value;
}

void TCEFConfig::SetPathUserDataPath(const QString &Value)
{
    if (TestaOk(FPathUserDataPath, Value))
        FPathUserDataPath = Value;
}

void TCEFConfig::SetPathLogFile(const QString &Value)
{
    if (TestaOk(FPathLogFile, Value))
        FPathLogFile = Value;
}

void TCEFConfig::SetLogConsole(const QString &Value)
{
    // Only the folder part counts; a bare name has none (and must not become the root).
    FLogConsoleSetting = extractFilePath(Value);
    FLogConsole = Resolved(FLogConsoleSetting);
    if (!FLogConsole.isEmpty())
        QDir().mkpath(FLogConsole);
    PublishLogSettings();
}

void TCEFConfig::SetLogConsoleActive(bool Value)
{
    FLogConsoleActive = Value;
    // The folder is created only when logging is switched on and a folder is set.
    if (Value && !FLogConsole.isEmpty())
        QDir().mkpath(FLogConsole);
    PublishLogSettings();
}

void TCEFConfig::PublishLogSettings() const
{
    SetLogSettings(FLogConsole, FLogConsoleActive);
}

QWebEngineProfile *TCEFConfig::Profile()
{
    if (FProfile)
        return FProfile;
    // Parented to the application so that it never outlives the engine.
    FProfile = new QWebEngineProfile(kProfileName, QCoreApplication::instance());
    FProfile->setCachePath(EngineCachePath());
    FProfile->setPersistentStoragePath(EngineUserDataPath());
    return FProfile;
}

QWidget *TCEFConfig::ChromiumForm() const
{
    return FChromiumForm;
}

void TCEFConfig::SetChromium(QObject *Value)
{
    if (Value == FChromium)
        return;
    FChromium = Value;
    // Both are cleared first, so they stay null when no window is found among the parents.
    FChromiumForm = nullptr;
    FZaptoOwner = nullptr;
    // Walks up the parent chain to the first top-level widget. FZaptoOwner is set only when that
    // window's parent inherits the class named in the check.
    for (QObject *owner = Value; owner; owner = owner->parent()) {
        auto *widget = qobject_cast<QWidget *>(owner);
        if (widget && widget->isWindow()) {
            FChromiumForm = widget;
            if (widget->parent() && widget->parent()->inherits("TZapto"))
                FZaptoOwner = widget->parent();
            return;
        }
    }
}
