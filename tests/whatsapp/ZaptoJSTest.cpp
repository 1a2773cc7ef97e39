/*
 * Tests TZaptoJS, which loads the automation script "js.abr" from the program folder, checks it,
 * holds its lines, and refreshes it from a URL. The URL is served by an HttpStub that answers 404
 * until a test calls serve. SetUp moves the current folder into a temporary directory so
 * downloads, which land in the current folder, stay apart from the program folder; it then points
 * a new engine at the stub and starts the main process. TearDown restores the current folder.
 * makeScript builds scripts with a chosen header, line count and tag. TMessageBoxRecorder captures
 * message boxes, so tests can tell silent refusals from errors shown to the user.
 */
#include "ZaptoEngineFixture.h"

#include "services/MessageBoxHook.h"
#include "support/HttpStub.h"
#include "whatsapp/ZaptoJS.h"

#include <QDir>
#include <QStringEncoder>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using pakumo::test::HttpStub;

namespace {

struct ScriptHeader
{
    // The defaults name the three required columns and give minimum versions that the component
    // and engine versions in the log test meet.
    QString names = u"Version_JS;Version_TZaptoMin;Version_CEF4Min"_s;
    QString values = u"1.4.2;3.2.0.0;78.3.0"_s;
};

// A stand-in automation script: the two header lines behind a comment mark, the three markers
// the driver looks for, then filler up to the line count.
QStringList makeScript(int lineCount, const ScriptHeader &header = {}, const QString &tag = u"a"_s)
{
    QStringList lines = {u"//"_s + header.names, u"//"_s + header.values,
                         u"if (!window.Store) { window.Store = {}; }"_s, u"window.WAPI = {};"_s,
                         u"window.Store.Chat.modelo = '"_s + tag + u"';"_s};
    // Pads with numbered comment lines or trims, so the result always has exactly lineCount lines;
    // a count below 5 also cuts header or marker lines.
    while (lines.size() < lineCount)
        lines << u"// linha "_s + QString::number(lines.size() + 1);
    while (lines.size() > lineCount)
        lines.removeLast();
    return lines;
}

QByteArray scriptBytes(const QStringList &lines)
{
    // CRLF line ends, with one after the last line, encoded as UTF-8.
    return (lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // An ASSERT in a void helper only returns from the helper; the calling test carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing file reads as an empty array, which differs from any expected content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ZaptoJSTest : public ZaptoEngineFixture
{
protected:
    void SetUp() override
    {
        ZaptoEngineFixture::SetUp();
        ASSERT_TRUE(elsewhere.isValid());
        // Saved before switching so TearDown can restore the folder for later tests.
        savedCurrent = QDir::currentPath();
        QDir::setCurrent(elsewhere.path());
        // The default 404 makes any download that a test does not expect fail at once.
        stub.on("GET", u"/js.abr"_s, HttpStub::Response{404, {}, "nada"});
        start();
    }
    void TearDown() override { QDir::setCurrent(savedCurrent); }

    // Each call makes a new engine and a new process run, which the incompatibility test relies on
    // to clear the internal error between cases.
    void start()
    {
        newEngine().SetJSUrl(stub.baseUrl().toString() + u"/js.abr"_s);
        cef->StartMainProcess();
    }

    // Replaces the route's answer, so later downloads receive this body.
    void serve(const QByteArray &body) { stub.on("GET", u"/js.abr"_s, HttpStub::Response{200, {}, body}); }

    int downloads() const
    {
        int count = 0;
        // Counts GETs on the script path only; the bool adds 0 or 1.
        for (const HttpStub::Request &request : stub.requests())
            count += request.method == "GET" && request.path == u"/js.abr"_s;
        return count;
    }

    // The program folder, where the script is read from.
    QString pathJs() const { return folder + u"js.abr"_s; }
    // The current folder, where downloads land.
    QString downloaded() const { return elsewhere.path() + u"/js.abr"_s; }

    HttpStub stub;
    QTemporaryDir elsewhere; // the process's current folder, not the program folder
    QString savedCurrent;
    TMessageBoxRecorder boxes;
};

// Each row pairs a required and an actual version with whether the actual one is accepted. The
// rows pin down the comparison for unequal piece counts, comma separators and unreadable text.
TEST(VerificaCompatibilidadeVersao, ComparesPiecesAsThreeDigitFractions)
{
    struct Case
    {
        QString required;
        QString actual;
        bool expected;
    };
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
    // Each variant breaks one rule of the 1400-line script: the header separator, or the fourth
    // line's marker.
    QStringList noSemicolon = makeScript(1400);
    noSemicolon[0] = u"//Version_JS,Version_TZaptoMin,Version_CEF4Min"_s;
    QStringList noMarker = makeScript(1400);
    noMarker[3] = u"window.OUTRO = {};"_s;
    const QStringList upperCaseMarkers = makeScript(1400).replaceInStrings(u"window"_s, u"WINDOW"_s);
    // UTF-16LE with a byte-order mark and LF line ends is accepted, so the loader does not assume
    // UTF-8 or CRLF.
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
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
         scriptBytes(
             makeScript(1400, {u"Extra;Version_CEF4Min;Version_JS;Version_TZaptoMin"_s, u"x;78;2.0;3.2"_s})),
         true},
        {"markers in upper case", scriptBytes(upperCaseMarkers), true},
        {"UTF-16 with byte-order mark", utf16.encode(makeScript(1400).join(u"\n"_s)), true},
    };
    // Built before any file exists, so its first load tries the one download, which fails with the
    // 404 and is counted at the end.
    TZaptoJS js;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // One object reloads every case, so a refused case must also drop the script an earlier
        // case accepted: size 0, not 1400.
        writeFile(pathJs(), c.file);
        EXPECT_EQ(js.UpdateNow(), c.accepted);
        EXPECT_EQ(js.Ready(), c.accepted);
        EXPECT_EQ(js.JSScript().size(), c.accepted ? 1400 : 0);
    }
    // A malformed script is refused silently; only version incompatibility shows a box.
    EXPECT_TRUE(boxes.Requests().empty());
    EXPECT_EQ(downloads(), 1); // only the first load, when there was no local file
}

