#pragma once

#include "browser/ConsoleLineQueue.h"
#include "browser/PageVoice.h"
#include "whatsapp/FrmConsoleJS.h"
#include "whatsapp/ZaptoTypes.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QTimer;
class TBrowserNetwork;
class TChatList;
class TConsoleBrowser;
class TFrmConsoleOwner;
class TPageWatchdog;
class TFrmQRCode;
class TQrCodeClass;
class TResponseConsoleMessage;

// The public address of WhatsApp Web, the browser's default address.
inline constexpr QStringView ZaptoWhatsAppWebUrl = u"https://web.whatsapp.com/";

// The console window: hosts WhatsApp Web in the embedded browser and is the only path between the
// driver component (its owner, TFrmConsoleOwner) and that page. There is one per process
// (FrmConsole()).
//
// Downwards, every command becomes a short page script from a fixed template (FrmConsoleJS.h),
// run in the page at once ("direct") or from the event loop after the call returns ("queued").
// Commands raise EPakumoError with the Tx_NotConnected text while no browser is connected; while
// the engine configuration carries its error flag they do nothing.
//
// Upwards, only lines the automation script wrote count (TPageVoice: they carry the key of its
// injection; every other console line is dropped and counted). Each such line that is JSON becomes
// an envelope and is routed by its type through one table (FrmConsoleRouting.cpp): an answer with a
// record reaches the owner's typed event for it (TFrmConsoleOwner; the record is owned by the
// console and valid only during the call; the last full chat list stays in ChatList()); values and
// the window's own state changes reach the owner through OnNotificationCenter. Lines are routed one at a
// time: a line arriving while another is being routed waits its turn. Errors met while routing are logged and
// go no further.
//
// Life cycle as the owner drives it:
//   auto *console = new TFrmConsole;          // no parent; frees itself when closed
//   console->SetOwnerForm(zapto);             // raises unless the script is Ready
//   console->OnNotificationCenter = ...;      // Th_Connecting ... Th_Destroy, and the values
//   console->OnErrorInternal = ...;
//   console->SetMonitorLowBattry(...);
//   console->Connect();                       // opens WhatsApp Web (Th_Connecting)
//   console->StartQrCode(Ft_Http, true);      // the login code (Th_ConnectingFt_HTTP)
//   // 4th title change of the page: Th_Connected. Once the owner's Status is Server_Connected the
//   // script is loaded (OnAfterZaptoJS), the page monitor started, Th_Initializing sent; the owner
//   // answers with GetMyNumber and GetAllContacts(true), which sends Th_Initialized.
//   // Once initialized, a watchdog (TPageWatchdog) reloads the page when it stops working: the
//   // owner hears PageReloading(cause), the login kept by the profile comes back without a code,
//   // the script is loaded again, Th_Initializing and Th_Initialized follow as at the login.
//   // Commands given meanwhile wait and run once the script is back. A login that does not come
//   // back in time counts as lost: Th_Connecting and the login code, as at the first login.
//   QMetaObject::invokeMethod(console, &TFrmConsole::RequestCloseZapto, Qt::QueuedConnection);
//   // closing: Th_Disconnecting, Th_Disconnected, Th_Destroying, then Th_Destroy as it goes.
class TFrmConsole final : public QWidget
{
    Q_OBJECT

public:
    explicit TFrmConsole(QWidget *parent = nullptr);
    ~TFrmConsole() override;
    TFrmConsole(const TFrmConsole &) = delete;
    TFrmConsole &operator=(const TFrmConsole &) = delete;

    // --- Properties
    bool Conectado() const { return FConectado; }
    TFrmConsoleOwner *OwnerForm() const;
    // Raises EPakumoError (Tx_GlobalEngineMissing) for an owner without a Ready script or when no
    // engine configuration exists.
    void SetOwnerForm(TFrmConsoleOwner *Value);
    bool MonitorLowBattry() const { return FMonitorLowBattry; }
    void SetMonitorLowBattry(bool Value) { FMonitorLowBattry = Value; }
    // The last full chat list (GetAllChats), or null.
    const TChatList *ChatList() const;
    TFrmQRCode *FormQrCode() const { return FrmQRCode; }
    // The WhatsApp Web address the browser opens (set before Connect).
    QUrl WhatsAppUrl() const;
    void SetWhatsAppUrl(const QUrl &Value);
    // The last notification type sent through SendNotificationCenterDirect.
    TTypeHeader HeaderAtual() const { return FHeaderAtual; }
    TConsoleBrowser *Browser() const { return Chromium1; }
    TBrowserNetwork *Network() const { return FNetwork; }
    // Page-title changes seen since the last connect (20 once the page counts as ready).
    int PaginaId() const { return LPaginaId; }
    // Console lines waiting for the one being routed.
    qsizetype PendingConsoleLines() const { return FConsoleLines.Pending(); }
    // The watchdog of the logged-in page.
    TPageWatchdog *Watchdog() const { return FWatchdog; }
    // The page is being reloaded and the script is not back yet.
    bool Recovering() const { return FRecovering; }
    // The key the script's lines carry, and the count of lines dropped without it.
    const TPageVoice &Voice() const { return FVoice; }

