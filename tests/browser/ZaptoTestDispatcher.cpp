// The component without a browser: its status model, the dispatcher's events, its guards and the
// commands that must do nothing while no console window exists.
#include "ZaptoTestFixture.h"

#include "services/PakumoError.h"
#include "whatsapp/ChatList.h"
#include "whatsapp/QrCodeRecords.h"
#include "whatsapp/ZaptoText.h"

#include <QScopeGuard>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// Runs call and returns the text of an EPakumoError it raises, or a null string when nothing is
// raised; other exceptions pass through to the test.
QString errorText(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EPakumoError &error) {
        return error.text();
    }
    return {};
}

} // namespace

using ZaptoTestDispatcher = ZaptoTestFixture;

TEST_F(ZaptoTestDispatcher, StateNoticesSetTheStatusAndFireOnGetStatusOnce)
{
    struct Case
    {
        TTypeHeader header;
        TStatusType status;
    };
    // Th_GetQrCodeForm and Th_ConnectingFt_Desktop both give Server_ConnectingReaderCode, and
    // Th_Abort returns to Server_Disconnected.
    const std::vector<Case> cases = {
        {Th_Connecting, Server_Connecting},
        {Th_GetQrCodeForm, Server_ConnectingReaderCode},
        {Th_ConnectingNoPhone, Server_ConnectingNoPhone},
        {Th_Abort, Server_Disconnected},
        {Th_ConnectingFt_Desktop, Server_ConnectingReaderCode},
        {Th_Initialized, Zapto_Initialized},
        {Th_Disconnecting, Server_Disconnecting},
        {Th_Destroying, Zapto_Destroying},
        {Th_Destroy, Zapto_Destroy},
    };
    // A fresh component starts disconnected.
    EXPECT_EQ(zapto->Status(), Server_Disconnected);
    for (const Case &c : cases) {
        // statuses is filled by the fixture's OnGetStatus handler; it is cleared per case to show
        // exactly one notice per header.
        statuses.clear();
        zapto->Int_OnNotificationCenter(c.header, QString(), nullptr);
        EXPECT_EQ(zapto->Status(), c.status) << TypeHeaderName(c.header).toStdString();
        EXPECT_EQ(statuses, std::vector<TStatusType>{c.status}) << TypeHeaderName(c.header).toStdString();
        EXPECT_EQ(zapto->StatusToStr(), StatusFixedText(c.status));
    }

    // Answers and states the component does not handle change nothing.
    statuses.clear();
    // The last case left Zapto_Destroy, and these headers keep it, which shows they change
    // nothing.
    for (TTypeHeader ignored :
         {Th_None, Th_ConnectingFt_HTTP, Th_GetQrCodeWEB, Th_GetReserv3, Th_NewSyncContact})
        zapto->Int_OnNotificationCenter(ignored, u"x"_s, nullptr);
    EXPECT_EQ(zapto->Status(), Zapto_Destroy);
    EXPECT_TRUE(statuses.empty());
}

