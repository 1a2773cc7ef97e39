// The restore of a saved conversation: a tbl_conversa row with any situation, step and data. A row
// that is accepted must meet what its step needs, and write back to a row that is accepted the same.
#include "FuzzMain.h"

#include "bot/BotConversa.h"
#include "bot/ConversasGravadas.h"
#include "bot/RequisitosConversa.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    IniciarFuzz(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Two bytes for the situation and the step, the rest is the data column.
    if (size < 2)
        return 0;
    TConversaGravada row;
    row.Contato = QStringLiteral("5581998765432@c.us");
    row.Nome = QStringLiteral("Maria");
    row.Situacao = static_cast<qint8>(data[0]);
    row.Etapa = static_cast<qint8>(data[1]);
    row.Ordem = 1;
    row.Dados = QByteArray(reinterpret_cast<const char *>(data + 2), static_cast<qsizetype>(size - 2));

    TBotConversa conversa;
    if (!TConversasGravadas::Aplicar(row, conversa).isEmpty())
        return 0;
    if (!RequisitosConversa::ParaRetomar(row.Situacao, conversa).isEmpty())
        std::abort();

    TConversaGravada again = TConversasGravadas::Registro(conversa);
    again.Situacao = row.Situacao; // the manager sets it; Registro reads it from the live conversation
    TBotConversa restored;
    if (!TConversasGravadas::Aplicar(again, restored).isEmpty())
        std::abort();
    TConversaGravada third = TConversasGravadas::Registro(restored);
    if (third.Dados != again.Dados || third.Etapa != again.Etapa)
        std::abort();
    return 0;
}
