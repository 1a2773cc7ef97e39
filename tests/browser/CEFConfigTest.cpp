/*
 * Tests the engine configuration TCEFConfig and the settings file it keeps at iniPath. Each test
 * starts engines through the fixture, edits the file with TIniFile between starts, and checks the
 * resulting values, paths, switches, environment and file permissions. Because only one
 * configuration may exist per process, cef is reset before each new engine. errorOf turns an
 * EPakumoError from a call into its text, so failing starts and setters can be compared as
 * strings.
 */
#include "ZaptoEngineFixture.h"

#include "services/FormatSettings.h"
#include "services/IniFile.h"
#include "services/PakumoError.h"
#include "browser/ZaptoConfig.h"
#include "whatsapp/ZaptoLog.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineProfile>
#include <QWidget>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <functional>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Returns the text of an EPakumoError thrown by call, or a null string when call returns normally.
// Other exceptions pass through.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EPakumoError &e) {
        return e.text();
    }
    return QString();
}

using CEFConfigTest = ZaptoEngineFixture;

TEST_F(CEFConfigTest, FirstStartCreatesEveryKeyAndFolderAndCountsAsAScriptLoad)
{
    ASSERT_FALSE(QFile::exists(iniPath));
    // One second is taken off because the stored load time keeps whole seconds only; otherwise it
    // could fall before the captured start.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_TRUE(startEngine().StartMainProcess());
    TZaptoConfig config; // the driver component creates it right after start
    const QDateTime after = QDateTime::currentDateTime();

    struct Key
    {
        QString section;
        QString key;
        QString value;
    };
    // The expected content of a fresh settings file. The load-time key must equal PathJsUpdate
    // formatted with the same pattern, so the stored and in-memory times agree.
    const std::vector<Key> keys = {
        {u"Informacao"_s, u"Aplicativo vinculado"_s, folder + u"pakumo"_s},
        {u"Informacao"_s, u"Valor True"_s, u"1"_s},
        {u"Informacao"_s, u"Valor False"_s, u"0"_s},
        {u"Path Defines"_s, u"GPU"_s, u"1"_s},
        {u"Path Defines"_s, u"Log Severity"_s, u"0"_s},
        {u"Path Defines"_s, u"Log Console Active"_s, u"0"_s},
        {u"Path Defines"_s, u"FrameWork"_s, QString()},
        {u"Path Defines"_s, u"Binary"_s, QString()},
        {u"Path Defines"_s, u"Locales"_s, cef->EngineLocalesDirPath()},
        {u"Path Defines"_s, u"Cache"_s, u"cache"_s}, // relative to the program folder
        {u"Path Defines"_s, u"Data User"_s, u"User Data"_s},
        {u"Path Defines"_s, u"Log File"_s, QString()},
        {u"Path Defines"_s, u"Log Console"_s, u"LogTzapto/"_s},
        {u"Path Defines"_s, u"Auto Receiver attached"_s, u"-1"_s},
        {u"Path Defines"_s, u"Auto Receiver attached Path"_s, folder},
        {u"Tzapto Comp"_s, u"Ultima interação"_s,
         FormatDateTime(u"dd/mm/yy hh:nn:ss"_s, cef->PathJsUpdate())},
        {u"Tzapto Comp"_s, u"TZapto Versão"_s, u"3.2.0.0"_s},
        {u"Tzapto Comp"_s, u"Caminho JS"_s, QString()},
        {u"Tzapto Comp"_s, u"Chave Publica JS"_s, QString()},
        {u"Tzapto Comp"_s, u"Limite Memoria MB"_s, u"1536"_s},
        {u"Tzapto Comp"_s, u"Carencia Memoria Seg"_s, u"600"_s},
        {u"Tzapto Comp"_s, u"CEF4 Versão"_s, QString::fromLatin1(qWebEngineVersion())},
        {u"Tzapto Comp"_s, u"CHROME Versão"_s, QString::fromLatin1(qWebEngineChromiumVersion())},
        {u"Tzapto Comp"_s, u"Dlls"_s, u"libQt6WebEngineCore.so.6 / QtWebEngineProcess"_s},
    };
    const TIniFile ini(iniPath);
    for (const Key &k : keys) {
        SCOPED_TRACE((k.section + u" / "_s + k.key).toStdString());
        EXPECT_TRUE(ini.ValueExists(k.section, k.key));
        EXPECT_EQ(ini.ReadString(k.section, k.key, u"<missing>"_s), k.value);
    }
    EXPECT_TRUE(QFileInfo(folder + u"LogTzapto"_s).isDir());
    EXPECT_TRUE(QFileInfo(folder + u"TZaptoAnexos"_s).isDir());
    EXPECT_EQ(config.ReceiveAttachmentPath(), folder + u"TZaptoAnexos/"_s);
    // Falterdo is true after this first start, while the starts over an existing file below expect
    // it false.
    EXPECT_TRUE(cef->Falterdo());
    EXPECT_EQ(cef->PathJs(), folder + u"js.abr"_s);
    // The load time must fall between the two captured instants, and being fresh it is not
    // overdue.
    EXPECT_GE(cef->PathJsUpdate(), before);
    EXPECT_LE(cef->PathJsUpdate(), after);
    EXPECT_FALSE(cef->PathJsOverdue());
    EXPECT_EQ(GlobalCEFApp(), cef.get());
}