    // --- Events
    // Every state change and value for the owner (records go to the owner's typed events).
    TNotificationCenter OnNotificationCenter;
    // An answer of a type this console does not know.
    TOnErroInternal OnErrorInternal;

    // --- Life cycle
    // Creates the browser, which opens WhatsApp Web. Already connected: only monitoring is
    // enabled again. Raises EPakumoError (Tx_ErrorCreatingBrowser) when no browser comes up.
    void Connect();
    // Stops the timers and the page monitor and closes the browser; Th_Disconnected follows once
    // it is gone (Th_Destroying as well when the window is closing).
    void DisConnect();
    // Stops loading and monitoring without closing the browser; sends Th_Abort.
    void StopWebBrowser();
    // Reloads the page ignoring the cache (when connected).
    void ReloaderWeb();
    // Reloads the logged-in page and loads the script again (see the life cycle above); PCause is
    // logged and handed to the owner. Nothing while not connected or closing.
    void RecoverPage(const QString &PCause);
    // Drops the WhatsApp Web login of the page.
    void Logout();
    // 0 or a negative number of zoom steps below 100 %.
    void SetZoom(int Pvalue);
    // Shows the login code: in the page itself (Ft_Http; the window is shown when PViewForm), in
    // the QR window (Ft_Desktop), or only to the owner's OnGetQrCode (Ft_None).
    void StartQrCode(TFormQrCodeType PQrCodeType, bool PViewForm);
    void StopQrCode(TFormQrCodeType PQrCodeType);
    // Starts and stops the page's own unread-message monitor.
    void StartMonitor(int Seconds);
    void StopMonitor();
    // Ends the start-up requests: sends Th_Initialized.
    void ReleaseConnection();
    // The network (proxy) settings window over this browser; see TFrmConfigNetWork.
    bool ConfigureNetWork();
    void SendNotificationCenterDirect(TTypeHeader PValor);
    // The close sequence; post it (queued), it waits with events flowing until the browser is gone
    // and then closes and frees the window.
    Q_SLOT void RequestCloseZapto();
    // The browser is gone: sends Th_Disconnected, and Th_Destroying while the window is closing.
    Q_SLOT void BrowserDestroyMsg();

    // --- Page scripts
    // Runs PScript in the page: at once (PDirect) or from the event loop. Purl and pStartline
    // name the script's origin for CEF; Qt WebEngine takes neither.
    void ExecuteJS(const QString &PScript, bool PDirect, const QString &Purl = QStringLiteral("about:blank"),
                   int pStartline = 0);
    // Runs PScript at once, without the connection tests (the script itself and startMonitor).
    void ExecuteJSDir(const QString &PScript, const QString &Purl = QStringLiteral("about:blank"),
                      int pStartline = 0);

    // --- Commands (answer types in brackets; direct unless marked queued)
    // true: only ReleaseConnection. false: one request until the next GetAllContacts(true)
    // (queued, Th_GetAllContacts to the owner's OnGetAllContactList).
    void GetAllContacts(bool PIgnorarLeitura1);
    void GetAllGroups(bool PIgnorarLeitura1);                       // queued [Th_getAllGroups]
    void GetAllChats();                                             // queued, one at a time [Th_GetAllChats]
    void GetUnreadMessages();                                       // queued [Th_GetUnreadMessages]
    void GetBatteryLevel();                                         // queued [Th_GetBatteryLevel]
    void GetMyNumber();                                             // queued [Th_GetMyNumber]
    void GetProfilePicThumbURL(const QString &AProfilePicThumbURL); // queued [Th_GetProfilePicThumb]
    void CheckIsValidNumber(const QString &vNumber);                // queued [Th_GetCheckIsValidNumber]
    void NewCheckIsValidNumber(const QString &vNumber);             // queued [Th_NewCheckIsValidNumber]
    void CheckIsConnected();                                        // queued [Th_GetCheckIsConnected]
    void CheckDelivered();                                          // queued
    void ISLoggedin();                                              // queued
    void ReadMessages(const QString &vID);                          // queued
    void DeleteMessages(const QString &vID);                        // queued
    void ReadMessagesAndDelete(const QString &vID);
    // vText may carry line breaks as CR LF or as the two characters backslash-n.
    void Send(const QString &vNum, const QString &vText);
    // vBase64: a data address ("data:" type ";base64," content); its line breaks are dropped.
    void SendBase64(const QString &vBase64, const QString &vNum, const QString &vFileName,
                    const QString &vText);
    void SendContact(const QString &vNumDest, const QString &vNum, const QString &vNameContact);
    void SendLinkPreview(const QString &vNum, const QString &vLinkPreview, const QString &vText);
    void SendLocation(const QString &vNum, const QString &vLat, const QString &vLng, const QString &vText);
    void CreateGroup(const QString &vGroupName,
                     const QString &PParticipantNumber); // [Th_getAllGroups 3 s later]
    void GroupAddParticipant(const QString &vIDGroup, const QString &vNumber);
    void GroupRemoveParticipant(const QString &vIDGroup, const QString &vNumber);
    void GroupPromoteParticipant(const QString &vIDGroup, const QString &vNumber);
    void GroupDemoteParticipant(const QString &vIDGroup, const QString &vNumber);
    void GroupDelete(const QString &vIDGroup);
    void GroupJoinViaLink(const QString &vLinkGroup);
    void GroupLeave(const QString &vIDGroup);
    void listGroupContacts(const QString &vIDGroup);  // [Th_GetAllGroupContacts]
    void listGroupAdmins(const QString &vIDGroup);    // [Th_getAllGroupAdmins]
    void getGroupInviteLink(const QString &vIDGroup); // [Th_GetGroupInviteLink]
    void revokeGroupInviteLink(const QString &vIDGroup);
    void setNewName(const QString &newName);
    void setNewStatus(const QString &newStatus);
    void getStatus(const QString &vTelefone); // [Th_GetStatusMessage]
    void CleanChat(const QString &vTelefone);
    void fGetMe(); // [Th_GetMe]

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Runs an event handler: what it raises is logged, as an event has nobody to raise to.
    void Guarded(const QString &PWhere, const std::function<void()> &PHandler) noexcept;
    // Logs the exception being handled (call from a catch block); the silent abort is not logged.
    static void ReportError(const QString &PWhere) noexcept;

