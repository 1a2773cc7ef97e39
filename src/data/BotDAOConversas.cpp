/*
 * Saves conversations in progress and paused chats to tbl_conversa and tbl_conversa_pausa, and
 * reads them back. Each method runs on the qconversas dataset and closes it before and after use.
 * GravarConversas wraps a batch of saves and deletions in one server transaction through con. The
 * single-row methods run the same statements outside any transaction.
 */
#include "BotDAO.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

void TBotDAO::GravarConversa(const TConversaGravada &conversa)
{
    qconversas.Close();
    // REPLACE on the contact key means that saving a conversation again overwrites its row.
    qconversas.SetSQL(u"REPLACE INTO tbl_conversa (conversa_contato, conversa_nome, conversa_situacao, "
                      u"conversa_etapa, conversa_ordem, conversa_prazo, conversa_dados) VALUES (:contato, "
                      u":nome, :situacao, :etapa, :ordem, :prazo, :dados)"_s);
    qconversas.ParamByName(u"contato"_s, conversa.Contato);
    qconversas.ParamByName(u"nome"_s, conversa.Nome);
    qconversas.ParamByName(u"situacao"_s, conversa.Situacao);
    qconversas.ParamByName(u"etapa"_s, conversa.Etapa);
    qconversas.ParamByName(u"ordem"_s, conversa.Ordem);
    qconversas.ParamByName(u"prazo"_s, conversa.Prazo);
    qconversas.ParamByName(u"dados"_s, conversa.Dados);
    qconversas.ExecSQL();
    qconversas.Close();
}

void TBotDAO::GravarConversas(const QList<TConversaGravada> &gravar, const QStringList &apagar)
{
    // Runs while the connection check is still on, so a dead connection is reopened before the
    // transaction starts rather than inside it.
    con.Run(u"START TRANSACTION"_s, {}, TDAOConnection::TAccess::Write);
    // A connection lost in the middle must fail the rest, not reopen and go on outside the transaction.
    con.SetCheckBeforeUse(false);
    // The guard turns the check back on however the function leaves, including through the rethrow
    // below.
    const auto verificar = qScopeGuard([this] { con.SetCheckBeforeUse(true); });
    try {
        for (const TConversaGravada &conversa : gravar)
            GravarConversa(conversa);
        for (const QString &contato : apagar)
            ApagarConversa(contato);
        con.Run(u"COMMIT"_s, {}, TDAOConnection::TAccess::Write);
    } catch (...) {
        try {
            // No ROLLBACK is sent when the connection is already closed, for instance after
            // RunChecked disconnected on a lost connection.
            if (con.Connected())
                con.Run(u"ROLLBACK"_s, {}, TDAOConnection::TAccess::Write);
        } catch (const std::exception &) {
            con.Disconnect(); // the server drops what the transaction did
        }
        // The caller sees the original failure, not the rollback's.
        throw;
    }
}

void TBotDAO::ApagarConversa(const QString &contato)
{
    qconversas.Close();
    qconversas.SetSQL(u"DELETE FROM tbl_conversa WHERE conversa_contato = :contato"_s);
    qconversas.ParamByName(u"contato"_s, contato);
    qconversas.ExecSQL();
    qconversas.Close();
}

QList<TConversaGravada> TBotDAO::ConversasGravadas()
{
    qconversas.Close();
    // Ordering by conversa_ordem returns waiting contacts in creation order, with the contact
    // breaking ties.
    qconversas.SetSQL(u"SELECT conversa_contato, conversa_nome, conversa_situacao, conversa_etapa, "
                      u"conversa_ordem, conversa_prazo, conversa_dados FROM tbl_conversa "
                      u"ORDER BY conversa_ordem, conversa_contato"_s);
    qconversas.Open();
    QList<TConversaGravada> conversas;
    for (qconversas.First(); !qconversas.Eof(); qconversas.Next()) {
        TConversaGravada c;
        c.Contato = qconversas.Field(0).AsString();
        c.Nome = qconversas.Field(1).AsString();
        c.Situacao = qconversas.Field(2).AsInteger();
        c.Etapa = qconversas.Field(3).AsInteger();
        c.Ordem = qconversas.Field(4).AsLargeInt();
        c.Prazo = qconversas.Field(5).AsLargeInt();
        c.Dados = qconversas.Field(6).AsBytes();
        conversas << c;
    }
    qconversas.Close();
    return conversas;
}

void TBotDAO::GravarPausa(const QString &contato, qint64 fim)
{
    qconversas.Close();
    qconversas.SetSQL(
        u"REPLACE INTO tbl_conversa_pausa (pausa_contato, pausa_fim) VALUES (:contato, :fim)"_s);
    qconversas.ParamByName(u"contato"_s, contato);
    qconversas.ParamByName(u"fim"_s, fim);
    qconversas.ExecSQL();
    qconversas.Close();
}

QHash<QString, qint64> TBotDAO::PausasGravadas(qint64 agora)
{
    qconversas.Close();
    // Expired pauses are deleted first, including one ending exactly at agora, so the returned map
    // holds only pauses still running.
    qconversas.SetSQL(u"DELETE FROM tbl_conversa_pausa WHERE pausa_fim <= :agora"_s);
    qconversas.ParamByName(u"agora"_s, agora);
    qconversas.ExecSQL();
    qconversas.Close();
    qconversas.SetSQL(u"SELECT pausa_contato, pausa_fim FROM tbl_conversa_pausa"_s);
    qconversas.Open();
    QHash<QString, qint64> pausas;
    for (qconversas.First(); !qconversas.Eof(); qconversas.Next())
        pausas.insert(qconversas.Field(0).AsString(), qconversas.Field(1).AsLargeInt());
    qconversas.Close();
    return pausas;
}