TEST_F(CEFConfigTest, SecondStartWritesOnlyTheEveryStartKeys)
{
    startEngine();
    {
        TIniFile ini(iniPath);
        // Tampered values show what a start rewrites: every-start keys always, the others only
        // when they differ.
        ini.WriteString(u"Informacao"_s, u"Valor True"_s, u"7"_s);
        ini.WriteString(u"Tzapto Comp"_s, u"Ultima interação"_s, u"02/01/24 10:00:00"_s);
        // The key differs only in letter case and holds the same value; the byte comparison below
        // shows it is taken as the existing key and left untouched.
        ini.WriteString(u"Tzapto Comp"_s, u"tzapto versão"_s, u"3.2.0.0"_s); // same text, other case
    }
    const QByteArray before = iniBytes();

    startEngine();

    EXPECT_FALSE(cef->Falterdo());
    // Only Valor True is rewritten, back to 1. The tampered load time is kept, read back as
    // PathJsUpdate and, being old, makes the script overdue.
    EXPECT_EQ(iniBytes(), QByteArray(before).replace("Valor True=7", "Valor True=1"));
    EXPECT_EQ(cef->PathJsUpdate(), QDateTime(QDate(2024, 1, 2), QTime(10, 0)));
    EXPECT_TRUE(cef->PathJsOverdue());
}

TEST_F(CEFConfigTest, TheMemoryLimitOfThePageComesFromTheSettingsFile)
{
    struct Case
    {
        QString limit; // null: key absent
        QString grace;
        int expectedLimit;
        int expectedGrace;
    };
    // An absent key gives 1536 MB and 600 s, and 0 means no limit. A negative limit is stored as
    // 0, and a non-numeric grace falls back to 600. The stored limit is rewritten with the
    // normalized number.
    const std::vector<Case> cases = {
        {QString(), QString(), 1536, 600},
        {u"200"_s, u"30"_s, 200, 30},
        {u"0"_s, u"0"_s, 0, 0}, // no limit
        {u"-5"_s, u"muito"_s, 0, 600},
    };
    startEngine();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.limit.toStdString() + " / " + c.grace.toStdString());
        // The previous configuration must be gone before the file is edited and a new one built,
        // since a second one in the process throws.
        cef.reset();
        {
            TIniFile ini(iniPath);
            ini.DeleteKey(u"Tzapto Comp"_s, u"Limite Memoria MB"_s);
            ini.DeleteKey(u"Tzapto Comp"_s, u"Carencia Memoria Seg"_s);
            if (!c.limit.isNull()) {
                ini.WriteString(u"Tzapto Comp"_s, u"Limite Memoria MB"_s, c.limit);
                ini.WriteString(u"Tzapto Comp"_s, u"Carencia Memoria Seg"_s, c.grace);
            }
        }
        EXPECT_TRUE(newEngine().StartMainProcess());
        const TZaptoConfig config;
        EXPECT_EQ(config.MemoryLimitMB(), c.expectedLimit);
        EXPECT_EQ(config.MemoryGraceSec(), c.expectedGrace);
        EXPECT_EQ(TIniFile(iniPath).ReadString(u"Tzapto Comp"_s, u"Limite Memoria MB"_s),
                  QString::number(c.expectedLimit));
    }
}