    // Window
    void BuildLayout();
    void Form_Start();
    void Form_Normal();
    void lbl_VersaoMouseEnter();
    void ResetEvents();
    void AttachEvents();
    void CheckConnected() const;
    void RunCommand(QStringView PTemplate, bool PDirect, std::initializer_list<TScriptValue> PValues = {});

    // Browser events
    void OnAfterCreated();
    void OnTitleChange(const QString &PTitle);
    void OnClose();

    // Console intake and routing
    void OnConsoleMessage(const QString &PMessage);
    // A line the program's own evaluation in the page gave back (the QR capture).
    void OnOwnLine(const QString &PLine);
    void ReportDroppedLines();
    void CaptureQrCode();
    void RouteConsoleLine(const QString &PMessage);
    void ExecuteCommandConsole(const TResponseConsoleMessage &PResponse);
    // The one table from an answer's type to its handler: the row for PType, or null.
    struct TAnswerRow;
    static const TAnswerRow *AnswerFor(TTypeHeader PType);
    void ProcessQrCode(const TQrCodeClass &PQrCode);
    void HideQrWindow();

    // Self-healing (FrmConsoleHealing.cpp)
    void BuildWatchdog();
    void ArmWatchdog();
    void DisarmWatchdog();
    void OnRendererTerminated(const QString &PStatus);
    // The reloaded page did not bring the login back in time: the login code as at a first login.
    void OnReloadTimeout();
    // While the page reloads, keeps PScript for later (true) instead of running it in a page
    // without the script.
    bool HoldWhileRecovering(const QString &PScript);
    // Runs the scripts held while the page was reloading.
    void RunHeldScripts();

    // Timers
    void OnTimerConnect();
    void OnTimerMonitoring();
    void OnTimerGetQrCode();
    bool GetAutoBatteryLeveL();
    void Int_FrmQRCodeClose();

    // Components
    QFrame *Pnl_Geral = nullptr;
    QWidget *CEFWindowParent1 = nullptr;
    QFrame *Pnl_Top = nullptr;
    QLabel *Lbl_Caption = nullptr;
    QLabel *lbl_Versao = nullptr;
    QLabel *Img_LogoZapto = nullptr;
    QLabel *Img_Brasil = nullptr;
    TConsoleBrowser *Chromium1 = nullptr;
    TBrowserNetwork *FNetwork = nullptr;

    // Fields
    int LPaginaId = 0;
    int Fzoom = 1;
    bool FCanClose = false;
    QString FDirTemp;
    bool FConectado = false;
    QTimer *FTimerConnect = nullptr;
    QTimer *FTimerMonitoring = nullptr;
    QString FGetProfilePicThumbURL;
    int FCountBattery = 0;
    int FCountBatteryMax = 0;
    TFrmQRCode *FrmQRCode = nullptr;
    TFormQrCodeType FFormType = Ft_Desktop;
    TTypeHeader FHeaderAtual = Th_None;
    std::unique_ptr<TChatList> FChatList;
    bool FMonitorLowBattry = false;
    bool FgettingContact = false;
    bool FgettingGroups = false;
    bool FgettingChats = false;
    QPointer<TFrmConsoleOwner> FOwner;

    bool FHandlersAttached = true;
    bool FClosing = false;
    bool FDestroyingSent = false;
    TConsoleLineQueue FConsoleLines;
    TPageVoice FVoice;

    TPageWatchdog *FWatchdog = nullptr;
    bool FRecovering = false;
    QTimer *FTimerReload = nullptr;
    QStringList FHeldScripts;
};

// The process's console window, or null.
TFrmConsole *FrmConsole();
