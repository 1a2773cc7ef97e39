/*
 * Follows the console from connecting to a logged-in page, using BridgeTestFixture's console, test
 * owner and fixture page. Connect loads the page address and reports Th_Connecting, and title
 * changes count up to the Th_Connected report. Login then loads the script, starts the page's
 * monitor and sends the own number and the contact list. Owner notifications are read back from
 * owner->Seen, and what the console asked of the page is read from the page's FIXTURE.calls.
 */
#include "BridgeTestFixture.h"

#include "services/PakumoError.h"
#include "whatsapp/ContactListRecords.h"

using namespace Qt::StringLiterals;

namespace {

using FrmConsoleLoginTest = BridgeTestFixture;

TEST_F(FrmConsoleLoginTest, ConnectOpensTheAddressAndReportsConnecting)
{
    connectAndLoad();
    EXPECT_TRUE(console->Conectado());
    EXPECT_EQ(page()->url(), pageUrl());
    ASSERT_FALSE(owner->Seen.empty());
    EXPECT_EQ(owner->Seen.front().Type, Th_Connecting);

    // Connecting again only makes sure monitoring runs: nothing is reported.
    const auto seen = owner->Seen.size();
    console->Connect();
    EXPECT_EQ(owner->Seen.size(), seen);
}

TEST_F(FrmConsoleLoginTest, FourthTitleChangeReportsConnectedOnce)
{
    owner->ActLikeFacade = false;
    connectAndLoad();
    // The page's own title counts already; take it one change at a time from there.
    ASSERT_LT(console->PaginaId(), 4);
    // One title change at a time, waiting for each to register, until the counter reaches 3.
    while (console->PaginaId() < 3) {
        const int before = console->PaginaId();
        evalJs(page(), u"changeTitle()"_s);
        ASSERT_TRUE(waitFor([&] { return console->PaginaId() > before; }));
    }
    EXPECT_EQ(owner->Count(Th_Connected), 0);

    evalJs(page(), u"changeTitle()"_s);
    // The fourth change reports Th_Connected once and moves the counter to 20. Each later change
    // adds one, so six more give 26, with no second report.
    ASSERT_TRUE(waitFor([&] { return owner->Count(Th_Connected) == 1; }));
    EXPECT_EQ(console->PaginaId(), 20);

    for (int i = 0; i < 6; ++i)
        evalJs(page(), u"changeTitle()"_s);
    ASSERT_TRUE(waitFor([&] { return console->PaginaId() == 26; }));
    EXPECT_EQ(owner->Count(Th_Connected), 1);
}

TEST_F(FrmConsoleLoginTest, LoginLoadsTheScriptStartsTheMonitorAndReleases)
{
    // The two seconds set here must come back as the argument of the page's startMonitor call.
    owner->MutableConfig()->SetSecondsMonitor(2);
    int afterScript = 0;
    owner->OnAfterZaptoJS = [&](QObject *sender) {
        EXPECT_EQ(sender, owner.get());
        ++afterScript;
    };
    std::vector<QStringList> contacts;
    owner->OnGetAllContactList = [&](const TRetornoAllContacts &all) {
        QStringList ids;
        for (const auto &contact : all.result())
            ids << contact->id();
        contacts.push_back(ids);
    };
    login();

    EXPECT_EQ(afterScript, 1);
    EXPECT_EQ(owner->Sequence({Th_Connecting, Th_Connected, Th_Initializing, Th_Initialized}),
              (std::vector<TTypeHeader>{Th_Connecting, Th_Connected, Th_Initializing, Th_Initialized}));
    // The monitor runs at the configured pace.
    EXPECT_EQ(pageJson(page(), u"FIXTURE.calls.filter(c => c[0] == 'startMonitor')"_s).toArray(),
              (QJsonArray{QJsonArray{u"startMonitor"_s, 2}}));
    // The own number arrives without its domain.
    ASSERT_TRUE(waitFor([&] { return owner->Count(Th_GetMyNumber) == 1; }));
    for (const TSeenNotification &seen : owner->Seen) {
        if (seen.Type == Th_GetMyNumber) {
            EXPECT_EQ(seen.Value, u"5511999990000"_s);
        }
    }

    // One contact request until the next GetAllContacts(true).
    console->GetAllContacts(false);
    // The second false call sends nothing. The true call resets this, so the false call after it
    // sends again, for two page calls and two deliveries in all.
    console->GetAllContacts(false);
    ASSERT_TRUE(waitFor([&] { return contacts.size() == 1; }));
    EXPECT_EQ(contacts.front(), (QStringList{u"5511987654321@c.us"_s, u"5511912345678@c.us"_s}));
    console->GetAllContacts(true);
    console->GetAllContacts(false);
    ASSERT_TRUE(waitFor([&] { return contacts.size() == 2; }));
    EXPECT_EQ(pageJson(page(), u"FIXTURE.calls.filter(c => c[0] == 'getAllContacts').length"_s).toInt(), 2);
}

TEST_F(FrmConsoleLoginTest, MonitoringAsksThePageWhetherItIsStillLoggedIn)
{
    login();
    // Every 10 s once the owner is initialised.
    ASSERT_TRUE(waitFor(
        [&] {
            return pageJson(page(), u"FIXTURE.calls.filter(c => c[0] == 'isLoggedIn').length"_s).toInt() > 0;
        },
        30000));
}

TEST_F(FrmConsoleLoginTest, OwnerWithoutReadyScriptIsRefused)
{
    // Without js.abr in the folder, a new owner's script is not ready, and SetOwnerForm must throw
    // the missing-engine text.
    QFile::remove(folder + u"js.abr"_s);
    TTestOwner unready;
    ASSERT_FALSE(unready.ZaptoJS()->Ready());
    console = new TFrmConsole;
    try {
        console->SetOwnerForm(&unready);
        FAIL() << "an owner without a script was accepted";
    } catch (const EPakumoError &error) {
        EXPECT_EQ(error.text(), TZaptoText::Text(Tx_GlobalEngineMissing));
    }
    console->SetOwnerForm(nullptr);
}

} // namespace
