#pragma once

#include "browser/FrmConsoleOwner.h"
#include "whatsapp/ZaptoEvent.h"
#include "whatsapp/ZaptoSender.h"
#include "whatsapp/ZaptoText.h"
#include "whatsapp/ZaptoTypes.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>

class QTimer;
class TChatClass;
class TChatList;
class TClassAllGroupContacts;
class TContactClass;
class TFrmConsole;
class TGetMeClass;
class TMessagesClass;
class TResponseCheckDelivered; // no producer in this system: OnCheckDelivered never fires
class TResponseStatusMessage;
class TRetornoAllGroupAdmins;
class TRetornoAllGroups;
class TReturnCheckNumber;
class TZaptoAdjusteNumber;
class TZaptoConfig;
class TZaptoJS;
class TZaptoWorkers;

// The WhatsApp driver component: the one object through which the application drives a WhatsApp
// account. It starts the login (QR code), sends texts and files, marks chats read, and turns what
// the console window (TFrmConsole) reports into status changes and events.
//
// Use it from the main thread. Commands of the asynchronous kind (Send, SendFile, SendBase64, ...)
// return at once. Where marked, each waits a random part of Config()->AutoDelay() on a worker
// thread of its own and then has its page script run on the main thread; those are not ordered
// among themselves. Without a wait, the page scripts run from the event loop in call order, no
// thread involved. A rejected argument fires OnErroAndWarning (or raises "Número inválido" from the
// number normaliser); while the application terminates or no console window exists, every
// command does nothing.
//
// Events are called only when assigned; records passed by reference are valid only during the call,
// those passed as shared pointers (the unread chats, a person's message) may be kept.
//
//   TZapto zapto(mainWindow);                          // needs GlobalCEFApp()->StartMainProcess()
//   zapto.Config()->SetAutoDelay(0);
//   zapto.OnGetUnReadMessages = [](const TChatListPtr &chats) { ... };
//   if (!zapto.Auth(false)) { zapto.SetFormQrCodeType(Ft_Http); zapto.FormQrCodeStart(true); }
//   ...
//   zapto.ShutDown(true);                              // on closing the main window
class TZapto final : public TFrmConsoleOwner, public IZaptoSender
{
    Q_OBJECT

public:
    // Raises EPakumoError (CR LF + Tx_EngineNotInitialized) when the engine configuration has not
    // run StartMainProcess.
    explicit TZapto(QObject *AOwner = nullptr);
    // Ends every command worker, stops the QR code and lets go of the console window.
    ~TZapto() override;
    TZapto(const TZapto &) = delete;
    TZapto &operator=(const TZapto &) = delete;

    // To be called once the stored settings have been applied: starts the login when
    // Config()->AutoStart() is set.
    void Loaded();

    // --- Settings
    QString Version() const;
    TZaptoJS *ZaptoJS() { return FZaptoJS.get(); }
    const TZaptoJS *ZaptoJS() const override { return FZaptoJS.get(); }
    TZaptoConfig *Config() { return FConfig.get(); }
    const TZaptoConfig *Config() const override { return FConfig.get(); }
    TZaptoAdjusteNumber *AjustNumber() const { return FAjustNumber.get(); }
    TFormQrCodeType FormQrCodeType() const { return FFormQrCodeType; }
    // Raises EPakumoError (Tx_NotAfterInit) for another value once Authenticated; otherwise clears
    // the QR code, stops the browser and sets Status to Server_Disconnected (no OnGetStatus).
    void SetFormQrCodeType(TFormQrCodeType Value);
    TLanguageZapto LanguageZapto() const { return FLanguageZapto; }
    // Switches every driver text to the language.
    void SetLanguageZapto(TLanguageZapto Value);
    // The WhatsApp Web address the console window opens (tests point it at the stand-in page).
    const QUrl &WhatsAppUrl() const { return FWhatsAppUrl; }
    void SetWhatsAppUrl(const QUrl &Value) { FWhatsAppUrl = Value; }

