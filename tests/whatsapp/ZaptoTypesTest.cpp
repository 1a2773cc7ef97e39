/*
 * Checks with GoogleTest how answer names map to TTypeHeader members, the pinned numeric values
 * and names of those members, and the fixed text given for each TStatusType. StrToTypeHeader is
 * tested with a case table and with a round trip over every name from TypeHeaderName, so adding or
 * renumbering a member must keep both passing.
 */
#include "whatsapp/ZaptoTypes.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One table row: the input text and the member StrToTypeHeader must return for it.
struct NameCase
{
    QString text;
    TTypeHeader expected;
};

TEST(StrToTypeHeader, MapsAnswerNames)
{
    // Surrounding spaces and letter case are ignored, and empty or blank text gives Th_None. Where
    // several members contain the text, the expected member pins which one the search picks.
    const std::vector<NameCase> cases = {
        {u" GetMe "_s, Th_GetMe},
        {u"GETME"_s, Th_GetMe},
        {u""_s, Th_None},
        {u"   "_s, Th_None},
        {u"none"_s, Th_None},
        {u"qrcode"_s, Th_GetQrCodeForm},
        {u"getQrCode"_s, Th_GetQrCodeForm},
        {u"get"_s, Th_GetAllContacts},
        {u"getQrCodeWEB"_s, Th_GetQrCodeWEB},
        {u"getQrCodeForm"_s, Th_GetQrCodeForm},
        {u"GetCheckIsValidNumber"_s, Th_GetCheckIsValidNumber},
        {u"getUnreadMessages"_s, Th_GetUnreadMessages},
        {u"getAllGroups"_s, Th_getAllGroups},
        {u"getReserv7"_s, Th_GetReserv7},
        // The exact pass wins over earlier members that merely contain the name.
        {u"connected"_s, Th_Connected},
        {u"connecting"_s, Th_Connecting},
        {u"destroy"_s, Th_Destroy},
        // Fragments and full names only match in the second pass.
        {u"ft_http"_s, Th_ConnectingFt_HTTP},
        {u"Th_GetMe"_s, Th_GetMe},
        {u"th_"_s, Th_None},
        {u"unknownAnswer"_s, Th_None},
        {u"getme2"_s, Th_None},
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(StrToTypeHeader(c.text), c.expected) << c.text.toStdString();
}

TEST(StrToTypeHeader, EveryMemberIsFoundByItsOwnName)
{
    // Round trip over every value below TTypeHeaderCount: each name with its Th_ prefix removed
    // must map back to the same member, in its own case and in upper case, so no two names may
    // match the same text once case is ignored.
    for (int i = 0; i < TTypeHeaderCount; ++i) {
        const auto member = static_cast<TTypeHeader>(i);
        const QString name = TypeHeaderName(member);
        // ASSERT ends the whole test at the first name without the prefix, since mid(3) would
        // otherwise cut real characters.
        ASSERT_TRUE(name.startsWith(u"Th_"_s)) << i;
        EXPECT_EQ(StrToTypeHeader(name.mid(3)), member) << name.toStdString();
        EXPECT_EQ(StrToTypeHeader(name.mid(3).toUpper()), member) << name.toStdString();
    }
}

TEST(TypeHeader, StoredValuesFollowTheProtocolOrder)
{
    const std::vector<std::pair<int, QString>> values = {
        {0, u"Th_None"_s},
        {6, u"Th_GetQrCodeForm"_s},
        {9, u"Th_OnChangeConnect"_s},
        {10, u"Th_GetReserv1"_s},
        {17, u"Th_GetCheckIsValidNumber"_s},
        {20, u"Th_getAllGroups"_s},
        {25, u"Th_ConnectedDown"_s},
        {31, u"Th_Destroying"_s},
        {37, u"Th_AlterConfig"_s},
        {40, u"Th_GetMe"_s},
        {41, u"Th_NewCheckIsValidNumber"_s},
        {42, u"Th_OnHumanMessage"_s},
    };
    // The numeric values follow the protocol, so the count of 43 and sampled positions are pinned,
    // and 43, one past the end, must give an empty name.
    EXPECT_EQ(TTypeHeaderCount, 43);
    for (const auto &[value, name] : values)
        EXPECT_EQ(TypeHeaderName(static_cast<TTypeHeader>(value)), name) << value;
    EXPECT_TRUE(TypeHeaderName(static_cast<TTypeHeader>(43)).isEmpty());
}

TEST(StatusFixedText, GivesTheTextOfEachStatus)
{
    const std::vector<std::pair<TStatusType, QString>> texts = {
        {Zapto_Initialized, u"Conectado com sucesso ao Servidor de serviço"_s},
        {Zapto_Initializing, u"Inicializando Servidor de serviço"_s},
        {Zapto_Destroying, u"Destruindo e fechando Tzapto"_s},
        {Zapto_Destroy, u"TZapto finalizado"_s},
        {Server_Disconnected, u"Não Conectado ao Servidor de serviço e TZapto"_s},
        {Server_Disconnecting, u"Desconectado do Servidor de serviço e TZapto "_s},
        {Server_Connected, u"Servidor de serviço Conectado"_s},
        {Server_ConnectedDown, u"Sessão finalizada via Celular"_s},
        {Server_Connecting, u"Aguarde, Conectando ao Servidor de serviço"_s},
        {Server_ConnectingNoPhone, u"Erro ao conectar, Telefone desligado"_s},
        {Server_ConnectingReaderCode, u"Aguardando leitura QR Code"_s},
        {Server_TimeOut, u"Erro ao conectar (TimeOut)"_s},
    };
    for (const auto &[status, text] : texts) {
        // Texts are compared exactly, including the trailing space of Server_Disconnecting.
        EXPECT_EQ(StatusFixedText(status), text) << int(status);
    }
    EXPECT_EQ(int(Server_TimeOut), 11);
}

} // namespace
