#pragma once

#include <QString>

class TBotConversa;

// What a conversation must hold to go on, in one place: checked when a saved conversation comes back
// after a restart and, as the last line of defence, before a run is recorded. Each check returns why
// the conversation falls short, or an empty text.
namespace RequisitosConversa {

// A run is recorded only with its customer, both addresses with their points and a value.
QString ParaRegistrar(const TBotConversa &conversa);

// A saved conversation comes back only in a situation the manager keeps (new, served, waiting), at a
// step the dialogue sets, with what the dialogue gathered before that step when it is being served.
QString ParaRetomar(qint32 situacao, const TBotConversa &conversa);

} // namespace RequisitosConversa