    // --- State
    TStatusType Status() const override { return FStatus; }
    // Logged in with the automation script running (Status is Zapto_Initialized).
    bool Authenticated() const { return FStatus == Zapto_Initialized; }
    // Last battery percentage reported by the phone; -1 before a report or for a report that is
    // not a number.
    int BatteryLevel() const { return FBatteryLevel; }
    // The account's own number for display ("+55 (11) 9.8765-4321").
    const QString &MyNumber() const { return FMyNumber; }
    // Whether the login window (QR window or console window, by FormQrCodeType) is showing.
    bool FormQrCodeShowing() const;
    // Shows that window; raises EPakumoError (Tx_UnidentifiedError) when there is none to show.
    void SetFormQrCodeShowing(bool Value);
    // The console window while one belongs to this component, else null.
    TFrmConsole *Console() const { return FConsole; }
    // Command workers started and not yet ended.
    int RunningCommands() const;

    // --- Commands that first wait a random part of Config()->AutoDelay() on a worker thread (queued
    // for the event loop, no thread, when it is 0); the page script runs on the main thread
    void Send(const QString &PNumberPhone, const QString &PMessage, const QString &PEtapa) override;
    void SendFile(const QString &PNumberPhone, const QString &PFileName, const QString &PMessage) override;
    void SendBase64(const QString &vBase64, const QString &vNum, const QString &vFileName,
                    const QString &vMess) override;
    void SendLinkPreview(const QString &PNumberPhone, const QString &PVideoLink, const QString &PMessage);
    void SendLocation(const QString &PNumberPhone, const QString &PLat, const QString &PLng,
                      const QString &PMessage);
    void SendContact(const QString &PNumberPhone, const QString &PNumber, const QString &PNameContact);
    void createGroup(const QString &PGroupName, const QString &PParticipantNumber);
    void CheckDelivered();
    void GetUnReadMessages();
    // --- Commands queued for the event loop in call order, without delay or thread
    void CheckIsValidNumber(const QString &PNumberPhone);
    void NewCheckIsValidNumber(const QString &PNumberPhone);
    void GroupAddParticipant(const QString &PIDGroup, const QString &PNumber);
    void GroupRemoveParticipant(const QString &PIDGroup, const QString &PNumber);
    void GroupPromoteParticipant(const QString &PIDGroup, const QString &PNumber);
    void GroupDemoteParticipant(const QString &PIDGroup, const QString &PNumber);
    void GroupDelete(const QString &PIDGroup);
    void GroupLeave(const QString &PIDGroup);
    void GroupJoinViaLink(const QString &PLinkGroup);
    void GroupRemoveInviteLink(const QString &PIDGroup);
    void listGroupContacts(const QString &PIDGroup);
    void Logtout();

    // --- Commands run at once (errors of the console window reach the caller)
    // Marks the chat read; with Config()->AutoDelete() also deletes it.
    void ReadMessages(const QString &vID) override;
    void GetStatusContact(const QString &PNumber);
    void CleanALLChat(const QString &PNumber);
    void GetGroupInviteLink(const QString &PIDGroup);
    void SetProfileName(const QString &vName);
    void SetStatus(const QString &vStatus);
    void GetMe();
    void GetAllContacts();
    void GetAllGroups();
    void GetAllChats();
    void GetBatteryStatus();
    void CheckIsConnected();
    void getProfilePicThumb(const QString &AProfilePicThumbURL);

    // --- Queries
    // The chat at Pindex (from 0) of the last full chat list, or null without console or list.
    // Pindex must lie within the list.
    const TChatClass *GetChat(int Pindex) const;
    // No producer in this system: always null.
    const TContactClass *GetContact(int Pindex) const;
    // The text of the current Status in the current language.
    QString StatusToStr() const;
    // Authenticated; when false and PRaise, raises EPakumoError (Tx_StatusNotConnected) instead.
    bool Auth(bool PRaise) const;

    // --- Connection
    // Creates the console window when there is none (from Server_Disconnected or Zapto_Destroy) and
    // starts showing the login code; shows an error box while a previous session is still closing.
    void FormQrCodeStart(bool PViewForm);
    void FormQrCodeStop();
    void FormQrCodeReloader();
    // Closes the console window and waits, with events flowing, until it is gone. Raises
    // EPakumoError (Tx_ClosingApplication) while a close is already under way.
    void Disconnect();
    // With PWarning asks first (a No raises EPakumoAbort); then hides the main window, shows a wait
    // window, disconnects and ends every command worker.
    void ShutDown(bool PWarning);

