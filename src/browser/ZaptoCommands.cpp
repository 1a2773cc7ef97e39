// Commands: argument checks, then the console window's operations, through a worker or at once.

#include "browser/Zapto.h"

#include "browser/FrmConsole.h"
#include "browser/ZaptoConfig.h"
#include "browser/ZaptoWorkers.h"
#include "whatsapp/ZaptoAdjusteNumber.h"
#include "whatsapp/ZaptoSendFile.h"

#include <QFile>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

// Put before every error text that SendFile reports, including its number check, so its failures
// can be told apart from those of the other commands.
const QString kSendFilePrefix = u"SendFile: "_s;

// Fetches the text for the key and puts PValue in place of every "%s". For example, a text "Path
// %s not found" with "/tmp/a.pdf" gives "Path /tmp/a.pdf not found".
QString formatted(TZaptoTextKey PKey, const QString &PValue)
{
    QString text = TZaptoText::Text(PKey);
    return text.replace(u"%s"_s, PValue);
}

} // namespace

// Every worker and direct command checks this first. While the application is closing, or no
// console window exists, the command is dropped without any error event.
bool TZapto::Preamble() const
{
    return !ApplicationTerminating() && FConsole;
}

// With no OnErroAndWarning handler assigned, the problem is not reported anywhere.
void TZapto::ErroAndWarning(const QString &PError, const QString &PInfo)
{
    if (OnErroAndWarning)
        OnErroAndWarning(this, PError, PInfo);
}

// Normalises PNumber in place, so callers pass a copy and use the normalised value for the rest of
// the command. Only a result containing '@' is accepted. Anything else raises the error event with
// the prefix and the invalid-number text, and the normalised value as info.
bool TZapto::CheckNumber(QString &PNumber, const QString &PErrorPrefix)
{
    // Too few digits raise "Número inválido" from the normaliser, before any event.
    PNumber = FAjustNumber->FormatIn(PNumber);
    // The '@' is the mark that the normaliser produced a full chat id rather than a rejected
    // number.
    if (PNumber.contains(u'@'))
        return true;
    ErroAndWarning(PErrorPrefix + TZaptoText::Text(Tx_InvalidNumber), PNumber);
    return false;
}

// Whitespace alone counts as empty: "  \n" fails. The event then carries PInfo, which is usually
// the number, not the content.
bool TZapto::CheckContent(const QString &PContent, const QString &PInfo, const QString &PErrorPrefix)
{
    if (!PContent.trimmed().isEmpty())
        return true;
    ErroAndWarning(PErrorPrefix + TZaptoText::Text(Tx_NothingToSend), PInfo);
    return false;
}

// Schedules PStep on the workers. With PDelay set and a positive AutoDelay, the wait is a random
// value in [0, AutoDelay) ms; AutoDelay 2500 gives anything from 0 to 2499 ms. Otherwise the wait
// is 0.
void TZapto::RunWorker(bool PDelay, std::function<void(TFrmConsole &Console)> PStep)
{
    const int autoDelay = FConfig->AutoDelay();
    const int delay =
        PDelay && autoDelay > 0 ? static_cast<int>(QRandomGenerator::global()->bounded(autoDelay)) : 0;
    // The step runs on the main thread while this component lives (the workers end with it).
    FWorkers->Start(delay, [this, step = std::move(PStep)] {
        // The console is read again when the step runs, not when it was scheduled. If the console
        // closed during the wait, the step is skipped with no event.
        if (TFrmConsole *console = FConsole)
            step(*console);
    });
}

// --- Worker commands with delay
//
// Sends leave the chat's read mark alone: the robot marks a chat read when it takes the chat's
// messages, and a send marking it would swallow a message that came in since the last round.

