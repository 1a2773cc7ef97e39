// The page that heals: a stopped monitor, a script gone from the page, a killed renderer and a
// renderer over its memory limit each reload the stand-in page, the kept login comes back without
// a login code, the script runs again and the next customer message arrives and is answered.
#include "ZaptoTestFixture.h"

#include "whatsapp/ChatList.h"
#include "browser/PageWatchdog.h"

#include <QStringList>

#include <signal.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kCustomer = u"5511987654321@c.us"_s;

} // namespace

class ZaptoTestHealing : public ZaptoTestFixture
{
protected:
    void SetUp() override
    {
        ZaptoTestFixture::SetUp();
        // Short rounds keep the test quick: the monitor goes silent after three of them.
        zapto->Config()->SetSecondsMonitor(1);
        zapto->OnPageReload = [this](QObject *sender, const QString &cause) {
            EXPECT_EQ(sender, zapto.get());
            causes << cause;
        };
        zapto->OnAfterInitialize = [this](QObject *) { ++initialized; };
        zapto->OnAfterZaptoJS = [this](QObject *) { ++scriptLoads; };
        zapto->OnGetQrCode = [this](QObject *, const TResultQRCodeClass &) { ++qrCodes; };
        zapto->OnGetUnReadMessages = [this](const TChatListPtr &chats) {
            for (const auto &chat : chats->result())
                unreadChats << chat->id();
        };
    }

    void TearDown() override
    {
        if (zapto)
            zapto->OnPageReload = nullptr;
        ZaptoTestFixture::TearDown();
    }

    // Waits for the reload that began with causes[PIndex] to end with the script running again.
    void expectRecovered(qsizetype PIndex)
    {
        ASSERT_TRUE(waitUntil([&] { return causes.size() > PIndex; })) << "no reload";
        ASSERT_TRUE(waitUntil([&] { return initialized >= 2 + PIndex && zapto->Authenticated(); }))
            << "status " << zapto->Status();
        EXPECT_EQ(scriptLoads, 2 + PIndex);
        EXPECT_EQ(zapto->Console()->Recovering(), false);
        EXPECT_TRUE(zapto->Console()->Watchdog()->Armed());
        // The login was kept: no new login, no login code.
        EXPECT_EQ(connected, 1);
        EXPECT_TRUE(runInPage(u"SIM.isLoggedIn()"_s).toBool());
        EXPECT_EQ(runInPage(u"document.getElementsByTagName('canvas').length"_s).toInt(), 0);
        const auto reloading = std::find(statuses.begin(), statuses.end(), Zapto_Initializing);
        ASSERT_NE(reloading, statuses.end());
        EXPECT_NE(std::find(reloading, statuses.end(), Zapto_Initialized), statuses.end());
    }

    // A customer writes: the chat list arrives and the robot's answer reaches the customer.
    void expectAnswered(const QString &PAnswer)
    {
        unreadChats.clear();
        runInPage(u"SIM.receive({from: '5511987654321', pushname: 'Ana', body: 'Oi de novo'})"_s);
        ASSERT_TRUE(waitUntil([&] { return unreadChats.contains(kCustomer); }));
        zapto->Send(kCustomer, PAnswer, QString());
        EXPECT_TRUE(waitUntil([&] { return sentTexts().contains(PAnswer); })) << PAnswer.toStdString();
    }

    QStringList sentTexts()
    {
        QStringList texts;
        for (const auto &value : simList(u"SIM.sent()"_s))
            texts << value.toObject().value(u"text"_s).toString();
        return texts;
    }

    QStringList causes;
    QStringList unreadChats;
    int initialized = 0;
    int scriptLoads = 0;
    int qrCodes = 0;
};

