// Logging in to the stand-in page: the login code the driver captures, the title changes it
// counts, and the login kept across visits until the driver logs out.
#include "SimPageFixture.h"

#include "services/QrCodeTerminal.h"
#include "whatsapp/FrmConsoleJS.h"
#include "whatsapp/QrCodeRecords.h"

using namespace Qt::StringLiterals;

namespace {

// Taken from the driver's own script set, so the page runs the same text the driver sends.
const QString kCaptureForm = FrmConsoleJS::QRCodeForm_Start.toString();
const QString kLogout = FrmConsoleJS::Logout.toString();

} // namespace

using SimLoginTest = SimPageTest;

TEST_F(SimLoginTest, LoggedOutPageShowsALoginCodeTheDriverDecodes)
{
    ASSERT_TRUE(open());
    // Resets the remembered last code, which the first AImageDif check below depends on.
    ClearLastQrcodeCtr();

    run(kCaptureForm);
    const qsizetype first = waitAnswer(Th_GetQrCodeForm);
    // On failure, prints every console line the page wrote.
    ASSERT_GE(first, 0) << page->lines.join(u'\n').toStdString();
    TQrCodeClass code(page->lines.at(first), TClassPadrao::ConstructionOptions);

    ASSERT_NE(code.result(), nullptr);
    EXPECT_TRUE(code.Tags().contains(TQR_Data));
    EXPECT_TRUE(code.result()->AQrCodeSucess());
    EXPECT_TRUE(code.result()->AImageDif());
    EXPECT_EQ(code.result()->AQrCodeImage().size(), QSize(371, 371));
    EXPECT_GT(code.result()->AQrCode().size(), 3000);
    // A real code: its text is the payload the page drew, shaped like the real client's.
    const QString payload = run(u"SIM.qrPayload()"_s).toString();
    EXPECT_TRUE(payload.startsWith(u"2@"_s)) << payload.toStdString();
    // Three commas means the payload has exactly four comma-separated parts.
    EXPECT_EQ(payload.count(u','), 3) << payload.toStdString();
    // Decoding the captured image must give back exactly the text the page drew.
    EXPECT_EQ(TQrCodeTerminal::Ler(code.result()->AQrCodeImage()), payload);

    // The same code again is recognised as unchanged.
    run(kCaptureForm);
    // The search starts after the first answer, so that line is not found again.
    const qsizetype second = waitAnswer(Th_GetQrCodeForm, first + 1);
    ASSERT_GT(second, first);
    EXPECT_EQ(page->lines.at(second), page->lines.at(first));
    EXPECT_FALSE(
        TQrCodeClass(page->lines.at(second), TClassPadrao::ConstructionOptions).result()->AImageDif());
}

TEST_F(SimLoginTest, FourthTitleChangeComesOnlyAfterLoginAndTheCodeGoes)
{
    ASSERT_TRUE(open());
    ASSERT_FALSE(run(u"SIM.isLoggedIn()"_s).toBool());
    // Not logged in: fewer title changes than the driver takes for a logged-in page.
    EXPECT_LE(page->titles.size(), 3) << page->titles.join(u'|').toStdString();

    ASSERT_TRUE(run(u"SIM.login()"_s).toBool());

    EXPECT_TRUE(waitUntil([this] { return page->title() == u"WhatsApp"_s && page->titles.size() >= 4; }))
        << page->titles.join(u'|').toStdString();
    // After login, the page has no canvas left, so the login code is gone.
    EXPECT_EQ(run(u"document.getElementsByTagName('canvas').length"_s).toInt(), 0);
}

TEST_F(SimLoginTest, LoginIsKeptAcrossVisitsUntilTheDriverLogsOut)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(run(u"SIM.login()"_s).toBool());
    ASSERT_TRUE(waitUntil([this] { return page->title() == u"WhatsApp"_s && page->titles.size() >= 4; }));

    // Clearing makes the count of four apply to the second visit only; the profile, and the login
    // stored in it, stays for the whole test.
    page->titles.clear();
    ASSERT_TRUE(open());
    EXPECT_TRUE(run(u"SIM.isLoggedIn()"_s).toBool());
    EXPECT_TRUE(waitUntil([this] { return page->title() == u"WhatsApp"_s && page->titles.size() >= 4; }))
        << page->titles.join(u'|').toStdString();

    QEventLoop reloaded;
    // Connected before the logout runs, so a quick reload is not missed; the single-shot timer
    // ends the wait if no reload comes.
    QObject::connect(page.get(), &QWebEnginePage::loadFinished, &reloaded, &QEventLoop::quit);
    run(kLogout);
    QTimer::singleShot(kWaitMs, &reloaded, &QEventLoop::quit);
    reloaded.exec();

    EXPECT_FALSE(run(u"SIM.isLoggedIn()"_s).toBool());
    EXPECT_EQ(run(u"document.getElementsByTagName('canvas').length"_s).toInt(), 1);
}

TEST_F(SimLoginTest, AutomaticLoginForTheDemo)
{
    // With this query, the page logs itself in without SIM.login.
    ASSERT_TRUE(open(u"qr=0&autologin=0"_s));
    EXPECT_TRUE(waitUntil([this] { return run(u"SIM.isLoggedIn()"_s).toBool(); }));
}

TEST_F(SimLoginTest, WithoutDrawingTheTitleStillFollowsTheUnreadChats)
{
    // items is the number of chat rows the list must show; with render=off the list stays empty
    // while the title still counts the unread chat.
    const struct
    {
        QString query;
        int items;
    } cases[] = {{u"qr=0&autologin=0"_s, 1}, {u"qr=0&autologin=0&render=off"_s, 0}};
    for (const auto &c : cases) {
        ASSERT_TRUE(open(c.query));
        ASSERT_TRUE(waitUntil(
            [this] { return run(u"SIM.isLoggedIn() && document.title === 'WhatsApp'"_s).toBool(); }));
        run(u"SIM.receive({from: '5581998765432', pushname: 'Maria', body: 'oi'})"_s);
        // One unread chat puts "(1)" before the title.
        EXPECT_TRUE(waitUntil([this] { return page->title() == u"(1) WhatsApp"_s; }))
            << c.query.toStdString();
        EXPECT_TRUE(waitUntil([&] {
            return run(u"document.querySelectorAll('#chat-list .chat-item').length"_s).toInt() == c.items;
        })) << c.query.toStdString();
    }
}