TEST_F(ZaptoTestDispatcher, ConnectedAndDisconnectedFollowTheLoginRules)
{
    int disconnected = 0;
    std::vector<QString> qrCodes;
    zapto->OnDisconnected = [&](QObject *sender) {
        EXPECT_EQ(sender, zapto.get());
        ++disconnected;
    };
    zapto->OnGetQrCode = [&](QObject *sender, const TResultQRCodeClass &code) {
        EXPECT_EQ(sender, zapto.get());
        qrCodes.push_back(code.AQrCode());
    };

    // First connect from disconnected: Server_Connected, one OnConnected on the fixture's counter,
    // one status notice, and OnGetQrCode with an empty code.
    zapto->Int_OnNotificationCenter(Th_Connected, QString(), nullptr);
    EXPECT_EQ(zapto->Status(), Server_Connected);
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(statuses, std::vector<TStatusType>{Server_Connected});
    // The login code is cleared after a connect.
    EXPECT_EQ(qrCodes, std::vector<QString>{QString()});

    // Already connected: no event at all from the login itself.
    zapto->Int_OnNotificationCenter(Th_Connected, QString(), nullptr);
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(statuses.size(), 1u);

    // Th_Initialized marks the component authenticated. The next Th_Connected clears that and
    // counts as a new connect, unlike the repeat while only connected.
    zapto->Int_OnNotificationCenter(Th_Initialized, QString(), nullptr);
    EXPECT_TRUE(zapto->Authenticated());
    // A connect notice after the start-up sets Server_Connected again and connects again.
    zapto->Int_OnNotificationCenter(Th_Connected, QString(), nullptr);
    EXPECT_EQ(zapto->Status(), Server_Connected);
    EXPECT_FALSE(zapto->Authenticated());
    EXPECT_EQ(connected, 2);

    statuses.clear();
    // A disconnect while connected fires OnDisconnected once and reports the new status.
    zapto->Int_OnNotificationCenter(Th_Disconnected, QString(), nullptr);
    EXPECT_EQ(zapto->Status(), Server_Disconnected);
    EXPECT_EQ(disconnected, 1);
    EXPECT_EQ(statuses, std::vector<TStatusType>{Server_Disconnected});

    // Not connected: only the status notice.
    zapto->Int_OnNotificationCenter(Th_Connecting, QString(), nullptr);
    statuses.clear();
    // From Server_Connecting, a disconnect notice neither changes the status nor fires
    // OnDisconnected, but OnGetStatus still reports the current status.
    zapto->Int_OnNotificationCenter(Th_Disconnected, QString(), nullptr);
    EXPECT_EQ(zapto->Status(), Server_Connecting);
    EXPECT_EQ(disconnected, 1);
    EXPECT_EQ(statuses, std::vector<TStatusType>{Server_Connecting});
}

TEST_F(ZaptoTestDispatcher, BatteryReports)
{
    struct Case
    {
        QString value;
        bool lowAssigned;
        int level;
        int low;
        int normal;
    };
    // A level of 30 or below counts as low (30 and 5 are low, 80 is not), matching the default
    // LowBatteryIs of 30. Non-numeric and null values read as -1 and count as low.
    // OnGetBatteryLevel fires only for a level that is not low, and a low level with no
    // OnLowBattery fires neither event.
    const std::vector<Case> cases = {
        {u"80"_s, true, 80, 0, 1},   {u"30"_s, true, 30, 1, 0},   {u"5"_s, true, 5, 1, 0},
        {u"abc"_s, true, -1, 1, 0},  {u"abc"_s, false, -1, 0, 0}, {u"12"_s, false, 12, 0, 0},
        {QString(), true, -1, 1, 0},
    };
    EXPECT_EQ(zapto->BatteryLevel(), -1);
    for (const Case &c : cases) {
        int low = 0;
        int normal = 0;
        // Reassigned each case so the lambdas capture this iteration's counters.
        zapto->OnGetBatteryLevel = [&](QObject *) { ++normal; };
        // A null OnLowBattery stands for no handler assigned.
        if (c.lowAssigned)
            zapto->OnLowBattery = [&](QObject *) { ++low; };
        else
            zapto->OnLowBattery = nullptr;
        zapto->Int_OnNotificationCenter(Th_GetBatteryLevel, c.value, nullptr);
        EXPECT_EQ(zapto->BatteryLevel(), c.level) << c.value.toStdString();
        EXPECT_EQ(low, c.low) << c.value.toStdString() << " assigned " << c.lowAssigned;
        EXPECT_EQ(normal, c.normal) << c.value.toStdString() << " assigned " << c.lowAssigned;
    }
}