TEST_F(CEFConfigTest, LastLoadTimeDecidesWhetherTheScriptIsOverdue)
{
    struct Case
    {
        QString stored; // null: key absent
        QDateTime expected;
        bool overdue;
    };
    const QDateTime now = QDateTime::currentDateTime();
    // Loads 51 minutes ago count as overdue and 10 minutes ago do not. Expected times drop
    // milliseconds because the stored format has none.
    const QDateTime ago51 = now.addSecs(-51 * 60);
    const QDateTime ago10 = now.addSecs(-10 * 60);
    const auto stored = [](const QDateTime &t) { return FormatDateTime(u"dd/mm/yy hh:nn:ss"_s, t); };
    const auto seconds = [](const QDateTime &t) { return t.addMSecs(-t.time().msec()); };
    // An unparsable text and an absent key each yield the fixed fallback times listed here, and
    // both are overdue.
    const std::vector<Case> cases = {
        {u"não é uma data"_s, QDateTime(QDate(1500, 1, 1), QTime(0, 0)), true},
        {QString(), QDateTime(QDate(1500, 1, 1), QTime(5, 0)), true},
        {stored(ago51), seconds(ago51), true},
        {stored(ago10), seconds(ago10), false},
    };
    startEngine();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        cef.reset();
        {
            TIniFile ini(iniPath);
            if (c.stored.isNull())
                ini.DeleteKey(u"Tzapto Comp"_s, u"Ultima interação"_s);
            else
                ini.WriteString(u"Tzapto Comp"_s, u"Ultima interação"_s, c.stored);
        }
        EXPECT_TRUE(newEngine().StartMainProcess());
        // Falterdo stays false because the settings file already exists for every case.
        EXPECT_FALSE(cef->Falterdo());
        EXPECT_EQ(cef->PathJsUpdate(), c.expected);
        EXPECT_EQ(cef->PathJsOverdue(), c.overdue);
    }
}

TEST_F(CEFConfigTest, EnginePathInAMissingFolderStopsTheStart)
{
    const QString missing = folder + u"sem pasta/sub/"_s;
    // A path whose parent folder is missing makes the start throw with that folder named in the
    // message and leaves the engine uninitialized.
    for (const QString &key : {u"FrameWork"_s, u"Binary"_s, u"Locales"_s, u"Data User"_s, u"Log File"_s}) {
        SCOPED_TRACE(key.toStdString());
        cef.reset();
        QFile::remove(iniPath);
        TIniFile(iniPath).WriteString(u"Path Defines"_s, key, missing + u"x"_s);
        newEngine();
        EXPECT_EQ(errorOf([&] { cef->StartMainProcess(); }), u"O caminho "_s + missing + u" é inválido"_s);
        EXPECT_FALSE(cef->EngineInitialized());
    }
    // The cache's folder is created instead.
    cef.reset();
    // Unlike the keys above, a cache path in a missing folder makes the start create that folder.
    QFile::remove(iniPath);
    TIniFile(iniPath).WriteString(u"Path Defines"_s, u"Cache"_s, missing + u"cache"_s);
    EXPECT_TRUE(newEngine().StartMainProcess());
    EXPECT_TRUE(QFileInfo(missing).isDir());
    EXPECT_EQ(cef->EngineCachePath(), missing + u"cache"_s);
}

