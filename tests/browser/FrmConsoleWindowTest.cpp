#include "BridgeTestFixture.h"

#include "services/PakumoError.h"
#include "browser/FrmQRCode.h"

#include <QLabel>
#include <QWebEngineSettings>

using namespace Qt::StringLiterals;

namespace {

using FrmConsoleWindowTest = BridgeTestFixture;

QString errorText(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EPakumoError &error) {
        return error.text();
    }
    return u"(nothing raised)"_s;
}

TEST_F(FrmConsoleWindowTest, CommandsAreRefusedWhileNotConnected)
{
    newConsole();
    const std::vector<std::pair<const char *, std::function<void(TFrmConsole &)>>> commands = {
        {"Send", [](TFrmConsole &c) { c.Send(u"5511987654321@c.us"_s, u"Oi"_s); }},
        {"SendBase64",
         [](TFrmConsole &c) {
             c.SendBase64(u"data:image/png;base64,AA=="_s, u"x@c.us"_s, u"a.png"_s, u""_s);
         }},
        {"GetUnreadMessages", [](TFrmConsole &c) { c.GetUnreadMessages(); }},
        {"ReadMessages", [](TFrmConsole &c) { c.ReadMessages(u"x@c.us"_s); }},
        {"CheckIsValidNumber", [](TFrmConsole &c) { c.CheckIsValidNumber(u"5511987654321"_s); }},
        {"fGetMe", [](TFrmConsole &c) { c.fGetMe(); }},
        {"Logout", [](TFrmConsole &c) { c.Logout(); }},
        {"ExecuteJS", [](TFrmConsole &c) { c.ExecuteJS(u"1"_s, true); }},
    };
    for (const auto &[name, command] : commands)
        EXPECT_EQ(errorText([&] { command(*console); }), TZaptoText::Text(Tx_NotConnected)) << name;

    // With the engine configuration in its error state, scripts and connecting do nothing.
    cef->SetError();
    EXPECT_EQ(errorText([&] { console->GetUnreadMessages(); }), u"(nothing raised)"_s);
    console->Connect();
    EXPECT_FALSE(console->Conectado());
    EXPECT_TRUE(owner->Seen.empty());
}

TEST_F(FrmConsoleWindowTest, ClosingOrMinimisingByTheUserOnlyHides)
{
    connectAndLoad();
    console->show();
    ASSERT_TRUE(console->isVisible());
    EXPECT_FALSE(console->close());
    EXPECT_FALSE(console->isVisible());
    console->showMinimized();
    ASSERT_TRUE(waitFor([&] { return !console->isVisible(); }));
    ASSERT_FALSE(console.isNull());
    EXPECT_TRUE(console->Conectado());
}

TEST_F(FrmConsoleWindowTest, StatusBarShowsCaptionVersionAndMemoryHint)
{
    connectAndLoad();
    console->show();
    auto *caption = console->findChild<QLabel *>(u"Lbl_Caption"_s);
    auto *version = console->findChild<QLabel *>(u"lbl_Versao"_s);
    auto *flag = console->findChild<QLabel *>(u"Img_Brasil"_s);
    ASSERT_TRUE(caption && version && flag);
    EXPECT_EQ(caption->text(), TZaptoText::Text(Tx_ComponentCaption));
    EXPECT_EQ(version->text(), u"V. 3.2.0.0"_s);

    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(flag, &enter);
    const QStringList lines = version->toolTip().split(u'\n');
    ASSERT_EQ(lines.size(), 4) << version->toolTip().toStdString();
    const QList<TZaptoTextKey> keys = {Tx_MemUsed, Tx_MemTotal, Tx_MemAvailable, Tx_MemLoad};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(lines[i].startsWith(TZaptoText::Text(keys[i]))) << lines[i].toStdString();
        EXPECT_TRUE(lines[i].endsWith(i < 3 ? u" Mb"_s : u" %"_s)) << lines[i].toStdString();
    }
    // The page's renderer uses some memory, and the machine has some.
    EXPECT_GT(lines[0].mid(TZaptoText::Text(Tx_MemUsed).size()).chopped(3).toLongLong(), 0);
    EXPECT_GT(lines[1].mid(TZaptoText::Text(Tx_MemTotal).size()).chopped(3).toLongLong(), 0);
}

TEST_F(FrmConsoleWindowTest, ZoomStepsDownFromFullSize)
{
    connectAndLoad();
    console->SetZoom(-2);
    EXPECT_DOUBLE_EQ(page()->zoomFactor(), 0.8);
    console->SetZoom(-5);
    EXPECT_DOUBLE_EQ(page()->zoomFactor(), 0.5);
    console->SetZoom(0);
    EXPECT_DOUBLE_EQ(page()->zoomFactor(), 1.0);
}

TEST_F(FrmConsoleWindowTest, PopUpTargetsOpenOutsideTheBrowser)
{
    connectAndLoad();
    std::vector<QUrl> opened;
    page()->OnOpenExternal = [&](const QUrl &url) { opened.push_back(url); };
    evalJs(page(), u"window.open('https://example.com/promo?x=1'); 0"_s);
    ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl(u"https://example.com/promo?x=1"_s)}));
    EXPECT_EQ(page()->url(), pageUrl());
}

