#pragma once

#include "data/ConversaGravada.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class TBotConversa;
class TBotDAO;

// Keeps the manager's conversations in progress in the ERP, so that a restart of the program carries
// on with every one of them: written whole when it changed, removed when it ends, read back at the
// service start; so are the pauses of the chats a person of the company serves. A failed write is
// logged and retried with the next change; what is in memory never depends on it.
class TConversasGravadas final
{
public:
    explicit TConversasGravadas(TBotDAO &dao);
    TConversasGravadas(const TConversasGravadas &) = delete;
    TConversasGravadas &operator=(const TConversasGravadas &) = delete;

    // Writes the conversation unless the ERP already holds it as it is.
    void Gravar(const TBotConversa &conversa);
    void Apagar(const QString &contato);
    // Removals that failed, tried again.
    void ApagarPendentes();
    // On: Gravar and Apagar only note the change, and FecharRodada writes all of a round's changes
    // in one transaction.
    void SetAgrupar(bool agrupar) { FAgrupar = agrupar; }
    void FecharRodada();
    // The sound conversations the ERP holds, in creation order; empty (and logged) when they cannot be
    // read. A row that fails Aplicar's checks is logged with its reason and removed.
    QList<TConversaGravada> Ler();
    // The pause of a chat a person of the company serves, until fim (ms since the epoch).
    void GravarPausa(const QString &contato, qint64 fim);
    // The pauses not ended at agora (ended ones go); empty (and logged) when they cannot be read.
    QHash<QString, qint64> LerPausas(qint64 agora);

    static TConversaGravada Registro(const TBotConversa &conversa);
    // Every field but the situation and the countdown, which the manager sets. Returns why the row
    // must not come back (a field that does not parse, an unknown situation or step, a step without
    // what the dialogue gathered before it; see RequisitosConversa), or an empty text.
    static QString Aplicar(const TConversaGravada &registro, TBotConversa &conversa);

private:
    bool Executar(const char *oque, const char *acao, const QString &contato,
                  const std::function<void()> &sql);

    TBotDAO &FDao;
    QHash<QString, TConversaGravada> FGravadas; // as last written, per contact
    QSet<QString> FApagar;                      // ended, but the removal failed
    bool FFalhando = false;                     // the last access failed (logged once)
    bool FAgrupar = false;
    QList<TConversaGravada> FRodada; // written in this round, in order (one per contact)
    QStringList FRodadaApagar;       // removed in this round
};