TEST_F(ZaptoJSTest, AcceptedScriptIsKnownByItsHeader)
{
    writeFile(pathJs(), scriptBytes(makeScript(1400, {u"Version_JS;Version_TZaptoMin;Version_CEF4Min"_s,
                                                      u"2.7.1;3.1.0.0;78.0.0"_s})));
    // Switched on before construction so the load writes its version lines.
    cef->SetLogConsoleActive(true);
    const TZaptoJS js;
    EXPECT_TRUE(js.Ready());
    EXPECT_EQ(js.ZaptoJSDefine().Version_JS, u"2.7.1"_s);
    EXPECT_EQ(js.ZaptoJSDefine().Version_TZaptoMin, u"3.1.0.0"_s);
    EXPECT_EQ(js.ZaptoJSDefine().Version_CEF4Min, u"78.0.0"_s);
    EXPECT_EQ(js.JSURL(), stub.baseUrl().toString() + u"/js.abr"_s);
    QString log;
    // Every log file is read, since an hour boundary may split the entries across files.
    for (const QString &file : QDir(cef->LogConsole()).entryList(QDir::Files))
        log += QString::fromLatin1(readFile(cef->LogConsole() + file));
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
    // The engine message states both the required and the identified version.
    const QString engine =
        u"Sua versão do CEF4 não é compatível, por favor, atualize suas biblioteca em "
        u"https://github.com/pakumo/pakumo\r\nVersão requerida: 79.0.0\r\nVersão identificada: "
        u"78.3.0"_s;
    const std::vector<Case> cases = {
        {"component 3.3.0.0", u"1.0;3.3.0.0;78.3.0"_s, true, component},
        {"engine 79.0.0", u"1.0;3.2.0.0;79.0.0"_s, true, engine},
        {"component 3.3.0.0, nobody listening", u"1.0;3.3.0.0;78.3.0"_s, false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        start(); // a new process run clears the error
        QFile::remove(pathJs());
        TZaptoJS js; // the driver component assigns its handler after this first load
        if (c.handlerAssigned)
            js.OnErrorInternal = [](QObject *, const QString &, const QString &) {};
        writeFile(pathJs(), scriptBytes(makeScript(1400, {ScriptHeader().names, c.values})));
        // Taken before the load so only boxes raised by this case are counted.
        const auto before = boxes.Requests().size();
        EXPECT_FALSE(js.UpdateNow());
        EXPECT_FALSE(js.Ready());
        EXPECT_TRUE(cef->ErrorInt());
        // A box appears only when OnErrorInternal is assigned; without a handler the load still
        // fails and still sets the internal error.
        ASSERT_EQ(boxes.Requests().size(), before + (c.message ? 1 : 0));
        if (c.message) {
            EXPECT_EQ(boxes.Requests().back().Text, *c.message);
            EXPECT_EQ(boxes.Requests().back().Type, TMsgDlgType::mtError);
        }
        // A script that would be fine is refused too, for the rest of the run.
        writeFile(pathJs(), scriptBytes(makeScript(1400)));
        EXPECT_FALSE(js.UpdateNow());
        EXPECT_FALSE(js.Ready());
    }
}

TEST_F(ZaptoJSTest, OverdueRefreshWithAValidScriptHeldKeepsIt)
{
    const QStringList held = makeScript(1400, {}, u"local"_s);
    // The held copy uses the tag "local", and the served one uses 1500 lines and the tag "web", so
    // each can be told apart.
    writeFile(pathJs(), scriptBytes(held));
    TZaptoJS js;
    ASSERT_TRUE(js.Ready());
    ASSERT_EQ(downloads(), 0);
    std::vector<QObject *> updates;
    js.OnUpdateJS = [&](QObject *sender) { updates.push_back(sender); };

    const QByteArray fresh = scriptBytes(makeScript(1500, {}, u"web"_s));
    serve(fresh);
    writeFile(pathJs(), "estragado"); // whatever the file holds now, the held script wins
    // Dating the last update 51 minutes back makes a refresh overdue, as the next assertion
    // confirms.
    cef->SetPathJsUpdate(QDateTime::currentDateTime().addSecs(-51 * 60));
    ASSERT_TRUE(cef->PathJsOverdue());

    // Succeeds on the held script. The fresh download is written to the current folder, the held
    // lines are kept, and the program-folder file is rewritten from them with LF line ends.
    EXPECT_TRUE(js.UpdateNow());

    EXPECT_EQ(downloads(), 1);
    EXPECT_EQ(readFile(downloaded()), fresh);
    EXPECT_EQ(js.JSScript(), held);
    EXPECT_TRUE(js.Ready());
    EXPECT_EQ(readFile(pathJs()), (held.join(u"\n"_s) + u"\n"_s).toUtf8());
    // OnUpdateJS fires once, with the script object as sender.
    EXPECT_EQ(updates, std::vector<QObject *>{&js});
    EXPECT_FALSE(cef->PathJsOverdue());
}

TEST_F(ZaptoJSTest, DownloadGoesToTheCurrentFolderAndIsReadFromTheProgramFolder)
{
    const QStringList published = makeScript(1450, {}, u"publicado"_s);
    serve(scriptBytes(published));

    // Run from elsewhere: the download lands beside the current folder, nothing is loaded.
    {
        // The download is saved in the current folder, but the load reads the program folder,
        // where nothing exists.
        const TZaptoJS js;
        EXPECT_FALSE(js.Ready());
        EXPECT_EQ(readFile(downloaded()), scriptBytes(published));
        EXPECT_FALSE(QFile::exists(pathJs()));
    }
    // Run from the program folder: the following local load reads the download.
    QDir::setCurrent(folder);
    const TZaptoJS js;
    EXPECT_TRUE(js.Ready());
    EXPECT_EQ(js.JSScript(), published);
    EXPECT_EQ(downloads(), 2);
}

TEST_F(ZaptoJSTest, FailedDownloadIsSilentAndChangesNothing)
{
    writeFile(pathJs(), scriptBytes(makeScript(1400)));
    TZaptoJS js;
    ASSERT_TRUE(js.Ready());
    // A short time-out so the case where the stub never answers ends quickly.
    js.SetAutoUpdateTimeOut(1);
    // A known body in the download target shows that no failed fetch overwrites it.
    writeFile(downloaded(), "anterior");

    struct Case
    {
        const char *what;
        HttpStub::Response response;
    };
    HttpStub::Response silent;
    silent.silent = true;
    const std::vector<Case> cases = {
        {"not found", HttpStub::Response{404, {}, "nada"}},
        {"server error", HttpStub::Response{500, {}, "erro"}},
        {"empty answer", HttpStub::Response{200, {}, ""}},
        {"no answer within the time-out", silent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        stub.on("GET", u"/js.abr"_s, c.response);
        // Each case makes the refresh overdue again, so every case really tries the download.
        cef->SetPathJsUpdate(QDateTime::currentDateTime().addSecs(-60 * 60));
        EXPECT_TRUE(js.UpdateNow()); // the held script still counts
        EXPECT_TRUE(js.Ready());
        EXPECT_EQ(readFile(downloaded()), "anterior");
    }
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(ZaptoJSTest, WithoutAutoUpdateOnlyTheLocalFileCounts)
{
    TZaptoJS js; // no local file: the download is tried once and fails
    ASSERT_EQ(downloads(), 1);
    js.SetAutoUpdate(false);
    cef->SetPathJsUpdate(QDateTime::currentDateTime().addSecs(-60 * 60));
    // With auto-update off, an overdue refresh neither downloads nor finds a local script, so it
    // fails.
    EXPECT_FALSE(js.UpdateNow());
    EXPECT_FALSE(js.Ready());
    EXPECT_EQ(downloads(), 1);

    writeFile(pathJs(), scriptBytes(makeScript(1400)));
    EXPECT_TRUE(js.UpdateNow());
    EXPECT_EQ(downloads(), 1);
}

TEST_F(ZaptoJSTest, TemporaryFileOfTheRefreshIsRemoved)
{
    QTemporaryDir temp;
    // TMPDIR points the temporary file into a folder the test owns. The file is seeded before
    // construction and again before destruction; each of those steps must remove it.
    const ScopedEnvironment environment("TMPDIR", temp.path());
    const QString tmpFile = temp.path() + u"/GetTZapto.tmp"_s;

    writeFile(tmpFile, "x");
    auto js = std::make_unique<TZaptoJS>(); // no local file: a web refresh
    EXPECT_FALSE(QFile::exists(tmpFile));
    writeFile(tmpFile, "x");
    js.reset();
    EXPECT_FALSE(QFile::exists(tmpFile));
}

} // namespace