TEST_F(ZaptoTestHealing, ABrokenPageIsReloadedWithItsLoginAndAnswersAgain)
{
    struct Case
    {
        const char *name;
        std::function<void()> breakPage;
        QString cause; // a piece of the logged cause
    };
    const std::vector<Case> cases = {
        {"monitor stopped", [this] { runInPage(u"stopMonitor()"_s); }, u"monitor"_s},
        {"script gone", [this] { runInPage(u"delete window.WAPI; true"_s); }, u"window.WAPI"_s},
        {"renderer killed",
         [this] {
             const qint64 pid = zapto->Console()->Browser()->Page()->renderProcessPid();
             ASSERT_GT(pid, 0);
             ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
         },
         u"processo do navegador"_s},
    };

    login();
    const int codesAtLogin = qrCodes;
    for (qsizetype i = 0; i < qsizetype(cases.size()); ++i) {
        const Case &c = cases[std::size_t(i)];
        SCOPED_TRACE(c.name);
        c.breakPage();
        ASSERT_TRUE(waitUntil([&] { return causes.size() > i; })) << "no reload";
        EXPECT_EQ(causes.size(), i + 1);
        EXPECT_TRUE(causes.last().contains(c.cause)) << causes.last().toStdString();
        // An answer given while the page reloads waits for the script and then goes out.
        const QString held = u"Resposta durante a recarga %1"_s.arg(i);
        if (zapto->Console()->Recovering())
            zapto->Send(kCustomer, held, QString());
        else
            ADD_FAILURE() << "the reload ended before the answer was given";
        expectRecovered(i);
        EXPECT_TRUE(waitUntil([&] { return sentTexts().contains(held); }));
        expectAnswered(u"Resposta depois da recarga %1"_s.arg(i));
        EXPECT_EQ(causes.size(), i + 1) << causes.join(u" | "_s).toStdString();
    }
    EXPECT_EQ(qrCodes, codesAtLogin);
}

TEST_F(ZaptoTestHealing, AMemoryReloadWaitsForTheApplicationOrTheGraceTime)
{
    // Every renderer is above 1 MB: the limit is passed from the first round on.
    zapto->Config()->SetMemoryLimitMB(1);
    zapto->Config()->SetMemoryGraceSec(3600);
    bool mayReload = false;
    int asked = 0;
    zapto->MayReloadNow = [&] {
        ++asked;
        return mayReload;
    };
    login();

    // Asked round after round, refused: no reload, and the monitor's rounds keep it alive.
    ASSERT_TRUE(waitUntil([&] { return asked >= 4; }));
    EXPECT_TRUE(causes.isEmpty()) << causes.join(u" | "_s).toStdString();
    EXPECT_EQ(zapto->Status(), Zapto_Initialized);

    mayReload = true;
    ASSERT_TRUE(waitUntil([&] { return !causes.isEmpty(); }));
    EXPECT_TRUE(causes.first().contains(u"memória"_s)) << causes.first().toStdString();
    EXPECT_FALSE(causes.first().contains(u"carência"_s));
    // Refused from now on, but the grace time ends the wait.
    mayReload = false;
    zapto->Config()->SetMemoryGraceSec(2);
    expectRecovered(0);

    ASSERT_TRUE(waitUntil([&] { return causes.size() >= 2; }));
    EXPECT_TRUE(causes.at(1).contains(u"carência"_s)) << causes.at(1).toStdString();
    zapto->Config()->SetMemoryLimitMB(0);
    expectRecovered(1);
    expectAnswered(u"Resposta depois da recarga por memória"_s);
    EXPECT_EQ(causes.size(), 2);
}

TEST_F(ZaptoTestHealing, ALoginLostWithThePageBringsTheLoginCodeBack)
{
    zapto->Config()->SetReloadTimeoutSec(3);
    login();
    const int codesAtLogin = qrCodes;

    // The phone's session is gone with the page: the reload shows the login code.
    runInPage(u"localStorage.clear(); stopMonitor(); true"_s);
    ASSERT_TRUE(waitUntil([&] { return !causes.isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return zapto->Status() == Server_Connecting; }))
        << "status " << zapto->Status();
    EXPECT_FALSE(zapto->Console()->Recovering());
    EXPECT_TRUE(waitUntil([&] { return qrCodes > codesAtLogin; }));
    EXPECT_EQ(initialized, 1);

    // Scanned again, the robot works as after the first login.
    ASSERT_TRUE(waitUntil([this] { return pageReady(); }));
    ASSERT_TRUE(runInPage(u"SIM.login()"_s).toBool());
    ASSERT_TRUE(waitUntil([&] { return zapto->Authenticated() && initialized == 2; }))
        << "status " << zapto->Status();
    EXPECT_EQ(connected, 2);
    EXPECT_EQ(scriptLoads, 2);
    expectAnswered(u"Resposta depois do novo login"_s);
    EXPECT_EQ(causes.size(), 1) << causes.join(u" | "_s).toStdString();
}