void TZapto::Send(const QString &PNumberPhone, const QString &PMessage, const QString &PEtapa)
{
    if (!Preamble())
        return;
    QString number = PNumberPhone;
    if (!CheckNumber(number) || !CheckContent(PMessage, number))
        return;
    // A non-empty PEtapa only decides whether the chat is read and deleted right after the send;
    // its text is not passed on.
    const bool deleteAfter = !PEtapa.isEmpty();
    // The lambda captures number and message by value, so the step keeps its own copies however
    // long the random wait lasts.
    RunWorker(true, [number, PMessage, deleteAfter](TFrmConsole &console) {
        console.Send(number, PMessage);
        // This is the one send that touches the read mark, and only when a stage was given.
        if (deleteAfter)
            console.ReadMessagesAndDelete(number);
    });
}

// Reads the whole file on the calling thread, then hands the console a type prefix followed by the
// Base64 text. An empty message is allowed here, unlike in Send.
void TZapto::SendFile(const QString &PNumberPhone, const QString &PFileName, const QString &PMessage)
{
    if (!Preamble())
        return;
    QString number = PNumberPhone;
    if (!CheckNumber(number, kSendFilePrefix))
        return;
    // The name as checked is the name read, so a blank around it cannot turn into a read error.
    const QString fileName = PFileName.trimmed();
    // Existence is tested on the trimmed name, but the message shows PFileName exactly as it was
    // given.
    if (!QFile::exists(fileName)) {
        ErroAndWarning(kSendFilePrefix + formatted(Tx_InvalidPath, PFileName), number);
        return;
    }
    QFile file(fileName);
    // A file that cannot be opened yields an empty array and leaves an error on the QFile. Open
    // failures and read failures therefore both land in the next check.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (file.error() != QFileDevice::NoError) {
        ErroAndWarning(kSendFilePrefix + TZaptoText::Text(Tx_UnidentifiedError), number);
        return;
    }
    // A file that exists and reads without error but has zero bytes is refused with the file
    // error, not the unidentified one.
    if (bytes.isEmpty()) {
        ErroAndWarning(kSendFilePrefix + formatted(Tx_FileError, PFileName), number);
        return;
    }
    // Both the type prefix and the name passed to the console come from the untrimmed PFileName.
    const QString base64 = StrExtFile_Base64Type(PFileName) + Base64Lines(bytes);
    RunWorker(true, [number, base64, PFileName, PMessage](TFrmConsole &console) {
        console.SendBase64(base64, number, PFileName, PMessage);
    });
}

void TZapto::SendBase64(const QString &vBase64, const QString &vNum, const QString &vFileName,
                        const QString &vMess)
{
    // Takes data the caller has already encoded. Only the Base64 text is checked for content; the
    // file name and message may be empty.
    if (!Preamble())
        return;
    QString number = vNum;
    if (!CheckNumber(number) || !CheckContent(vBase64, number))
        return;
    RunWorker(true, [vBase64, number, vFileName, vMess](TFrmConsole &console) {
        console.SendBase64(vBase64, number, vFileName, vMess);
    });
}

void TZapto::SendLinkPreview(const QString &PNumberPhone, const QString &PVideoLink, const QString &PMessage)
{
    if (!Preamble())
        return;
    QString number = PNumberPhone;
    // The checks stop at the first failure, in order: number, message, link. An empty link reports
    // the link itself as info.
    if (!CheckNumber(number) || !CheckContent(PMessage, number) || !CheckContent(PVideoLink, PVideoLink))
        return;
    RunWorker(true, [number, PVideoLink, PMessage](TFrmConsole &console) {
        console.SendLinkPreview(number, PVideoLink, PMessage);
    });
}

void TZapto::SendLocation(const QString &PNumberPhone, const QString &PLat, const QString &PLng,
                          const QString &PMessage)
{
    if (!Preamble())
        return;
    QString number = PNumberPhone;
    if (!CheckNumber(number) || !CheckContent(PMessage, number))
        return;
    // A blank coordinate is reported without a prefix, with both strings joined as info: "" and
    // "-46.6" give "-46.6".
    if (PLat.trimmed().isEmpty() || PLng.trimmed().isEmpty()) {
        ErroAndWarning(TZaptoText::Text(Tx_NothingToSend), PLat + PLng);
        return;
    }
    RunWorker(true, [number, PLat, PLng, PMessage](TFrmConsole &console) {
        console.SendLocation(number, PLat, PLng, PMessage);
    });
}