TEST_F(CEFConfigTest, ProgramFolderCanMove)
{
    const QString before = folder + u"antes/"_s;
    const QString after = folder + u"depois/"_s;
    const QString mine = folder + u"meus/"_s; // folders a person chose, outside the program folder
    for (const QString &f : {before, after, mine})
        ASSERT_TRUE(QDir().mkpath(f));
    const auto write = [&](const QString &key, const QString &value) {
        TIniFile(after + u"ConfTZapto.ini"_s).WriteString(u"Path Defines"_s, key, value);
    };

    struct Case
    {
        const char *what;
        std::function<void()> arrange; // the settings file found in the new folder
        QString cache;
        QString userData;
    };
    // First, values written by a start and then moved stay relative. Second, an older file's
    // absolute defaults under the old folder are read as defaults and rewritten relative. Third,
    // absolute folders a person chose outside are kept as they are.
    const std::vector<Case> cases = {
        {"written here, then moved",
         [&] {
             TCEFConfig first(before + u"pakumo"_s);
             first.StartMainProcess();
             ASSERT_TRUE(QFile::rename(before + u"ConfTZapto.ini"_s, after + u"ConfTZapto.ini"_s));
         },
         u"cache"_s, u"User Data"_s},
        {"older file with the old folder's absolute defaults",
         [&] {
             TIniFile(after + u"ConfTZapto.ini"_s)
                 .WriteString(u"Informacao"_s, u"Aplicativo vinculado"_s, before + u"pakumo"_s);
             write(u"Cache"_s, before + u"cache"_s);
             write(u"Data User"_s, before + u"User Data"_s);
             write(u"Log Console"_s, before + u"LogTzapto/"_s);
         },
         u"cache"_s, u"User Data"_s},
        {"absolute paths a person wrote",
         [&] {
             write(u"Cache"_s, mine + u"cache"_s);
             write(u"Data User"_s, mine + u"perfil"_s);
         },
         mine + u"cache"_s, mine + u"perfil"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cef.reset();
        QDir(before).removeRecursively();
        QDir(after).removeRecursively();
        QDir().mkpath(before);
        QDir().mkpath(after);
        c.arrange();
        // The old folder is removed after arranging, so the check below proves nothing recreates
        // it.
        QDir(before).removeRecursively(); // the old place is gone

        cef = std::make_unique<TCEFConfig>(after + u"pakumo"_s);
        ASSERT_TRUE(cef->StartMainProcess());

        // Relative values resolve against the new folder, which already ends in a slash.
        const auto inside = [&](const QString &path) {
            return QDir::isAbsolutePath(path) ? path : after + path;
        };
        EXPECT_EQ(cef->EngineCachePath(), inside(c.cache));
        EXPECT_EQ(cef->EngineUserDataPath(), inside(c.userData));
        EXPECT_EQ(cef->LogConsole(), after + u"LogTzapto/"_s);
        EXPECT_FALSE(QFileInfo::exists(before)) << "nothing is made at the old place";
        const TIniFile ini(after + u"ConfTZapto.ini"_s);
        EXPECT_EQ(ini.ReadString(u"Path Defines"_s, u"Cache"_s), c.cache);
        EXPECT_EQ(ini.ReadString(u"Path Defines"_s, u"Data User"_s), c.userData);
        EXPECT_EQ(ini.ReadString(u"Path Defines"_s, u"Log Console"_s), u"LogTzapto/"_s);
    }
}

TEST_F(CEFConfigTest, ScriptAddressComesFromTheOptionOrTheSettingsFile)
{
    const QString company = u"https://loja.example/robo/js.abr"_s;
    const QString option = u"https://outra.example/js.abr"_s;
    struct Case
    {
        const char *what;
        QString stored; // null: no key
        QString option;
        QString expected;
    };
    // An absent key gives no address, and the stored address is used. The old default address is
    // dropped to empty, and an option overrides the file and is written back.
    const std::vector<Case> cases = {
        {"new settings file", QString(), QString(), QString()},
        {"the company's address", company, QString(), company},
        {"the address older versions wrote by default",
         u"https://raw.githubusercontent.com/pakumo/pakumo/main/sim/js.abr"_s, QString(), QString()},
        {"an option wins and is kept", company, option, option},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cef.reset();
        QFile::remove(iniPath);
        if (!c.stored.isNull())
            TIniFile(iniPath).WriteString(u"Tzapto Comp"_s, u"Caminho JS"_s, c.stored);
        newEngine().SetJSUrl(c.option);
        ASSERT_TRUE(cef->StartMainProcess());
        EXPECT_EQ(cef->JSUrl(), c.expected);
        EXPECT_EQ(TIniFile(iniPath).ReadString(u"Tzapto Comp"_s, u"Caminho JS"_s, u"<missing>"_s),
                  c.expected);
    }
}

TEST_F(CEFConfigTest, EnginePathsCannotChangeAfterTheStart)
{
    startEngine();
    const QString other = folder + u"outro"_s;
    const QString notAfterInit =
        u"Não é possível realizar essa operação após a inicialização do componente"_s;
    const std::vector<std::function<void(const QString &)>> setters = {
        [&](const QString &v) { cef->SetPathFrameworkDirPath(v); },
        [&](const QString &v) { cef->SetPathResourcesDirPath(v); },
        [&](const QString &v) { cef->SetPathLocalesDirPath(v); },
        [&](const QString &v) { cef->SetPathCache(v); },
        [&](const QString &v) { cef->SetPathUserDataPath(v); },
        [&](const QString &v) { cef->SetPathLogFile(v); },
    };
    // Every path setter throws once the engine has started.
    for (const auto &set : setters)
        EXPECT_EQ(errorOf([&] { set(other); }), notAfterInit);
    // Assigning the value it already has (case ignored) is no change.
    EXPECT_EQ(errorOf([&] { cef->SetPathCache(cef->PathCache().toUpper()); }), QString());
}

TEST_F(CEFConfigTest, StoredSwitchesBecomeChromiumSwitches)
{
    startEngine();
    // With default settings, only the disable-features switch is produced.
    EXPECT_EQ(cef->EngineSwitches(),
              QStringList{u"--disable-features=NetworkService,OutOfBlinkCors,IntensiveWakeUpThrottling"_s});

    QDir(folder).mkpath(u"engine log"_s);
    {
        TIniFile ini(iniPath);
        ini.WriteString(u"Path Defines"_s, u"GPU"_s, u"0"_s);
        ini.WriteString(u"Path Defines"_s, u"Log Severity"_s, u"1"_s);
        ini.WriteString(u"Path Defines"_s, u"Log File"_s, folder + u"engine log/chromium.log"_s);
        ini.WriteString(u"Path Defines"_s, u"Locales"_s, folder);
    }
    // The process's own flags are captured before the restart so the last check can show they are
    // untouched.
    const QByteArray environmentFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    startEngine();

    // GPU 0 adds --disable-gpu, and a log file enables logging with a quoted path. Severity 1
    // appears as --log-level=0.
    const QStringList expected = {
        u"--disable-gpu"_s,
        u"--disable-features=NetworkService,OutOfBlinkCors,IntensiveWakeUpThrottling"_s,
        u"--enable-logging"_s,
        u"--log-file=\""_s + folder + u"engine log/chromium.log\""_s,
        u"--log-level=0"_s,
    };
    EXPECT_EQ(cef->EngineSwitches(), expected);
    QMap<QByteArray, QString> environment;
    // Each switch must also appear in the flags variable handed to the engine process. The stored
    // locales folder becomes QTWEBENGINE_LOCALES_PATH, while no resources variable is set.
    for (const auto &[name, value] : cef->EngineEnvironment())
        environment.insert(name, value);
    for (const QString &flag : expected)
        EXPECT_TRUE(environment.value("QTWEBENGINE_CHROMIUM_FLAGS").contains(flag)) << flag.toStdString();
    EXPECT_EQ(environment.value("QTWEBENGINE_LOCALES_PATH"), folder);
    EXPECT_FALSE(environment.contains("QTWEBENGINE_RESOURCES_PATH"));
    // The engine of this process is already running: its environment is left alone.
    EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), environmentFlags);
}