// Only web addresses go to the desktop's handler; a file, another program's scheme or a script
// address goes nowhere (and the log says so).
TEST_F(FrmConsoleWindowTest, PopUpsOfOtherSchemesGoNowhere)
{
    connectAndLoad();
    std::vector<QUrl> opened;
    std::vector<QUrl> refused;
    page()->OnOpenExternal = [&](const QUrl &url) { opened.push_back(url); };
    console->Browser()->OnRefused = [&](const QUrl &url, const QString &) { refused.push_back(url); };
    evalJs(page(), u"window.open('file:///etc/passwd'); 0"_s);
    ASSERT_TRUE(waitFor([&] { return !refused.empty(); }));
    EXPECT_EQ(refused, std::vector<QUrl>{QUrl(u"file:///etc/passwd"_s)});
    // Schemes of other programs are not even handed to the desktop (the engine's own way out for
    // them is shut); a web address opened after them is the only one that goes out.
    for (const QString &target : {u"ssh://a@b/"_s, u"mailto:a@b.c"_s, u"data:text/html,<b>x</b>"_s})
        evalJs(page(), u"window.open('%1'); 0"_s.arg(target));
    evalJs(page(), u"window.open('http://example.com/a'); 0"_s);
    ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
    EXPECT_EQ(page()->settings()->unknownUrlSchemePolicy(), QWebEngineSettings::DisallowUnknownUrlSchemes);
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl(u"http://example.com/a"_s)}));
}

// The main frame stays on its page: neither the page's own code nor a link can take it elsewhere;
// reloading it, and frames inside it, go on as before.
TEST_F(FrmConsoleWindowTest, TheMainFrameStaysOnItsPage)
{
    connectAndLoad();
    std::vector<QUrl> refused;
    console->Browser()->OnRefused = [&](const QUrl &url, const QString &) { refused.push_back(url); };
    const std::vector<QString> elsewhere = {
        u"location.href = 'https://example.com/login'"_s,
        u"location.href = 'file:///etc/passwd'"_s,
        u"var a = document.createElement('a'); a.href = 'http://127.0.0.1:1/'; document.body.appendChild(a); a.click()"_s,
    };
    for (const QString &go : elsewhere) {
        const std::size_t before = refused.size();
        evalJs(page(), go + u"; 0"_s);
        ASSERT_TRUE(waitFor([&] { return refused.size() > before; })) << go.toStdString();
        EXPECT_EQ(page()->url(), pageUrl()) << go.toStdString();
    }
    EXPECT_TRUE(page()->AtHome(pageUrl()));
    EXPECT_FALSE(page()->AtHome(QUrl::fromLocalFile(u"/tmp/page.html"_s)));

    // A reload of the same page is its own page.
    evalJs(page(), u"window.FIXTURE.mark = 1; location.reload(); 0"_s);
    ASSERT_TRUE(waitFor([this] {
        return evalJs(page(), u"typeof window.FIXTURE === 'object' && window.FIXTURE.mark === undefined"_s)
            .toBool();
    }));
    EXPECT_EQ(page()->url(), pageUrl());
}

TEST_F(FrmConsoleWindowTest, LoginCodeModes)
{
    connectAndLoad();
    // Nowhere to show it and nobody to hand it to.
    EXPECT_EQ(errorText([&] { console->StartQrCode(Ft_None, false); }),
              TZaptoText::Text(Tx_OnGetQrCodeMissing));

    // In the page itself: the console window shows, the QR window stays hidden.
    console->StartQrCode(Ft_Http, true);
    EXPECT_EQ(owner->Count(Th_ConnectingFt_HTTP), 1);
    EXPECT_TRUE(console->isVisible());
    EXPECT_FALSE(console->FormQrCode()->isVisible());
    ASSERT_TRUE(waitFor([&] { return owner->Count(Th_GetQrCodeWEB) == 1; }));

    // Stopping the page keeps the browser open.
    console->StopWebBrowser();
    EXPECT_EQ(owner->Seen.back().Type, Th_Abort);
    EXPECT_TRUE(console->Conectado());
    EXPECT_NE(page(), nullptr);
}

TEST_F(FrmConsoleWindowTest, ErrorsOfTheOwnerStopNeitherTheLoginNorTheClose)
{
    connectAndLoad();
    owner->OnRecord = [](TTypeHeader, const QString &, TZaptoObject *) { throw EPakumoError(u"falhou"_s); };
    evalJs(page(), u"login()"_s);
    // The handler's errors are logged; the page readiness and the script loading go on.
    ASSERT_TRUE(waitFor([&] { return owner->Count(Th_Initialized) == 1; }));

    QMetaObject::invokeMethod(console.data(), &TFrmConsole::RequestCloseZapto, Qt::QueuedConnection);
    ASSERT_TRUE(waitFor([&] { return console.isNull(); }));
    EXPECT_EQ(owner->Sequence({Th_Disconnecting, Th_Disconnected, Th_Destroying, Th_Destroy}),
              (std::vector<TTypeHeader>{Th_Disconnecting, Th_Disconnected, Th_Destroying, Th_Destroy}));
}

TEST_F(FrmConsoleWindowTest, DisconnectClosesTheBrowserAndConnectOpensItAgain)
{
    connectAndLoad();
    console->DisConnect();
    EXPECT_FALSE(console->Conectado());
    ASSERT_TRUE(waitFor([&] { return owner->Count(Th_Disconnected) == 1; }));
    EXPECT_EQ(page(), nullptr);
    EXPECT_EQ(owner->Count(Th_Destroying), 0);
    EXPECT_EQ(errorText([&] { console->Send(u"x@c.us"_s, u"Oi"_s); }), TZaptoText::Text(Tx_NotConnected));

    console->Connect();
    ASSERT_TRUE(waitFor([&] { return page() && page()->url() == pageUrl(); }));
    EXPECT_EQ(owner->Count(Th_Connecting), 2);
}

} // namespace
