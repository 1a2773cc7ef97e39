/*
 * Tests how the script loader holds, validates, downloads and verifies the automation script the
 * driver runs. Each test gets a fresh program folder from the engine fixture and moves the
 * process's current folder elsewhere. It also starts a loopback HTTPS stub whose /js.abr answers
 * 404 until a test serves a script and its signature. start() writes the test key's public half
 * into the settings file before it creates and starts the engine configuration, so each run reads
 * it. A loader is then built and asked to update, and the tests read back the held lines, the file
 * beside the program, the download count and the driver log.
 */
#include "ZaptoEngineFixture.h"

#include "services/IniFile.h"
#include "services/MessageBoxHook.h"
#include "support/HttpStub.h"
#include "support/TestKeys.h"
#include "browser/ZaptoJS.h"

#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using pakumo::test::Ed25519TestKey;
using pakumo::test::HttpStub;

namespace {

struct ScriptHeader
{
    QString names = u"Version_JS;Version_TZaptoMin;Version_CEF4Min"_s;
    QString values = u"1.4.2;3.2.0.0;78.3.0"_s;
};

// A stand-in automation script: the two header lines behind a comment mark, the three markers
// the driver looks for, then filler up to the line count.
QStringList makeScript(int lineCount, const ScriptHeader &header = {}, const QString &tag = u"a"_s)
{
    // The markers sit at indices 2 to 4; tests that edit lines[3] or replace "window" rely on
    // these positions and this spelling.
    QStringList lines = {u"//"_s + header.names, u"//"_s + header.values,
                         u"if (!window.Store) { window.Store = {}; }"_s, u"window.WAPI = {};"_s,
                         u"window.Store.Chat.modelo = '"_s + tag + u"';"_s};
    // Filler is numbered by its one-based position, so for lineCount 1400 the last line reads "//
    // linha 1400".
    while (lines.size() < lineCount)
        lines << u"// linha "_s + QString::number(lines.size() + 1);
    // A lineCount below five cuts from the end, e.g. 3 keeps the two header lines and only the
    // first marker.
    while (lines.size() > lineCount)
        lines.removeLast();
    return lines;
}

QByteArray scriptBytes(const QStringList &lines)
{
    // Joined with CR LF plus a trailing CR LF, so 1400 lines give 1400 line ends; the byte-exact
    // comparisons of the held file depend on this form.
    return (lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // ASSERT in a void helper only returns from the helper; the calling test goes on, with the
    // failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the bytes by value so the caller's array stays intact; the XOR changes only the lowest bit
// of the byte at index at, which must lie inside the array.
QByteArray flipped(QByteArray bytes, qsizetype at)
{
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
}

// The script is published over HTTPS (a loopback server with a certificate this process trusts)
// and signed with a key of the test; the settings file holds its public half.
class ZaptoJSTest : public ZaptoEngineFixture
{
protected:
    // The base SetUp must run first, since start() writes to its settings path. The current folder
    // moves to another temporary folder, so a js.abr written there by a relative name would appear
    // at downloaded(), which the tests expect never to exist. The default 404 route means the
    // first load finds nothing on the web.
    void SetUp() override
    {
        ZaptoEngineFixture::SetUp();
        ASSERT_TRUE(elsewhere.isValid());
        savedCurrent = QDir::currentPath();
        QDir::setCurrent(elsewhere.path());
        stub.on("GET", u"/js.abr"_s, HttpStub::Response{404, {}, "nada"});
        start();
    }
    // Puts the current folder back before the fixture's temporary folders are removed.
    void TearDown() override { QDir::setCurrent(savedCurrent); }

    // A new program run; a null publicKey stands for the test's key.
    void start(const QString &url = QString(), const QString &publicKey = QString())
    {
        // The previous configuration is released before the settings file gets this run's key.
        cef.reset();
        // A null publicKey writes the test key; an empty non-null one writes an empty key, which
        // the "no key" cases use.
        TIniFile(iniPath).WriteString(u"Tzapto Comp"_s, u"Chave Publica JS"_s,
                                      publicKey.isNull() ? key.PublicKeyBase64() : publicKey);
        // An empty url falls back to the stub's /js.abr, so start() with no arguments points at
        // the HTTPS stub.
        newEngine().SetJSUrl(url.isEmpty() ? scriptUrl() : url);
        cef->StartMainProcess();
    }

    QString scriptUrl() const { return stub.baseUrl().toString() + u"/js.abr"_s; }

    // The script and its signature by the test's key.
    void serve(const QByteArray &body) { serve(stub, body, key.Sign(body)); }
    // Sets both routes on the given server; the signature is served exactly as passed, so callers
    // can hand in a flipped or cut one.
    static void serve(HttpStub &server, const QByteArray &body, const QByteArray &signature)
    {
        server.on("GET", u"/js.abr"_s, HttpStub::Response{200, {}, body});
        server.on("GET", u"/js.abr.sig"_s, HttpStub::Response{200, {}, signature});
    }

    // Puts the last update an hour back; OverdueRefresh… shows that 51 minutes already counts as
    // overdue, so UpdateNow downloads.
    void overdue() { cef->SetPathJsUpdate(QDateTime::currentDateTime().addSecs(-60 * 60)); }

    // The driver log so far; the next look starts afresh.
    QString takeLog() const
    {
        // Each file in the log folder is read as Latin-1 and then deleted, so each call returns
        // only what was logged since the previous call.
        QString log;
        const QDir logs(cef->LogConsole());
        for (const QString &file : logs.entryList(QDir::Files)) {
            log += QString::fromLatin1(readFile(logs.filePath(file)));
            QFile::remove(logs.filePath(file));
        }
        return log;
    }

    int downloads() const
    {
        int count = 0;
        // Only GETs of the script itself count; fetches of /js.abr.sig add nothing.
        for (const HttpStub::Request &request : stub.requests())
            count += request.method == "GET" && request.path == u"/js.abr"_s;
        return count;
    }

    // The script beside the program, in the program folder, never in the current folder.
    QString pathJs() const { return folder + u"js.abr"_s; }
    // The script beside the program with its signature (by the test's key unless given).
    void writeLocal(const QByteArray &bytes, const Ed25519TestKey *signer = nullptr)
    {
        writeFile(pathJs(), bytes);
        // A null signer means the test key, the one start() configured by default.
        writeFile(pathJs() + u".sig"_s, (signer ? signer : &key)->Sign(bytes));
    }
    QString downloaded() const { return elsewhere.path() + u"/js.abr"_s; }

    HttpStub stub{HttpStub::Scheme::Https};
    Ed25519TestKey key;
    QTemporaryDir elsewhere; // the process's current folder, not the program folder
    QString savedCurrent;
    // Records message boxes instead of showing them, so tests can count them and read their text,
    // type and buttons.
    TMessageBoxRecorder boxes;
};

TEST(VerificaCompatibilidadeVersao, ComparesPiecesAsThreeDigitFractions)
{
    struct Case
    {
        QString required;
        QString actual;
        bool expected;
    };
    // Expected true means the actual version reaches the required one. The cases show that
    // required 3.10 passes against 3.2, that commas count like dots, and that unreadable text
    // counts as 0.
    const std::vector<Case> cases = {
        {u"3.2.0.0"_s, u"3.2.0.0"_s, true},
        {u"3.3.0.0"_s, u"3.2.0.0"_s, false},
        {u"3.10.0.0"_s, u"3.2.0.0"_s, true},
        {u"3.2"_s, u"3.2.0.0"_s, true},
        {u"78.3.0"_s, u"78.3.0"_s, true},
        {u"79.0.0"_s, u"78.3.0"_s, false},
        {u"79"_s, u"78.3.0"_s, true},
        {u"3,2,0,0"_s, u"3.2.0.0"_s, true},
        {u"x.y"_s, u"0"_s, true}, // what does not read counts as 0
    };
    // The streamed pair names the failing case, since this loop has no SCOPED_TRACE.
    for (const Case &c : cases)
        EXPECT_EQ(VerificaCompatibilidadeVersao(c.required, c.actual), c.expected)
            << c.required.toStdString() << " / " << c.actual.toStdString();
}

TEST_F(ZaptoJSTest, LocalScriptIsValidatedBeforeItIsHeld)
{
    struct Case
    {
        const char *what;
        QByteArray file;
        bool accepted;
    };
    // Variants made by editing the default script: a header with commas instead of semicolons, a
    // changed marker, and every "window" in upper case.
    QStringList noSemicolon = makeScript(1400);
    noSemicolon[0] = u"//Version_JS,Version_TZaptoMin,Version_CEF4Min"_s;
    QStringList noMarker = makeScript(1400);
    noMarker[3] = u"window.OUTRO = {};"_s;
    const QStringList upperCaseMarkers = makeScript(1400).replaceInStrings(u"window"_s, u"WINDOW"_s);
    // Little-endian UTF-16 with a byte-order mark and LF line ends; its acceptance shows the
    // loader reads the same 1400 lines from this encoding.
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // The table sets the rules. 1400 lines pass and 1399 fail. The header must be separated by
    // semicolons, have all three Version columns in any order with extra ones allowed, and have a
    // non-empty Version_JS. The three markers are matched without regard to case.
    const std::vector<Case> cases = {
        {"1400 lines", scriptBytes(makeScript(1400)), true},
        {"1399 lines", scriptBytes(makeScript(1399)), false},
        {"first line without ';'", scriptBytes(noSemicolon), false},
        {"empty Version_JS",
         scriptBytes(
             makeScript(1400, {u"Version_TZaptoMin;Version_JS;Version_CEF4Min"_s, u"3.2.0.0;;78.3.0"_s})),
         false},
        {"missing column",
         scriptBytes(makeScript(1400, {u"Version_JS;Version_TZaptoMin;Outra"_s, u"1;3.2;78"_s})), false},
        {"missing marker", scriptBytes(noMarker), false},
        {"columns in any order, one more column",
         scriptBytes(makeScript(
             1400, {u"Extra;Version_CEF4Min;Version_JS;Version_TZaptoMin"_s, u"x;78;1.4.2;3.2"_s})),
         true},
        {"markers in upper case", scriptBytes(upperCaseMarkers), true},
        {"UTF-16 with byte-order mark", utf16.encode(makeScript(1400).join(u"\n"_s)), true},
    };
    // Built once with no local file, so its first load tries the web and gets 404; that is the
    // single download counted at the end.
    TZaptoJS js;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeLocal(c.file);
        // The update date is not overdue here, so UpdateNow reads only the overwritten local file.
        // A refused file leaves nothing held, whatever the previous case held.
        EXPECT_EQ(js.UpdateNow(), c.accepted);
        EXPECT_EQ(js.Ready(), c.accepted);
        EXPECT_EQ(js.JSScript().size(), c.accepted ? 1400 : 0);
    }
    // Refused scripts stay silent: no case raises a message box.
    EXPECT_TRUE(boxes.Requests().empty());
    EXPECT_EQ(downloads(), 1); // only the first load, when there was no local file
}

TEST_F(ZaptoJSTest, AcceptedScriptIsKnownByItsHeader)
{
    // Header values that differ from the defaults, to show the loader reads them from the file.
    writeLocal(scriptBytes(
        makeScript(1400, {u"Version_JS;Version_TZaptoMin;Version_CEF4Min"_s, u"2.7.1;3.1.0.0;78.0.0"_s})));
    // Logging is switched on before the loader is built, so its start-up lines reach the log
    // folder.
    cef->SetLogConsoleActive(true);
    const TZaptoJS js;
    EXPECT_TRUE(js.Ready());
    EXPECT_EQ(js.ZaptoJSDefine().Version_JS, u"2.7.1"_s);
    EXPECT_EQ(js.ZaptoJSDefine().Version_TZaptoMin, u"3.1.0.0"_s);
    EXPECT_EQ(js.ZaptoJSDefine().Version_CEF4Min, u"78.0.0"_s);
    EXPECT_EQ(js.JSURL(), stub.baseUrl().toString() + u"/js.abr"_s);
    QString log;
    // The file name is appended straight to LogConsole(), which relies on that path ending with a
    // separator; takeLog() uses QDir::filePath instead.
    for (const QString &file : QDir(cef->LogConsole()).entryList(QDir::Files))
        log += QString::fromLatin1(readFile(cef->LogConsole() + file));
    // The log records the component version, the held script's Version_JS and the engine version,
    // each after a closing bracket and two spaces, ending with CR LF.
    EXPECT_TRUE(log.contains(u"]  Versao TZapto: 3.2.0.0\r\n"_s));
    EXPECT_TRUE(log.contains(u"]  Versao  JS.ABR: 2.7.1\r\n"_s));
    EXPECT_TRUE(log.contains(u"]  Versao     CEF: 78.3.0\r\n"_s));
}

TEST_F(ZaptoJSTest, IncompatibleVersionStopsEveryLaterScript)
{
    struct Case
    {
        const char *what;
        QString values;
        bool handlerAssigned;
        std::optional<QString> message;
    };
    const QString component =
        u"Sua versão do componente TZapto não é compatível com o novo JavaScript, por favor, "
        u"atualize suas biblioteca em https://github.com/pakumo/pakumo/issues"_s;
    // Engine text with the required and the found version after CR LF, for 79.0.0 asked against
    // 78.3.0.
    const QString engine =
        u"Sua versão do CEF4 não é compatível, por favor, atualize suas biblioteca em "
        u"https://github.com/pakumo/pakumo\r\nVersão requerida: 79.0.0\r\nVersão identificada: "
        u"78.3.0"_s;
    // The third case has no OnErrorInternal, and it expects the refusal and error flag without any
    // box.
    const std::vector<Case> cases = {
        {"component 3.3.0.0", u"1.0;3.3.0.0;78.3.0"_s, true, component},
        {"engine 79.0.0", u"1.0;3.2.0.0;79.0.0"_s, true, engine},
        {"component 3.3.0.0, nobody listening", u"1.0;3.3.0.0;78.3.0"_s, false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        start(); // a new process run clears the error
        // Removes the previous case's script, so the first load finds no local file and gets 404
        // from the web.
        QFile::remove(pathJs());
        TZaptoJS js; // the driver component assigns its handler after this first load
        if (c.handlerAssigned)
            js.OnErrorInternal = [](QObject *, const QString &, const QString &) {};
        writeLocal(scriptBytes(makeScript(1400, {ScriptHeader().names, c.values})));
        // Boxes accumulate across cases, so the count is taken before this update.
        const auto before = boxes.Requests().size();
        EXPECT_FALSE(js.UpdateNow());
        EXPECT_FALSE(js.Ready());
        EXPECT_TRUE(cef->ErrorInt());
        ASSERT_EQ(boxes.Requests().size(), before + (c.message ? 1 : 0));
        if (c.message) {
            EXPECT_EQ(boxes.Requests().back().Text, *c.message);
            EXPECT_EQ(boxes.Requests().back().Type, TMsgDlgType::mtError);
        }
        // A script that would be fine is refused too, for the rest of the run.
        writeLocal(scriptBytes(makeScript(1400)));
        // The same loader refuses a compatible script written afterwards.
        EXPECT_FALSE(js.UpdateNow());
        EXPECT_FALSE(js.Ready());
    }
}

TEST_F(ZaptoJSTest, OverdueRefreshWithAVerifiedScriptReplacesTheHeldOne)
{
    const QStringList held = makeScript(1400, {}, u"local"_s);
    writeLocal(scriptBytes(held));
    // Held from the local file with no download, since the update date is not overdue when the run
    // starts.
    TZaptoJS js;
    ASSERT_TRUE(js.Ready());
    ASSERT_EQ(downloads(), 0);
    std::vector<QObject *> updates;
    // Attached after construction, so only the refresh's notice is recorded.
    js.OnUpdateJS = [&](QObject *sender) { updates.push_back(sender); };

    const QStringList fresh = makeScript(1500, {}, u"web"_s);
    serve(scriptBytes(fresh));
    // 51 minutes back already counts as overdue, as the next check confirms.
    cef->SetPathJsUpdate(QDateTime::currentDateTime().addSecs(-51 * 60));
    ASSERT_TRUE(cef->PathJsOverdue());

    // The overdue refresh downloads the script and its signature, checks them with the configured
    // key, writes them beside the program and replaces the held lines.
    EXPECT_TRUE(js.UpdateNow());

    EXPECT_EQ(downloads(), 1);
    EXPECT_EQ(js.JSScript(), fresh);
    EXPECT_TRUE(js.Ready());
    // The exact signed bytes, beside the program, whatever the current folder.
    EXPECT_EQ(readFile(pathJs()), scriptBytes(fresh));
    EXPECT_FALSE(QFile::exists(downloaded()));
    // OnUpdateJS fires once, with the loader as sender.
    EXPECT_EQ(updates, std::vector<QObject *>{&js});
    // A successful refresh moves the update date forward, so the configuration no longer reports
    // it overdue.
    EXPECT_FALSE(cef->PathJsOverdue());
}

TEST_F(ZaptoJSTest, WithoutALocalFileTheFirstLoadComesFromTheWeb)
{
    const QStringList published = makeScript(1450, {}, u"publicado"_s);
    serve(scriptBytes(published));
    // With no local file, construction itself downloads, verifies and saves the published script.
    const TZaptoJS js;
    EXPECT_TRUE(js.Ready());
    EXPECT_EQ(js.JSScript(), published);
    EXPECT_EQ(readFile(pathJs()), scriptBytes(published));
    EXPECT_FALSE(QFile::exists(downloaded()));
    EXPECT_EQ(downloads(), 1);
}

TEST_F(ZaptoJSTest, RefreshIsUsedOnlyWhenItsSignatureVerifies)
{
    // The held script comes from a file with Windows line ends, so any rewrite would show.
    const QStringList held = makeScript(1400, {}, u"local"_s);
    const QByteArray heldBytes = scriptBytes(held);
    const QByteArray fresh = scriptBytes(makeScript(1500, {}, u"web"_s));
    // Signed once; cases damage copies through flipped() or left(), never this array.
    const QByteArray signature = key.Sign(fresh);
    const Ed25519TestKey otherKey;
    // If this correctly signed script over plain HTTP were ever fetched, the refresh would
    // succeed, so its empty request list at the end shows the http: address is refused before any
    // request.
    HttpStub plain; // the same script, correctly signed, over plain HTTP
    serve(plain, fresh, signature);
    // A route that never answers; with the 1-second time-out set below, it produces the "sem
    // resposta em 1 s" reason.
    HttpStub::Response silent;
    silent.silent = true;

    struct Case
    {
        const char *what;
        std::function<void()> arrange; // after the default: the signed script over HTTPS, our key
        QString logged;                // part of the driver log's line; empty: the refresh is used
        const Ed25519TestKey *localKey = nullptr; // signs the file beside the program
    };
    // Every failure keeps the held script and file and logs "Script JS nao atualizado:" with its
    // reason. "Signed by another key" configures that key and signs the local file with it, so the
    // held script loads while the web one fails. A signature cut to 63 bytes (Ed25519 signatures
    // have 64) is reported by its length. An empty key refuses any refresh.
    const std::vector<Case> cases = {
        {"good signature", [] {}, QString()},
        {"signed by another key", [&] { start(QString(), otherKey.PublicKeyBase64()); },
         u"a assinatura nao confere"_s, &otherKey},
        {"one byte of the script flipped", [&] { serve(stub, flipped(fresh, 700), signature); },
         u"a assinatura nao confere"_s},
        {"one byte of the signature flipped", [&] { serve(stub, fresh, flipped(signature, 10)); },
         u"a assinatura nao confere"_s},
        {"signature cut short", [&] { serve(stub, fresh, signature.left(63)); }, u"63 bytes"_s},
        {"no .sig published",
         [&] {
             stub.on("GET", u"/js.abr.sig"_s, HttpStub::Response{404, {}, "nada"});
         },
         u"falha ao baixar a assinatura "_s + scriptUrl() + u".sig"_s},
        {"http: address", [&] { start(plain.baseUrl().toString() + u"/js.abr"_s); }, u"nao e https"_s},
        {"file: address", [&] { start(QUrl::fromLocalFile(folder + u"outro.abr"_s).toString()); },
         u"nao e https"_s},
        {"no key configured", [&] { start(QString(), u""_s); }, u"nenhuma chave publica"_s},
        {"script not found",
         [&] {
             stub.on("GET", u"/js.abr"_s, HttpStub::Response{404, {}, "nada"});
         },
         u"falha ao baixar "_s + scriptUrl()},
        {"server error",
         [&] {
             stub.on("GET", u"/js.abr"_s, HttpStub::Response{500, {}, "erro"});
         },
         u"falha ao baixar "_s + scriptUrl()},
        {"empty answer",
         [&] {
             stub.on("GET", u"/js.abr"_s, HttpStub::Response{200, {}, ""});
         },
         u"resposta vazia"_s},
        {"no answer within the time-out", [&] { stub.on("GET", u"/js.abr"_s, silent); },
         u"sem resposta em 1 s"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts a new run with the default key and the good signed script; arrange()
        // then changes one thing.
        start();
        serve(stub, fresh, signature);
        c.arrange();
        // Written after arrange() and signed with the key that run configured, so the held script
        // always loads.
        writeLocal(heldBytes, c.localKey);
        TZaptoJS js;
        // A 1-second time-out keeps the silent case short.
        js.SetAutoUpdateTimeOut(1);
        ASSERT_EQ(js.JSScript(), held);
        // Logging starts only after construction and the log is emptied, so the checks see only
        // the refresh's lines.
        cef->SetLogConsoleActive(true);
        takeLog();
        overdue();

        // True in every case, failures included: a refused refresh keeps the held script, which
        // stays ready.
        EXPECT_TRUE(js.UpdateNow());

        EXPECT_TRUE(js.Ready());
        const QString log = takeLog();
        if (c.logged.isEmpty()) {
            EXPECT_EQ(js.JSScript().size(), 1500);
            EXPECT_EQ(readFile(pathJs()), fresh);
            EXPECT_FALSE(log.contains(u"Script JS nao atualizado"_s)) << log.toStdString();
        } else {
            EXPECT_EQ(js.JSScript(), held);
            EXPECT_EQ(readFile(pathJs()), heldBytes);
            EXPECT_TRUE(log.contains(u"Script JS nao atualizado: "_s)) << log.toStdString();
            EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
        }
        EXPECT_FALSE(QFile::exists(downloaded()));
    }
    // A refused address is never fetched from.
    EXPECT_TRUE(plain.requests().isEmpty());
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(ZaptoJSTest, WithoutAnAddressNothingIsDownloaded)
{
    writeLocal(scriptBytes(makeScript(1400)));
    serve(scriptBytes(makeScript(1500)));
    // Releases the configuration so the settings file can be edited before the next run reads it.
    cef.reset();
    // The address comes from an empty settings entry without SetJSUrl, so JSUrl is empty, unlike
    // after start().
    TIniFile(iniPath).WriteString(u"Tzapto Comp"_s, u"Caminho JS"_s, QString());
    newEngine().StartMainProcess();
    ASSERT_EQ(cef->JSUrl(), QString());
    // Even when overdue, an empty address means no download.
    overdue();
    TZaptoJS js;
    EXPECT_TRUE(js.Ready());
    EXPECT_EQ(js.JSScript().size(), 1400);
    EXPECT_EQ(downloads(), 0);
}

TEST_F(ZaptoJSTest, WithoutAutoUpdateOnlyTheLocalFileCounts)
{
    TZaptoJS js; // no local file: the download is tried once and fails
    ASSERT_EQ(downloads(), 1);
    // With auto-update off, UpdateNow skips the web despite the overdue date, so with no local
    // file it returns false.
    js.SetAutoUpdate(false);
    cef->SetPathJsUpdate(QDateTime::currentDateTime().addSecs(-60 * 60));
    EXPECT_FALSE(js.UpdateNow());
    EXPECT_FALSE(js.Ready());
    EXPECT_EQ(downloads(), 1);

    writeLocal(scriptBytes(makeScript(1400)));
    EXPECT_TRUE(js.UpdateNow());
    EXPECT_EQ(downloads(), 1);
}

// The refresh reads nothing back by name: whatever is planted in the temporary folder or the
// current folder while it runs (here: symbolic links to another valid script, made between the
// script's download and its signature's), the bytes that passed the check are the ones held.
TEST_F(ZaptoJSTest, TheRefreshRacingASymlinkStillRunsTheVerifiedBytes)
{
    QTemporaryDir temp;
    // TMPDIR points at a folder the test controls while the loader refreshes; the variable is
    // restored when the test ends.
    const ScopedEnvironment environment("TMPDIR", temp.path());
    const QString planted = temp.path() + u"/planted.abr"_s;
    const QByteArray evil = scriptBytes(makeScript(1600, {}, u"plantado"_s));
    writeFile(planted, evil);
    writeLocal(scriptBytes(makeScript(1400, {}, u"local"_s)));
    TZaptoJS js;
    ASSERT_TRUE(js.Ready());

    const QStringList fresh = makeScript(1500, {}, u"web"_s);
    const QByteArray freshBytes = scriptBytes(fresh);
    const QByteArray signature = key.Sign(freshBytes);
    stub.on("GET", u"/js.abr"_s, HttpStub::Response{200, {}, freshBytes});
    // This route runs at request time, after the script body was sent. It swaps GetTZapto.tmp in
    // that folder and js.abr in the current folder for links to the planted script.
    stub.on("GET", u"/js.abr.sig"_s, [&](const HttpStub::Request &) {
        for (const QString &name : {temp.path() + u"/GetTZapto.tmp"_s, downloaded()}) {
            QFile::remove(name);
            QFile::link(planted, name);
        }
        return HttpStub::Response{200, {}, signature};
    });
    overdue();

    EXPECT_TRUE(js.UpdateNow());

    // The held lines, the file beside the program (a regular file, not a link) and its .sig all
    // equal what was verified.
    EXPECT_EQ(js.JSScript(), fresh);
    EXPECT_EQ(readFile(pathJs()), freshBytes);
    EXPECT_FALSE(QFileInfo(pathJs()).isSymLink());
    EXPECT_EQ(readFile(pathJs() + u".sig"_s), signature);
    EXPECT_EQ(readFile(planted), evil) << "nothing was written through the links";
}

// With a key configured the file beside the program runs only with its valid js.abr.sig; without a
// key (the demo, the stand-in) it runs as it is.
TEST_F(ZaptoJSTest, TheLocalScriptNeedsItsSignatureWhenAKeyIsSet)
{
    const QByteArray local = scriptBytes(makeScript(1400, {}, u"local"_s));
    const Ed25519TestKey otherKey;
    struct Case
    {
        const char *what;
        QString publicKey; // null: the test's key
        std::optional<QByteArray> signature;
        bool runs;
        QString logged;
    };
    // Each case starts a run with its key and writes the local file with or without a .sig. The
    // web answers 404, so Ready shows whether the local file alone was accepted. A key that does
    // not decode to 32 bytes refuses the file although its signature is good, and an empty key
    // runs it unsigned.
    const std::vector<Case> cases = {
        {"signed", QString(), key.Sign(local), true, QString()},
        {"no .sig", QString(), std::nullopt, false, u"sem "_s},
        {"signature of other bytes", QString(), key.Sign(local + "//"), false, u"a assinatura nao confere"_s},
        {"signed by another key", QString(), otherKey.Sign(local), false, u"a assinatura nao confere"_s},
        {"a key that is no key", u"bm8ga2V5"_s, key.Sign(local), false, u"Base64 de 32 bytes"_s},
        {"no key, unsigned", u""_s, std::nullopt, true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        start(QString(), c.publicKey);
        cef->SetLogConsoleActive(true);
        takeLog();
        writeFile(pathJs(), local);
        // Removed every case, so no .sig from the previous case can apply.
        QFile::remove(pathJs() + u".sig"_s);
        if (c.signature)
            writeFile(pathJs() + u".sig"_s, *c.signature);
        const TZaptoJS js; // the address answers 404: only the local file can run
        EXPECT_EQ(js.Ready(), c.runs);
        const QString log = takeLog();
        if (!c.runs) {
            EXPECT_TRUE(log.contains(u"Script JS local recusado: "_s)) << log.toStdString();
            EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
        }
    }
}

// A correctly signed script older than the one held is a replay: refused, logged, the held one
// stays; a newer one is taken.
TEST_F(ZaptoJSTest, AnOlderSignedScriptIsRefused)
{
    const QByteArray held = scriptBytes(makeScript(1400, {ScriptHeader().names, u"1.4.2;3.2.0.0;78.3.0"_s}));
    writeLocal(held);
    TZaptoJS js;
    ASSERT_EQ(js.ZaptoJSDefine().Version_JS, u"1.4.2"_s);
    cef->SetLogConsoleActive(true);
    takeLog();

    // An older version, 1.4.1, correctly signed. UpdateNow still returns true and the download
    // took place, but the held 1400 lines, version and file stay.
    serve(scriptBytes(makeScript(1500, {ScriptHeader().names, u"1.4.1;3.2.0.0;78.3.0"_s}, u"velho"_s)));
    overdue();
    EXPECT_TRUE(js.UpdateNow());
    EXPECT_EQ(downloads(), 1);
    EXPECT_EQ(js.JSScript().size(), 1400);
    EXPECT_EQ(js.ZaptoJSDefine().Version_JS, u"1.4.2"_s);
    EXPECT_EQ(readFile(pathJs()), held);
    const QString log = takeLog();
    EXPECT_TRUE(log.contains(u"Script JS recusado: a versao 1.4.1 e anterior a 1.4.2 em uso"_s))
        << log.toStdString();

    // 1.10.0 is taken as newer than 1.4.2: here the pieces compare as numbers, 10 above 4.
    const QStringList newer = makeScript(1500, {ScriptHeader().names, u"1.10.0;3.2.0.0;78.3.0"_s}, u"novo"_s);
    serve(scriptBytes(newer));
    overdue();
    EXPECT_TRUE(js.UpdateNow());
    EXPECT_EQ(js.JSScript(), newer);
    EXPECT_EQ(js.ZaptoJSDefine().Version_JS, u"1.10.0"_s);
}

} // namespace