void TZapto::SendContact(const QString &PNumberPhone, const QString &PNumber, const QString &PNameContact)
{
    if (!Preamble())
        return;
    QString number = PNumberPhone;
    // PNumberPhone is the chat the contact goes to and is normalised. PNumber, the shared contact,
    // is only checked for non-blank content.
    if (!CheckNumber(number) || !CheckContent(PNumber, number))
        return;
    RunWorker(true, [number, PNumber, PNameContact](TFrmConsole &console) {
        console.SendContact(number, PNumber, PNameContact);
    });
}

void TZapto::createGroup(const QString &PGroupName, const QString &PParticipantNumber)
{
    if (!Preamble())
        return;
    QString participant = PParticipantNumber;
    // The participant is checked before the group name, so an invalid participant is reported even
    // when the name is blank.
    if (!CheckNumber(participant) || !CheckContent(PGroupName, participant))
        return;
    RunWorker(true, [PGroupName, participant](TFrmConsole &console) {
        console.CreateGroup(PGroupName, participant);
    });
}

void TZapto::CheckDelivered()
{
    if (!Preamble())
        return;
    // Even these argument-free commands wait the random delay, like the sends.
    RunWorker(true, [](TFrmConsole &console) { console.CheckDelivered(); });
}

void TZapto::GetUnReadMessages()
{
    if (!Preamble())
        return;
    RunWorker(true, [](TFrmConsole &console) { console.GetUnreadMessages(); });
}

// --- Worker commands without delay

void TZapto::RunForNumber(const QString &PNumber,
                          std::function<void(TFrmConsole &Console, const QString &Number)> PStep)
{
    // Shared by the per-number commands below. The number is normalised and checked once, and the
    // step receives the normalised value, with no random wait.
    if (!Preamble())
        return;
    QString number = PNumber;
    if (!CheckNumber(number))
        return;
    RunWorker(false, [number, step = std::move(PStep)](TFrmConsole &console) { step(console, number); });
}

void TZapto::CheckIsValidNumber(const QString &PNumberPhone)
{
    RunForNumber(PNumberPhone,
                 [=](TFrmConsole &console, const QString &number) { console.CheckIsValidNumber(number); });
}

void TZapto::NewCheckIsValidNumber(const QString &PNumberPhone)
{
    RunForNumber(PNumberPhone,
                 [=](TFrmConsole &console, const QString &number) { console.NewCheckIsValidNumber(number); });
}

void TZapto::GroupAddParticipant(const QString &PIDGroup, const QString &PNumber)
{
    // Only the participant number is checked; PIDGroup reaches the console as given, even empty.
    RunForNumber(PNumber, [=](TFrmConsole &console, const QString &number) {
        console.GroupAddParticipant(PIDGroup, number);
    });
}

void TZapto::GroupRemoveParticipant(const QString &PIDGroup, const QString &PNumber)
{
    RunForNumber(PNumber, [=](TFrmConsole &console, const QString &number) {
        console.GroupRemoveParticipant(PIDGroup, number);
    });
}

void TZapto::GroupPromoteParticipant(const QString &PIDGroup, const QString &PNumber)
{
    RunForNumber(PNumber, [=](TFrmConsole &console, const QString &number) {
        console.GroupPromoteParticipant(PIDGroup, number);
    });
}

void TZapto::GroupDemoteParticipant(const QString &PIDGroup, const QString &PNumber)
{
    RunForNumber(PNumber, [=](TFrmConsole &console, const QString &number) {
        console.GroupDemoteParticipant(PIDGroup, number);
    });
}

void TZapto::GroupDelete(const QString &PIDGroup)
{
    // Group ids and links are checked only for non-blank content and are not normalised. The event
    // carries the value itself as info.
    if (!Preamble() || !CheckContent(PIDGroup, PIDGroup))
        return;
    RunWorker(false, [PIDGroup](TFrmConsole &console) { console.GroupDelete(PIDGroup); });
}

