#pragma once

#include <QString>

#include <functional>

// Situation of a conversation; the stored value is the member's position.
enum TSituacaoConversa : quint8
{
    saIndefinido,    // just created, not yet placed
    saNova,          // the next interaction starts the dialogue from the greeting
    saEmAtendimento, // being served
    saEmEspera,      // waiting for a free place; receives no replies
    saInativa,       // fell silent; the manager ends it
    saFinalizada,    // finished; ended like saInativa
};

enum TTipoUsuario : quint8
{
    tpCliente,
    tpAdm
};

class TBotConversa;

// Notification about one conversation.
using TNotifyConversa = std::function<void(TBotConversa *conversa)>;

// The member's name as written in code ("saNova"), as the operator's log shows it.
QString NomeSituacao(TSituacaoConversa situacao);
