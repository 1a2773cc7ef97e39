// Console intake: the page's console lines become envelopes, result records and notifications.

#include "browser/FrmConsole.h"

#include "browser/FrmConsoleOwner.h"
#include "browser/FrmQRCode.h"
#include "browser/PageWatchdog.h"
#include "services/PakumoError.h"
#include "whatsapp/ChatList.h"
#include "whatsapp/ConsoleMessage.h"
#include "whatsapp/ContactListRecords.h"
#include "whatsapp/MessageRecords.h"
#include "whatsapp/QrCodeRecords.h"
#include "whatsapp/ResponseRecords.h"
#include "whatsapp/WhatsappLogging.h"
#include "whatsapp/ZaptoLog.h"
#include "whatsapp/ZaptoText.h"

#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace {

// The polling's empty answers: dropped before any parsing or logging.
const QString kEmptyResult = uR"({"result":[]})"_s;
const QString kEmptyUnread = uR"({"name":"getUnreadMessages","result":"{\"result\":[]}"})"_s;

// What the page monitor writes each round: its signs of life.
const QString kMonitorUnread = uR"({"name":"getUnreadMessages",)"_s;
const QString kMonitorConnect = uR"({"name":"OnChangeConnect",)"_s;

const QString kTagConsole = u"CONSOLE"_s;

// What building one record from a console line waits.
constexpr int kRecordPauseMs = 10;
const QString kTagIgnored = u"CONSOLE IGNORADO"_s;

// Record construction for the rows: kUnwrapped reads the record from the result's own "result".
constexpr bool kUnwrapped = true;

template <class Record> Record makeRecord(const QString &PText)
{
    if constexpr (std::is_constructible_v<Record, const QString &>)
        return Record(PText);
    else
        return Record(PText, TClassPadrao::ConstructionOptions);
}

// An answer with a record: R is built from the result (from its own "result" when Unwrapped) and
// handed to the owner's event for it.
template <class Record, auto Event, bool Unwrapped = false>
void deliver(TFrmConsole &, TFrmConsoleOwner *POwner, const QString &PResult, const TResponseConsoleMessage &)
{
    const Record record = makeRecord<Record>(Unwrapped ? UnwrapResult(PResult) : PResult);
    if (POwner && POwner->*Event)
        (POwner->*Event)(record);
}

// The same for records the owner may keep: built once, shared and read-only from then on.
template <class Record, auto Event, bool Unwrapped = false>
void hand(TFrmConsole &, TFrmConsoleOwner *POwner, const QString &PResult, const TResponseConsoleMessage &)
{
    const QString text = Unwrapped ? UnwrapResult(PResult) : PResult;
    std::shared_ptr<const Record> record;
    if constexpr (std::is_constructible_v<Record, const QString &>)
        record = std::make_shared<const Record>(text);
    else
        record = std::make_shared<const Record>(text, TClassPadrao::ConstructionOptions);
    if (POwner && POwner->*Event)
        (POwner->*Event)(record);
}

// An answer to a question the console asked: the owner hears the record's values. Nothing is built
// while nobody listens, as R's construction logs it.
template <class Record, auto Event, auto... Values>
void answer(TFrmConsole &, TFrmConsoleOwner *POwner, const QString &PResult, const TResponseConsoleMessage &)
{
    if (!POwner || !(POwner->*Event))
        return;
    const Record record(PResult);
    (POwner->*Event)(POwner, (record.*Values)()...);
}

template <class Record> void valueOf(TFrmConsole &PConsole, TTypeHeader PType, const QString &PResult)
{
    if (!PConsole.OnNotificationCenter)
        return;
    const Record record(PResult);
    PConsole.OnNotificationCenter(PType, record.result(), nullptr);
}

} // namespace

void TFrmConsole::OnConsoleMessage(const QString &PMessage)
{
    if (!FHandlersAttached)
        return;
    // Only the script in the main frame speaks for the page; the rest is counted, not read.
    const std::optional<QString> line = FVoice.Take(PMessage);
    if (!line) {
        ReportDroppedLines();
        return;
    }
    if (line->startsWith(kMonitorUnread) || line->startsWith(kMonitorConnect))
        FWatchdog->Alive();
    FConsoleLines.Push(*line);
}

void TFrmConsole::OnOwnLine(const QString &PLine)
{
    if (FHandlersAttached)
        FConsoleLines.Push(PLine);
}