void TZapto::GroupLeave(const QString &PIDGroup)
{
    if (!Preamble() || !CheckContent(PIDGroup, PIDGroup))
        return;
    RunWorker(false, [PIDGroup](TFrmConsole &console) { console.GroupLeave(PIDGroup); });
}

void TZapto::GroupJoinViaLink(const QString &PLinkGroup)
{
    if (!Preamble() || !CheckContent(PLinkGroup, PLinkGroup))
        return;
    RunWorker(false, [PLinkGroup](TFrmConsole &console) { console.GroupJoinViaLink(PLinkGroup); });
}

void TZapto::GroupRemoveInviteLink(const QString &PIDGroup)
{
    if (!Preamble() || !CheckContent(PIDGroup, PIDGroup))
        return;
    RunWorker(false, [PIDGroup](TFrmConsole &console) { console.revokeGroupInviteLink(PIDGroup); });
}

void TZapto::listGroupContacts(const QString &PIDGroup)
{
    if (!Preamble() || !CheckContent(PIDGroup, PIDGroup))
        return;
    // Both requests run in one step, contacts first and admins second, after the same zero wait.
    RunWorker(false, [PIDGroup](TFrmConsole &console) {
        console.listGroupContacts(PIDGroup);
        console.listGroupAdmins(PIDGroup);
    });
}

void TZapto::Logtout()
{
    if (!Preamble())
        return;
    // The logout goes through the workers like the group commands, but with no random wait.
    RunWorker(false, [](TFrmConsole &console) { console.Logout(); });
}

// --- Direct commands

void TZapto::ReadMessages(const QString &vID)
{
    // Direct commands call the console at once on the calling thread, with no worker and no wait.
    if (!Preamble())
        return;
    // vID is neither normalised nor checked. AutoDelete alone chooses whether reading also deletes
    // the chat's messages.
    if (FConfig->AutoDelete())
        FConsole->ReadMessagesAndDelete(vID);
    else
        FConsole->ReadMessages(vID);
}

void TZapto::GetStatusContact(const QString &PNumber)
{
    if (!Preamble())
        return;
    QString number = PNumber;
    if (!CheckNumber(number))
        return;
    FConsole->getStatus(number);
}

void TZapto::CleanALLChat(const QString &PNumber)
{
    if (!Preamble())
        return;
    QString number = PNumber;
    if (!CheckNumber(number))
        return;
    FConsole->CleanChat(number);
}

void TZapto::GetGroupInviteLink(const QString &PIDGroup)
{
    if (!Preamble() || !CheckContent(PIDGroup, PIDGroup))
        return;
    FConsole->getGroupInviteLink(PIDGroup);
}

void TZapto::SetProfileName(const QString &vName)
{
    if (!Preamble())
        return;
    // The name is passed on even when empty; there is no content check.
    FConsole->setNewName(vName);
}

void TZapto::SetStatus(const QString &vStatus)
{
    if (!Preamble())
        return;
    // The status is passed on even when empty, as with the name above.
    FConsole->setNewStatus(vStatus);
}

void TZapto::GetMe()
{
    if (!Preamble())
        return;
    FConsole->fGetMe();
}

// The commands from here on skip Preamble: they reach the console whenever one exists, even while
// the application is closing.
void TZapto::GetAllContacts()
{
    // Passes false here, while the dispatcher's Th_Initializing step passes true.
    if (FConsole)
        FConsole->GetAllContacts(false);
}

void TZapto::GetAllGroups()
{
    if (FConsole)
        FConsole->GetAllGroups(false);
}

void TZapto::GetAllChats()
{
    if (FConsole)
        FConsole->GetAllChats();
}

void TZapto::GetBatteryStatus()
{
    if (FConsole)
        FConsole->GetBatteryLevel();
}

void TZapto::CheckIsConnected()
{
    if (FConsole)
        FConsole->CheckIsConnected();
}

void TZapto::getProfilePicThumb(const QString &AProfilePicThumbURL)
{
    if (FConsole)
        FConsole->GetProfilePicThumbURL(AProfilePicThumbURL);
}