TEST_F(CEFConfigTest, ConsoleLogFollowsTheSettings)
{
    // Console logging must be switched on in the file before the start.
    TIniFile(iniPath).WriteString(u"Path Defines"_s, u"Log Console Active"_s, u"1"_s);
    startEngine();
    const QString logFolder = folder + u"LogTzapto/"_s;
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9));
    // The file name is the two-digit year, month and day, an underscore, then the hour, so each
    // hour gets its own file.
    const QString file = logFolder + u"ConsoleMessage240506_07.log"_s;

    LogAddAt(when, u"um"_s);
    EXPECT_TRUE(QFile::exists(file));

    cef->SetLogConsoleActive(false);
    // One hour later with logging off, the next hour's file is never created.
    LogAddAt(when.addSecs(3600), u"dois"_s);
    EXPECT_FALSE(QFile::exists(logFolder + u"ConsoleMessage240506_08.log"_s));

    cef->SetLogConsoleActive(true);
    // Without any configuration object, nothing is logged even though logging was switched back
    // on.
    cef.reset(); // no configuration, no log
    LogAddAt(when.addSecs(7200), u"três"_s);
    EXPECT_FALSE(QFile::exists(logFolder + u"ConsoleMessage240506_09.log"_s));
}

TEST_F(CEFConfigTest, ProfileKeepsItsDataInTheEnginePaths)
{
    startEngine();
    // Qt WebEngine sets a named profile up in its default data folder before it can be moved; that
    // folder goes to the test's temporary folder too, never the home folder.
    const ScopedEnvironment environment("XDG_DATA_HOME", folder + u"data home"_s);
    // The profile is persistent, uses the engine's cache and user-data folders, and the same
    // pointer comes back on every call.
    QWebEngineProfile *profile = cef->Profile();
    ASSERT_NE(profile, nullptr);
    EXPECT_FALSE(profile->isOffTheRecord());
    EXPECT_EQ(QDir::cleanPath(profile->cachePath()), QDir::cleanPath(folder + u"cache"_s));
    EXPECT_EQ(QDir::cleanPath(profile->persistentStoragePath()), QDir::cleanPath(folder + u"User Data"_s));
    EXPECT_EQ(cef->Profile(), profile);
}

