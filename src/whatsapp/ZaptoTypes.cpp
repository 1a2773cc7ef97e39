/*
 * Converts TTypeHeader values to and from their code names, and gives each TStatusType a fixed
 * Portuguese text. One name table, built once in a function-local static and indexed by enum
 * value, serves both TypeHeaderName and StrToTypeHeader. StatusFixedText is a plain switch that
 * never reads the translated text table.
 */
#include "whatsapp/ZaptoTypes.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

const std::array<QString, TTypeHeaderCount> &typeHeaderNames()
{
    // Entries must follow the enum order exactly, because the index is the enum value. Surplus
    // entries would not compile against the array size. Missing ones would leave null names at the
    // end.
    static const std::array<QString, TTypeHeaderCount> names = {
        u"Th_None"_s,
        u"Th_GetAllContacts"_s,
        u"Th_GetAllChats"_s,
        u"Th_GetUnreadMessages"_s,
        u"Th_GetAllGroupContacts"_s,
        u"Th_GetBatteryLevel"_s,
        u"Th_GetQrCodeForm"_s,
        u"Th_GetQrCodeWEB"_s,
        u"Th_GetMyNumber"_s,
        u"Th_OnChangeConnect"_s,
        u"Th_GetReserv1"_s,
        u"Th_GetReserv2"_s,
        u"Th_GetReserv3"_s,
        u"Th_GetReserv4"_s,
        u"Th_GetReserv5"_s,
        u"Th_GetReserv6"_s,
        u"Th_GetReserv7"_s,
        u"Th_GetCheckIsValidNumber"_s,
        u"Th_GetCheckIsConnected"_s,
        u"Th_GetProfilePicThumb"_s,
        u"Th_getAllGroups"_s,
        u"Th_getAllGroupAdmins"_s,
        u"Th_Disconnected"_s,
        u"Th_Disconnecting"_s,
        u"Th_Connected"_s,
        u"Th_ConnectedDown"_s,
        u"Th_Connecting"_s,
        u"Th_ConnectingFt_Desktop"_s,
        u"Th_ConnectingFt_HTTP"_s,
        u"Th_ConnectingNoPhone"_s,
        u"Th_Destroy"_s,
        u"Th_Destroying"_s,
        u"Th_NewSyncContact"_s,
        u"Th_Initializing"_s,
        u"Th_Initialized"_s,
        u"Th_Abort"_s,
        u"Th_ForceDisconnect"_s,
        u"Th_AlterConfig"_s,
        u"Th_GetStatusMessage"_s,
        u"Th_GetGroupInviteLink"_s,
        u"Th_GetMe"_s,
        u"Th_NewCheckIsValidNumber"_s,
        u"Th_OnHumanMessage"_s,
    };
    return names;
}

} // namespace

QString TypeHeaderName(TTypeHeader PTypeHeader)
{
    const int index = static_cast<int>(PTypeHeader);
    // Guards against values cast in from outside the enum's range; those return a null name.
    if (index < 0 || index >= TTypeHeaderCount)
        return QString();
    return typeHeaderNames()[static_cast<std::size_t>(index)];
}

TTypeHeader StrToTypeHeader(const QString &PText)
{
    // Matching ignores case and surrounding whitespace. Empty or all-space input returns Th_None
    // at once.
    const QString text = PText.trimmed().toLower();
    if (text.isEmpty())
        return Th_None;

    const auto &names = typeHeaderNames();
    // Th_None doubles as "not found", so an exact match on Th_None itself also falls through to
    // the fragment pass.
    TTypeHeader found = Th_None;

    // Exact name without the "th_" prefix.
    for (int i = 0; i < TTypeHeaderCount; ++i) {
        // mid(3, 50) drops the "th_" prefix; every name is well under 53 characters, so the rest
        // is kept whole. Example: " GetMe " becomes "getme", which equals the stripped "th_getme",
        // giving Th_GetMe.
        if (names[static_cast<std::size_t>(i)].toLower().mid(3, 50) == text) {
            found = static_cast<TTypeHeader>(i);
            break;
        }
    }

    // Fragments such as "qrcode" select the first member whose full name contains them.
    if (found == Th_None) {
        // The first containing name wins, by enum order. Example: "qrcode" first hits
        // "th_getqrcodeform" at index 6, so it yields Th_GetQrCodeForm, never Th_GetQrCodeWEB.
        // Text that appears in no name leaves Th_None.
        for (int i = 0; i < TTypeHeaderCount; ++i) {
            if (names[static_cast<std::size_t>(i)].toLower().contains(text)) {
                found = static_cast<TTypeHeader>(i);
                break;
            }
        }
    }
    return found;
}

// Each of the twelve statuses has a case; a value cast in from outside the enum falls through to
// the null string at the end.
QString StatusFixedText(TStatusType PStatus)
{
    switch (PStatus) {
    case Zapto_Initialized:
        return u"Conectado com sucesso ao Servidor de serviço"_s;
    case Zapto_Initializing:
        return u"Inicializando Servidor de serviço"_s;
    case Zapto_Destroying:
        return u"Destruindo e fechando Tzapto"_s;
    case Zapto_Destroy:
        return u"TZapto finalizado"_s;
    case Server_Disconnected:
        return u"Não Conectado ao Servidor de serviço e TZapto"_s;
    case Server_Disconnecting:
        return u"Desconectado do Servidor de serviço e TZapto "_s;
    case Server_Connected:
        return u"Servidor de serviço Conectado"_s;
    case Server_ConnectedDown:
        return u"Sessão finalizada via Celular"_s;
    case Server_Connecting:
        return u"Aguarde, Conectando ao Servidor de serviço"_s;
    case Server_ConnectingNoPhone:
        return u"Erro ao conectar, Telefone desligado"_s;
    case Server_ConnectingReaderCode:
        return u"Aguardando leitura QR Code"_s;
    case Server_TimeOut:
        return u"Erro ao conectar (TimeOut)"_s;
    }
    return QString();
}