    // --- Entry points for the driver's other pieces
    // Maps each state change the console reports to Status and events (see ZaptoDispatcher.cpp);
    // answers carrying a record go to their own events without passing here.
    void Int_OnNotificationCenter(TTypeHeader PTypeHeader, const QString &PValue, TZaptoObject *PReturnClass);
    // Relays an internal error to OnErroAndWarning.
    void Int_OnErroInterno(QObject *Sender, const QString &PError, const QString &PInfoAdc);

    // --- Events (OnGetQrCode, OnAfterZaptoJS and the events of answers carrying a record, such as
    // OnGetUnReadMessages, are inherited from TFrmConsoleOwner)
    std::function<void(QObject *Sender)> OnAfterInitialize;
    std::function<void(QObject *Sender)> OnGetStatus;
    std::function<void(QObject *Sender)> OnGetBatteryLevel;
    // Assigning it also switches the console window's battery polling on or off.
    TZaptoEvent<void(QObject *Sender)> OnLowBattery;
    std::function<void(QObject *Sender)> OnGetMyNumber;
    std::function<void(QObject *Sender)> OnUpdateJS;
    std::function<void(QObject *Sender)> OnConnected;
    std::function<void(QObject *Sender)> OnDisconnected;
    std::function<void(QObject *Sender)> OnDisconnectedBrute;
    TOnErroInternal OnErroAndWarning;
    std::function<void(const TResponseCheckDelivered &Result)> OnCheckDelivered;
    // The page stopped working and is being reloaded; Cause is one line for the log. Status is
    // Zapto_Initializing until the script runs again (OnAfterInitialize).
    std::function<void(QObject *Sender, const QString &Cause)> OnPageReload;

    // --- Self-healing (see TFrmConsole::RecoverPage)
    void PageReloading(const QString &PCause) override;
    // MayReloadNow allows it and no command is on its way to the page.
    bool ReloadAllowed() const override;

private:
    static bool ApplicationTerminating();
    // Argument checks; false when the command must stop (the event has fired).
    bool Preamble() const;
    bool CheckNumber(QString &PNumber, const QString &PErrorPrefix = QString());
    bool CheckContent(const QString &PContent, const QString &PInfo, const QString &PErrorPrefix = QString());
    void ErroAndWarning(const QString &PError, const QString &PInfo);
    // Hands PStep to a new worker; PStep runs on the main thread with the console window, if any.
    void RunWorker(bool PDelay, std::function<void(TFrmConsole &Console)> PStep);
    // Preamble and number check, then PStep with the checked number on a worker without delay.
    void RunForNumber(const QString &PNumber,
                      std::function<void(TFrmConsole &Console, const QString &Number)> PStep);

    // The answers that change this component's state, with what follows from each: the row for
    // PTypeHeader, or null (ZaptoDispatcher.cpp).
    struct TStateRow;
    static const TStateRow *StateFor(TTypeHeader PTypeHeader);
    void SetAuth(bool Value);
    // Sets Status and fires OnGetStatus.
    void ChangeStatus(TStatusType Value);
    // An error caught where nobody called: logged and printed.
    static void ReportError(const QString &PWhere, const std::exception &PError);
    void LimparQrCodeInterno();
    bool ConsolePronto();
    void OnDestroyConsole();
    // Disconnect once no dispatcher call is under way (the console may not go while it routes).
    void DisconnectLater();
    void ApplyMonitorLowBattery(bool Assigned);

    std::unique_ptr<QTimer> FDestroyTmr;
    std::unique_ptr<TTranslatorZapto> FTranslator;
    std::unique_ptr<TZaptoConfig> FConfig;
    std::unique_ptr<TZaptoAdjusteNumber> FAjustNumber;
    std::unique_ptr<TZaptoJS> FZaptoJS;
    TZaptoWorkers *FWorkers = nullptr;

    QPointer<TFrmConsole> FConsole;
    QUrl FWhatsAppUrl;
    TStatusType FStatus = Server_Disconnected;
    TFormQrCodeType FFormQrCodeType = Ft_Http;
    TLanguageZapto FLanguageZapto = TL_Portugues_BR;
    int FBatteryLevel = -1;
    QString FMyNumber;
    bool FDestruido = false;
};