// The chat lists reach their events from the console's routing (FrmConsoleRoutingTest), typed:
// the dispatcher neither sees them nor turns their answer's name into anything.
TEST_F(ZaptoTestDispatcher, ChatListsDoNotPassTheDispatcher)
{
    int heard = 0;
    zapto->OnGetUnReadMessages = [&](const TChatListPtr &) { ++heard; };
    zapto->OnGetChatList = [&](const TChatList &) { ++heard; };
    // Read first, to show these headers leave the status unchanged.
    const TStatusType before = zapto->Status();
    for (TTypeHeader header : {Th_GetUnreadMessages, Th_GetAllChats})
        EXPECT_EQ(errorText([&] { zapto->Int_OnNotificationCenter(header, QString(), nullptr); }), QString());
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(zapto->Status(), before);
}

TEST_F(ZaptoTestDispatcher, OwnNumberIsKeptForDisplay)
{
    int told = 0;
    zapto->OnGetMyNumber = [&](QObject *sender) {
        EXPECT_EQ(sender, zapto.get());
        ++told;
    };
    // The raw number is shown as country code, area code in brackets, then the rest split 1.4-4:
    // 55, 11, 987654321 become +55 (11) 9.8765-4321.
    zapto->Int_OnNotificationCenter(Th_GetMyNumber, u"5511987654321"_s, nullptr);
    EXPECT_EQ(zapto->MyNumber(), u"+55 (11) 9.8765-4321"_s);
    EXPECT_EQ(told, 1);
}

TEST_F(ZaptoTestDispatcher, AuthAndTheQrCodeTypeAfterTheStartUp)
{
    // Before initialization Auth(false) answers false, and Auth(true) raises the disconnected
    // status text instead.
    EXPECT_FALSE(zapto->Auth(false));
    EXPECT_EQ(errorText([&] { zapto->Auth(true); }), u"Não Conectado ao Servidor de serviço e TZapto"_s);

    // Before the start-up: a new type clears the code and leaves the status disconnected, quietly.
    int qrCleared = 0;
    zapto->OnGetQrCode = [&](QObject *, const TResultQRCodeClass &code) {
        EXPECT_TRUE(code.AQrCode().isEmpty());
        ++qrCleared;
    };
    // Moves to Server_Connecting first, so the drop back to Server_Disconnected that the type
    // change causes is visible.
    zapto->Int_OnNotificationCenter(Th_Connecting, QString(), nullptr);
    statuses.clear();
    zapto->SetFormQrCodeType(Ft_Desktop);
    EXPECT_EQ(zapto->FormQrCodeType(), Ft_Desktop);
    EXPECT_EQ(zapto->Status(), Server_Disconnected);
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(qrCleared, 1);

    zapto->Int_OnNotificationCenter(Th_Initialized, QString(), nullptr);
    // After Th_Initialized, Auth(true) returns true without raising.
    EXPECT_TRUE(zapto->Auth(true));
    // The same type again is no change; another one is refused.
    zapto->SetFormQrCodeType(Ft_Desktop);
    // Once initialized, only the current type may be set again; any other raises and leaves the
    // type, the status and the QR handler untouched.
    EXPECT_EQ(errorText([&] { zapto->SetFormQrCodeType(Ft_Http); }),
              u"Não é possível realizar essa operação após a inicialização do componente"_s);
    EXPECT_EQ(zapto->FormQrCodeType(), Ft_Desktop);
    EXPECT_EQ(zapto->Status(), Zapto_Initialized);
    EXPECT_EQ(qrCleared, 1);
}