void TFrmConsole::ReportDroppedLines()
{
    const qint64 count = FVoice.DroppedToReport();
    if (count <= 0)
        return;
    // Once a minute at most: a frame that writes without end must not fill the log.
    LogAdd(u"%1 linha(s) do console sem a chave do script descartada(s) (%2 desde o inicio)"_s.arg(count).arg(
               FVoice.Dropped()),
           kTagIgnored);
    qCInfo(lcWhatsapp).noquote() << "Console:" << count << "linha(s) sem a chave do script descartada(s)";
}

void TFrmConsole::RouteConsoleLine(const QString &PMessage)
{
    // The end of the road for a line: whatever it raised is logged here and goes no further.
    try {
        if (!PMessage.startsWith(u"{\"")) {
            LogAdd(PMessage, kTagIgnored);
            return;
        }
        if (PMessage == kEmptyUnread || PMessage == kEmptyResult)
            return;
        LogAdd(PMessage, kTagConsole);
        auto envelope = std::make_shared<TResponseConsoleMessage>(PMessage);
        // Each record built from the line (the envelope, then its result) used to wait 10 ms with
        // events flowing. The wait stays, as a pause of the line queue: the line is handled after
        // it and later lines after the line, and nothing spins an event loop meanwhile.
        const int pausa = kRecordPauseMs * (envelope->TypeHeader() == Th_None ? 1 : 2);
        FConsoleLines.Hold();
        QTimer::singleShot(pausa, this, [this, envelope] {
            try {
                ExecuteCommandConsole(*envelope);
            } catch (...) {
                ReportError(u"TFrmConsole"_s);
            }
            FConsoleLines.Resume();
        });
    } catch (...) {
        ReportError(u"TFrmConsole"_s);
    }
}

// A row is given the window, the owner (null once it is gone), the answer's result text and the
// whole envelope.
struct TFrmConsole::TAnswerRow
{
    TTypeHeader Type;
    void (*Handle)(TFrmConsole &, TFrmConsoleOwner *, const QString &, const TResponseConsoleMessage &);
};

const TFrmConsole::TAnswerRow *TFrmConsole::AnswerFor(TTypeHeader PType)
{
    // The QR answers carry an object, so the record reads the whole line.
    constexpr auto showQrCode = [](TFrmConsole &w, TFrmConsoleOwner *, const QString &,
                                   const TResponseConsoleMessage &response) {
        const TQrCodeClass qrCode(response.JsonString(), TClassPadrao::ConstructionOptions);
        w.ProcessQrCode(qrCode);
        w.SendNotificationCenterDirect(Th_GetQrCodeWEB);
    };

    static const std::initializer_list<TAnswerRow> rows = {
        // Records, each to its own event of the owner.
        {Th_getAllGroups, deliver<TRetornoAllGroups, &TFrmConsoleOwner::OnGetAllGroupList>},
        {Th_getAllGroupAdmins, deliver<TRetornoAllGroupAdmins, &TFrmConsoleOwner::OnGetAllGroupAdmins>},
        {Th_GetAllGroupContacts, deliver<TClassAllGroupContacts, &TFrmConsoleOwner::OnGetAllGroupContacts>},
        {Th_GetStatusMessage,
         deliver<TResponseStatusMessage, &TFrmConsoleOwner::OnGetStatusMessage, kUnwrapped>},
        {Th_GetMe, deliver<TGetMeClass, &TFrmConsoleOwner::OnGetMe, kUnwrapped>},
        {Th_OnHumanMessage, hand<TMessagesClass, &TFrmConsoleOwner::OnHumanMessage, kUnwrapped>},
        {Th_NewCheckIsValidNumber,
         deliver<TReturnCheckNumber, &TFrmConsoleOwner::OnNewGetNumber, kUnwrapped>},
        {Th_GetAllContacts, deliver<TRetornoAllContacts, &TFrmConsoleOwner::OnGetAllContactList>},
        {Th_GetCheckIsValidNumber,
         answer<TResponseCheckIsValidNumber, &TFrmConsoleOwner::OnGetCheckIsValidNumber,
                &TResponseCheckIsValidNumber::number, &TResponseCheckIsValidNumber::result>},
        {Th_GetCheckIsConnected, answer<TResponseCheckIsConnected, &TFrmConsoleOwner::OnIsConnected,
                                        &TResponseCheckIsConnected::result>},
        {Th_GetProfilePicThumb, answer<TResponseGetProfilePicThumb, &TFrmConsoleOwner::OnGetProfilePicThumb,
                                       &TResponseGetProfilePicThumb::Base64>},
        {Th_GetGroupInviteLink,
         [](TFrmConsole &, TFrmConsoleOwner *owner, const QString &result, const TResponseConsoleMessage &) {
             if (owner && owner->OnGetInviteGroup)
                 owner->OnGetInviteGroup(result);
         }},
        // The chat lists: the full one stays with the window, the unread ones go to the owner.
        {Th_GetAllChats,
         [](TFrmConsole &w, TFrmConsoleOwner *owner, const QString &result, const TResponseConsoleMessage &) {
             const auto clear = qScopeGuard([&w] { w.FgettingChats = false; });
             w.FChatList.reset();
             w.FChatList = std::make_unique<TChatList>(result);
             if (owner && owner->OnGetChatList)
                 owner->OnGetChatList(*w.FChatList);
         }},
        {Th_GetUnreadMessages,
         [](TFrmConsole &w, TFrmConsoleOwner *owner, const QString &result, const TResponseConsoleMessage &) {
             const auto clear = qScopeGuard([&w] { w.FgettingChats = false; });
             const auto chats = std::make_shared<const TChatList>(result);
             if (owner && owner->OnGetUnReadMessages)
                 owner->OnGetUnReadMessages(chats);
         }},

        // Values and state changes, through OnNotificationCenter.
        {Th_GetBatteryLevel,
         [](TFrmConsole &w, TFrmConsoleOwner *, const QString &result, const TResponseConsoleMessage &) {
             valueOf<TResponseBattery>(w, Th_GetBatteryLevel, result);
         }},
        {Th_GetMyNumber,
         [](TFrmConsole &w, TFrmConsoleOwner *, const QString &result, const TResponseConsoleMessage &) {
             valueOf<TResponseMyNumber>(w, Th_GetMyNumber, result);
         }},
        {Th_GetQrCodeForm, showQrCode},
        {Th_GetQrCodeWEB, showQrCode},
        {Th_OnChangeConnect,
         [](TFrmConsole &w, TFrmConsoleOwner *, const QString &result, const TResponseConsoleMessage &) {
             bool connected = false;
             {
                 const TOnChangeConnect change(result);
                 connected = change.result();
             }
             if (connected)
                 return;
             w.DisarmWatchdog();
             w.FTimerConnect->stop();
             w.FTimerMonitoring->stop();
             w.ResetEvents();
             if (w.OnNotificationCenter)
                 w.OnNotificationCenter(Th_ForceDisconnect, QString(), nullptr);
         }},
    };

    const auto found =
        std::find_if(rows.begin(), rows.end(), [PType](const TAnswerRow &row) { return row.Type == PType; });
    return found == rows.end() ? nullptr : found;
}