TEST_F(CEFConfigTest, ChromiumFormIsTheWindowHoldingTheBrowser)
{
    startEngine();
    QWidget window;
    // The browser sits inside a panel inside a window; ChromiumForm returns the top window, and an
    // object without a widget parent gives null.
    QWidget panel(&window);
    QObject browser(&panel);
    cef->SetChromium(&browser);
    EXPECT_EQ(cef->ChromiumForm(), &window);

    QObject loose;
    cef->SetChromium(&loose);
    EXPECT_EQ(cef->ChromiumForm(), nullptr);
    cef->SetChromium(nullptr);
    EXPECT_EQ(cef->Chromium(), nullptr);
}

TEST_F(CEFConfigTest, OnlyOneConfigurationPerProcess)
{
    newEngine();
    // A second configuration throws and leaves the global pointing at the first; resetting the
    // first clears it.
    EXPECT_FALSE(errorOf([&] { TCEFConfig second(folder + u"outro"_s); }).isEmpty());
    EXPECT_EQ(GlobalCEFApp(), cef.get());
    cef.reset();
    EXPECT_EQ(GlobalCEFApp(), nullptr);
}

} // namespace

namespace {

TEST_F(CEFConfigTest, SettingsThatDecideWhatCodeRunsNeedAFileNobodyElseCanWrite)
{
    const QString address = u"https://loja.example/robo/js.abr"_s;
    struct Case
    {
        const char *what;
        QFile::Permissions mode;
        uid_t owner; // -1: this user
        QString features;
        bool believed;
        QString expectedFeatures;
    };
    const QString standard = u"NetworkService,OutOfBlinkCors,IntensiveWakeUpThrottling"_s;
    const auto rw = QFile::ReadOwner | QFile::WriteOwner;
    // Code-deciding keys are believed only when no one but the owner can write the file. Feature
    // text with a space or a switch prefix is dropped, while the rest of the file is still
    // believed. Accepted features are appended to the standard list.
    std::vector<Case> cases = {
        {"only its owner writes it", rw | QFile::ReadGroup | QFile::ReadOther, static_cast<uid_t>(-1),
         u"Foo,Bar_2"_s, true, standard + u",Foo,Bar_2"_s},
        {"its group writes it", rw | QFile::ReadGroup | QFile::WriteGroup, static_cast<uid_t>(-1), u"Foo"_s,
         false, standard},
        {"anybody writes it", rw | QFile::ReadOther | QFile::WriteOther, static_cast<uid_t>(-1), u"Foo"_s,
         false, standard},
        {"a switch smuggled into the features", rw, static_cast<uid_t>(-1), u"Foo --no-sandbox"_s, true,
         standard},
        {"a second switch after a comma", rw, static_cast<uid_t>(-1), u"Foo,--renderer-cmd-prefix=/bin/sh"_s,
         true, standard},
    };
    // Another user's file can only be made by root.
    if (::geteuid() == 0)
        cases.push_back({"another user's file", rw, 65534, u"Foo"_s, false, standard});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cef.reset();
        QFile::remove(iniPath);
        {
            TIniFile ini(iniPath);
            ini.WriteString(u"Tzapto Comp"_s, u"Caminho JS"_s, address);
            ini.WriteString(u"Tzapto Comp"_s, u"Chave Publica JS"_s, u"chave"_s);
            ini.WriteString(u"Path Defines"_s, u"FrameWork"_s, folder);
            ini.WriteString(u"Path Defines"_s, u"Binary"_s, folder);
            ini.WriteString(u"Path Defines"_s, u"Disable Features"_s, c.features);
        }
        ASSERT_TRUE(QFile::setPermissions(iniPath, c.mode));
        if (c.owner != static_cast<uid_t>(-1)) {
            // A group id of -1 leaves the group as it is and changes only the owner.
            ASSERT_EQ(::chown(QFile::encodeName(iniPath).constData(), c.owner, static_cast<gid_t>(-1)), 0);
        }

        ASSERT_TRUE(startEngine().StartMainProcess());
        // IniInseguro is empty exactly when the file was believed; its text is printed if that
        // fails.
        EXPECT_EQ(cef->IniInseguro().isEmpty(), c.believed) << cef->IniInseguro().toStdString();
        EXPECT_EQ(cef->JSUrl(), c.believed ? address : QString());
        EXPECT_EQ(cef->JSPublicKey(), c.believed ? u"chave"_s : QString());
        EXPECT_EQ(cef->PathFrameworkDirPath(), c.believed ? folder : QString());
        EXPECT_EQ(cef->PathResourcesDirPath(), c.believed ? folder : QString());
        EXPECT_EQ(cef->SetDisableFeatures(), c.expectedFeatures);
        bool processPathSet = false;
        // The engine process path is exported only from a believed file.
        for (const auto &[name, value] : cef->EngineEnvironment())
            processPathSet = processPathSet || name == "QTWEBENGINEPROCESS_PATH";
        EXPECT_EQ(processPathSet, c.believed);
        // Written back by this program, for its user alone, without what it ignored: the next start
        // believes the file.
        EXPECT_EQ(QFile::permissions(iniPath) & ~(QFile::ReadUser | QFile::WriteUser), rw);
        // From a file that was not believed, every ignored key is emptied in the rewritten file.
        if (!c.believed) {
            const TIniFile ini(iniPath);
            for (const auto &[section, key] : {std::pair{u"Tzapto Comp"_s, u"Caminho JS"_s},
                                               {u"Tzapto Comp"_s, u"Chave Publica JS"_s},
                                               {u"Path Defines"_s, u"FrameWork"_s},
                                               {u"Path Defines"_s, u"Binary"_s},
                                               {u"Path Defines"_s, u"Disable Features"_s}})
                EXPECT_EQ(ini.ReadString(section, key), QString()) << key.toStdString();
        }
    }
}