TEST_F(ZaptoTestDispatcher, CommandsDoNothingWithoutAConsoleWindow)
{
    // Arguments every check would reject, and a number the normaliser would refuse: the preamble
    // comes first, so nothing is raised, fired or started.
    const QString tooShort = u"987654321"_s;
    // Pairs of name and call; the name labels failures in the loop.
    const std::vector<std::pair<const char *, std::function<void()>>> commands = {
        {"Send", [&] { zapto->Send(tooShort, u"   "_s, QString()); }},
        {"SendFile", [&] { zapto->SendFile(tooShort, u"/nao/existe.pdf"_s, QString()); }},
        {"SendBase64", [&] { zapto->SendBase64(QString(), tooShort, u"a.pdf"_s, QString()); }},
        {"SendLinkPreview", [&] { zapto->SendLinkPreview(tooShort, QString(), QString()); }},
        {"SendLocation", [&] { zapto->SendLocation(tooShort, QString(), QString(), QString()); }},
        {"SendContact", [&] { zapto->SendContact(tooShort, QString(), QString()); }},
        {"createGroup", [&] { zapto->createGroup(QString(), tooShort); }},
        {"CheckDelivered", [&] { zapto->CheckDelivered(); }},
        {"GetUnReadMessages", [&] { zapto->GetUnReadMessages(); }},
        {"CheckIsValidNumber", [&] { zapto->CheckIsValidNumber(tooShort); }},
        {"GroupAddParticipant", [&] { zapto->GroupAddParticipant(u"g"_s, tooShort); }},
        {"GroupDelete", [&] { zapto->GroupDelete(QString()); }},
        {"listGroupContacts", [&] { zapto->listGroupContacts(QString()); }},
        {"Logtout", [&] { zapto->Logtout(); }},
        {"ReadMessages", [&] { zapto->ReadMessages(u"5511987654321@c.us"_s); }},
        {"GetStatusContact", [&] { zapto->GetStatusContact(tooShort); }},
        {"CleanALLChat", [&] { zapto->CleanALLChat(tooShort); }},
        {"GetGroupInviteLink", [&] { zapto->GetGroupInviteLink(QString()); }},
        {"SetProfileName", [&] { zapto->SetProfileName(u"Zelmi"_s); }},
        {"GetMe", [&] { zapto->GetMe(); }},
        {"GetAllContacts", [&] { zapto->GetAllContacts(); }},
        {"GetAllChats", [&] { zapto->GetAllChats(); }},
        {"GetBatteryStatus", [&] { zapto->GetBatteryStatus(); }},
        {"CheckIsConnected", [&] { zapto->CheckIsConnected(); }},
        {"getProfilePicThumb", [&] { zapto->getProfilePicThumb(u"http://127.0.0.1:9/p.png"_s); }},
    };
    // RunningCommands stays 0 after each command, so none was started.
    for (const auto &[name, command] : commands) {
        EXPECT_NO_THROW(command()) << name;
        EXPECT_EQ(zapto->RunningCommands(), 0) << name;
    }
    // errors is the fixture's error record; empty means no command fired an error event.
    EXPECT_TRUE(errors.empty());
    // Lookups by index return null while no lists are loaded.
    EXPECT_EQ(zapto->GetChat(0), nullptr);
    EXPECT_EQ(zapto->GetContact(0), nullptr);
    // Showing the login form is the one call that raises without a console window, and the flag
    // stays false.
    EXPECT_THROW(zapto->SetFormQrCodeShowing(true), EPakumoError);
    EXPECT_FALSE(zapto->FormQrCodeShowing());
}

TEST_F(ZaptoTestDispatcher, NoNewLoginWhileThePreviousSessionCloses)
{
    // Both closing notices block a new login: FormQrCodeStart shows an error box and creates no
    // console window.
    for (TTypeHeader closing : {Th_Destroying, Th_Disconnecting}) {
        zapto->Int_OnNotificationCenter(closing, QString(), nullptr);
        zapto->FormQrCodeStart(true);
        EXPECT_EQ(zapto->Console(), nullptr);
        EXPECT_EQ(FrmConsole(), nullptr);
    }
    const QString text = u"A sessão anterior ainda está sendo finalizada, tente novamente mais tarde"_s;
    // One error box per attempt, with the same text.
    EXPECT_EQ(boxes.Texts(), (QStringList{text, text}));
    ASSERT_EQ(boxes.Requests().size(), 2u);
    EXPECT_EQ(boxes.Requests().front().Type, TMsgDlgType::mtError);

    // Meanwhile a close already under way refuses another one.
    EXPECT_EQ(errorText([&] { zapto->Disconnect(); }), u"Aguarde... Finalizando aplicação"_s);
}