void TFrmConsole::ExecuteCommandConsole(const TResponseConsoleMessage &PResponse)
{
    if (PResponse.JsonString().isEmpty() || PResponse.JsonString() == kEmptyResult)
        return;
    const TTypeHeader type = PResponse.TypeHeader();
    if (type == Th_None) {
        if (!PResponse.result().isEmpty()) {
            LogAdd(PResponse.result(), TZaptoText::Text(Tx_UnrecognisedClass));
            if (OnErrorInternal)
                OnErrorInternal(this, TZaptoText::Text(Tx_UnrecognisedReturn), PResponse.result());
        }
        return;
    }
    const QString result = PResponse.result();
    if (result == kEmptyResult) {
        LogAdd(PResponse.JsonString(), kTagConsole);
        return;
    }
    if (type != Th_GetQrCodeForm && type != Th_GetQrCodeWEB)
        HideQrWindow();

    const TAnswerRow *row = AnswerFor(type);
    if (!row)
        return;
    TFrmConsoleOwner *owner = FOwner.data();
    std::optional<TFrmConsoleOwner::TDelivery> delivering;
    if (owner)
        delivering.emplace(*owner);
    row->Handle(*this, owner, result, PResponse);
}

void TFrmConsole::ProcessQrCode(const TQrCodeClass &PQrCode)
{
    // A code given as an address or an image element is not picture data to show.
    if (PQrCode.Tags().count(TQR_Http) || PQrCode.Tags().count(TQR_Img)) {
        HideQrWindow();
        return;
    }
    const TResultQRCodeClass *code = PQrCode.result();
    if (!code || !code->AImageDif())
        return;
    try {
        FrmQRCode->SetQrCode(code->AQrCodeImage());
        if (FOwner && FOwner->OnGetQrCode)
            FOwner->OnGetQrCode(this, *code);
    } catch (...) {
        ReportError(u"ProcessQrCode"_s);
        FrmQRCode->SetView(FrmQRCode->Timg_Animacao);
    }
}

void TFrmConsole::HideQrWindow()
{
    FrmQRCode->hide();
}