TEST_F(CEFConfigTest, AStartNarrowsTheFilesItFindsToItsUser)
{
    QDir(folder).mkpath(u"LogTzapto"_s);
    QDir(folder).mkpath(u"User Data"_s);
    const QString log = folder + u"LogTzapto/ConsoleMessage240101_00.log"_s;
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TIniFile(iniPath).WriteString(u"Path Defines"_s, u"Log Console Active"_s, u"1"_s);
    // The file, a log and two folders start readable by everyone, and folders are also executable
    // by everyone.
    const auto wide = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto folderWide = wide | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(iniPath, wide));
    ASSERT_TRUE(QFile::setPermissions(log, wide));
    ASSERT_TRUE(QFile::setPermissions(folder + u"LogTzapto"_s, folderWide));
    ASSERT_TRUE(QFile::setPermissions(folder + u"User Data"_s, folderWide));

    startEngine();

    const auto mine = QFile::ReadOwner | QFile::WriteOwner;
    const auto user = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    // After the start each is narrowed to its owner, and folders keep only the owner's execute
    // bit.
    EXPECT_EQ(QFile::permissions(iniPath) & ~user, mine);
    EXPECT_EQ(QFile::permissions(log) & ~user, mine);
    EXPECT_EQ(QFile::permissions(folder + u"LogTzapto"_s) & ~user, mine | QFile::ExeOwner);
    EXPECT_EQ(QFile::permissions(folder + u"User Data"_s) & ~user, mine | QFile::ExeOwner);
    // With no retention key stored, seven days is used and written to the file.
    EXPECT_EQ(cef->LogConsoleDias(), 7);
    EXPECT_EQ(TIniFile(iniPath).ReadString(u"Path Defines"_s, u"Log Console Dias"_s), u"7"_s);
}

} // namespace
