/*
 * Checks whether a conversation holds what its next action needs, returning the first shortfall as
 * text, or an empty string when nothing is missing. The address check is shared by both entry
 * points. It tests pickup before delivery and each text before its point, so the message names the
 * earliest gap.
 */
#include "bot/RequisitosConversa.h"

#include "bot/BotConversa.h"
#include "geo/Distance.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool Positivo(double valor)
{
    // NaN, infinities, zero and negatives all count as missing, so a value left at its default 0
    // never passes.
    return std::isfinite(valor) && valor > 0;
}

QString Enderecos(const TBotConversa &c)
{
    if (c.EnderecoColeta.trimmed().isEmpty())
        return u"no pickup address"_s;
    if (!pontoValido(c.LatOrigem, c.LngOrigem))
        return u"no valid pickup point"_s;
    if (c.EnderecoEntrega.trimmed().isEmpty())
        return u"no delivery address"_s;
    if (!pontoValido(c.LatDestino, c.LngDestino))
        return u"no valid delivery point"_s;
    return {};
}

} // namespace

namespace RequisitosConversa {

QString ParaRegistrar(const TBotConversa &c)
{
    if (c.Cliente <= 0)
        return u"no customer"_s;
    if (QString falta = Enderecos(c); !falta.isEmpty())
        return falta;
    if (!Positivo(c.Valor))
        return u"no value"_s;
    return {};
}

QString ParaRetomar(qint32 situacao, const TBotConversa &c)
{
    // Any other situation code is refused before the step is looked at.
    if (situacao != saNova && situacao != saEmAtendimento && situacao != saEmEspera)
        return u"unknown situation %1"_s.arg(situacao);
    // The steps the dialogue's messages set (see TDialogo::TratarResposta).
    switch (c.Etapa) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 6:
    case 7:
    case 8:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 20:
        break;
    default:
        return u"unknown step %1"_s.arg(c.Etapa);
    }
    // New and waiting conversations start at the greeting with their next message: their step is
    // never read.
    if (situacao != saEmAtendimento)
        return {};
    if (c.Cliente <= 0)
        return u"no customer"_s;
    // Steps 4 and 6 need the offered address candidates; 7 and 16 need both addresses with valid
    // points; 8 also needs a positive distance and value. The other listed steps need only the
    // customer.
    switch (c.Etapa) {
    case 4:
    case 6:
        if (c.Listaendereco_aux.isEmpty())
            return u"no address candidates at step %1"_s.arg(c.Etapa);
        break;
    case 7:
    case 16:
        return Enderecos(c);
    case 8:
        if (QString falta = Enderecos(c); !falta.isEmpty())
            return falta;
        if (!Positivo(c.Km))
            return u"no distance"_s;
        if (!Positivo(c.Valor))
            return u"no value"_s;
        break;
    default:
        break;
    }
    return {};
}

} // namespace RequisitosConversa
