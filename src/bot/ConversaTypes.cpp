/*
 * Maps each conversation situation to its enumerator's name as text, for the operator's log.
 */
#include "bot/ConversaTypes.h"

using namespace Qt::StringLiterals;

QString NomeSituacao(TSituacaoConversa situacao)
{
    switch (situacao) {
    case saIndefinido:
        return u"saIndefinido"_s;
    case saNova:
        return u"saNova"_s;
    case saEmAtendimento:
        return u"saEmAtendimento"_s;
    case saEmEspera:
        return u"saEmEspera"_s;
    case saInativa:
        return u"saInativa"_s;
    case saFinalizada:
        return u"saFinalizada"_s;
    }
    // Reached only for a value outside the enum's members, which yields an empty string.
    return QString();
}