TEST_F(ZaptoTestDispatcher, ShutDownAskedFirstAndDeclined)
{
    // A shown parent window: a confirmed ShutDown hides it, and any other outcome leaves it
    // visible.
    QWidget mainWindow;
    mainWindow.show();
    zapto->setParent(&mainWindow);
    // Detaches the component before mainWindow is destroyed at scope end; otherwise the window, as
    // its Qt parent, would delete the component the fixture owns.
    const auto release = qScopeGuard([&] { zapto->setParent(nullptr); });

    // The recorder answers No to the yes/no question, so ShutDown throws EPakumoAbort and nothing
    // closes.
    boxes.SetAnswer(TModalResult::mrNo);
    EXPECT_THROW(zapto->ShutDown(true), EPakumoAbort);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(zapto->Status(), Server_Disconnected);
    EXPECT_EQ(boxes.Texts(), QStringList{u"Deseja Finalizar a aplicação?"_s});
    EXPECT_EQ(boxes.Requests().front().Buttons, TMsgDlgButtons::mbYesNo);

    boxes.SetAnswer(TModalResult::mrYes);
    EXPECT_NO_THROW(zapto->ShutDown(true));
    EXPECT_FALSE(mainWindow.isVisible());
}

TEST_F(ZaptoTestDispatcher, ShutDownRefusedWhileAnotherCloseRunsLeavesTheMainWindowShown)
{
    QWidget mainWindow;
    mainWindow.show();
    zapto->setParent(&mainWindow);
    const auto release = qScopeGuard([&] { zapto->setParent(nullptr); });

    // Th_Disconnecting marks a close under way, so ShutDown(false) raises the wait text and leaves
    // the window shown.
    zapto->Int_OnNotificationCenter(Th_Disconnecting, QString(), nullptr);
    EXPECT_EQ(errorText([&] { zapto->ShutDown(false); }), u"Aguarde... Finalizando aplicação"_s);
    EXPECT_TRUE(mainWindow.isVisible());
}

using ZaptoTestConstruction = ZaptoEngineFixture;

TEST_F(ZaptoTestConstruction, NeedsTheStartedEngineConfiguration)
{
    // The error text starts with CR LF, followed by the translated message.
    const QString expected = u"\r\n"_s + TZaptoText::Text(Tx_EngineNotInitialized);
    EXPECT_EQ(errorText([] { TZapto zapto; }), expected);
    // A configuration that is created but not started is refused just as a missing one is.
    newEngine();
    EXPECT_EQ(errorText([] { TZapto zapto; }), expected);
}

TEST_F(ZaptoTestConstruction, DefaultsAfterConstruction)
{
    // No script to download: a refused address.
    newEngine().SetJSUrl(u"http://127.0.0.1:9/js.abr"_s);
    // Starting succeeds; the http: address is refused, so construction downloads nothing.
    ASSERT_TRUE(cef->StartMainProcess());
    const TZapto zapto;
    EXPECT_EQ(zapto.Version(), u"3.2.0.0"_s);
    EXPECT_EQ(zapto.Status(), Server_Disconnected);
    EXPECT_EQ(zapto.FormQrCodeType(), Ft_Http);
    EXPECT_EQ(zapto.LanguageZapto(), TL_Portugues_BR);
    // -1 means no battery report yet.
    EXPECT_EQ(zapto.BatteryLevel(), -1);
    EXPECT_EQ(zapto.Config()->AutoDelay(), 1000);
    EXPECT_EQ(zapto.Config()->SecondsMonitor(), 3);
    // Matches the battery cases, where a level of 30 counted as low.
    EXPECT_EQ(zapto.Config()->LowBatteryIs(), 30);
    EXPECT_EQ(zapto.Config()->ControlSendTimeSec(), 8);
    EXPECT_TRUE(zapto.Config()->ControlSend());
    EXPECT_EQ(zapto.StatusToStr(), u"Não Conectado ao Servidor de serviço e TZapto"_s);
}
