/*
 * Mirrors each conversation in progress to the ERP and reads the saved ones back at start.
 * Registro turns a conversation into a row whose data is its fields as compact JSON, and Aplicar
 * turns a row back into a conversation and checks it. Gravar and Apagar either call the DAO at
 * once or, with SetAgrupar on, collect a round in FRodada and FRodadaApagar until FecharRodada
 * sends it in one call. FGravadas holds each contact's row as last written, so an unchanged
 * conversation is skipped, and FApagar keeps failed removals until the next Gravar retries them.
 * Every DAO call goes through Executar, which turns a std::exception into a false result and one
 * shared failure flag.
 */
#include "bot/ConversasGravadas.h"

#include "bot/BotConversa.h"
#include "bot/BotLogging.h"
#include "bot/DadosConversa.h"
#include "bot/RequisitosConversa.h"
#include "bot/TelefonesContato.h"
#include "data/BotDAO.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <exception>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Field by field, so Gravar can skip a write whose row would equal the one the ERP already holds.
bool Igual(const TConversaGravada &a, const TConversaGravada &b)
{
    return a.Contato == b.Contato && a.Nome == b.Nome && a.Situacao == b.Situacao && a.Etapa == b.Etapa &&
           a.Ordem == b.Ordem && a.Prazo == b.Prazo && a.Dados == b.Dados;
}

} // namespace

TConversasGravadas::TConversasGravadas(TBotDAO &dao)
    : FDao(dao)
{}

TConversaGravada TConversasGravadas::Registro(const TBotConversa &c)
{
    TConversaGravada r;
    r.Contato = c.ID;
    r.Nome = c.Nome;
    r.Situacao = c.Situacao();
    r.Etapa = c.Etapa;
    r.Ordem = c.Ordem;
    r.Prazo = c.Prazo();
    r.Dados = QJsonDocument(TDadosConversa(c).ToJsonObject()).toJson(QJsonDocument::Compact);
    return r;
}

// The conversation's fields are set before any check, so on a failure it is left partly changed.
QString TConversasGravadas::Aplicar(const TConversaGravada &r, TBotConversa &c)
{
    c.ID = r.Contato;
    c.Nome = r.Nome; // kept when the data lacks it
    c.Etapa = r.Etapa;
    c.Ordem = r.Ordem;
    QJsonParseError erro;
    const QJsonDocument dados = QJsonDocument::fromJson(r.Dados, &erro);
    if (erro.error != QJsonParseError::NoError)
        return u"data is no JSON: "_s + erro.errorString();
    if (!dados.isObject())
        return u"data is no JSON object"_s;
    TJsonErrors erros;
    // Runs after Nome is set, so a name in the data replaces the row's column.
    TDadosConversa(c).FromJsonObject(dados.object(), erros);
    if (!erros.isEmpty())
        return erros.join(u"; "_s);
    // The contact checks come after the data, because Telefone is only known once it has been
    // read.
    if (r.Contato.isEmpty())
        return u"no contact"_s;
    // The greeting looks the customer up by this number: a phone id's own, or for another id the
    // one the page gave beside it (none when unknown).
    const qsizetype arroba = r.Contato.indexOf(u'@');
    // With no '@' (index -1) or one at the start, the row fails. For a contact "123@x" judged a
    // phone id, Telefone must be "123"; otherwise Telefone must already equal what
    // TTelefonesContato::Numero gives for it.
    if (arroba <= 0 ||
        (TTelefonesContato::IdDeTelefone(r.Contato) ? c.Telefone != r.Contato.left(arroba)
                                                    : c.Telefone != TTelefonesContato::Numero(c.Telefone)))
        return u"phone does not match the contact"_s;
    if (r.Ordem < 0 || r.Prazo < 0)
        return u"negative order or deadline"_s;
    // Last check; it depends on the situation and on the fields just read, and yields an empty
    // text when the row may come back.
    return RequisitosConversa::ParaRetomar(r.Situacao, c);
}

// FFalhando is shared by writes, removals and reads, so one failure streak of any kind is warned
// about once.
bool TConversasGravadas::Executar(const char *oque, const char *acao, const QString &contato,
                                  const std::function<void()> &sql)
{
    try {
        sql();
    } catch (const std::exception &e) {
        // Once per outage: every change of every conversation would repeat it.
        if (!FFalhando)
            qCWarning(lcBot).noquote()
                << oque << contato << "not" << acao << "in the ERP (kept in memory):" << e.what();
        FFalhando = true;
        return false;
    }
    if (FFalhando)
        qCInfo(lcBot) << "conversations are written to the ERP again";
    // Cleared on each success, so the next failure warns again.
    FFalhando = false;
    return true;
}

void TConversasGravadas::Gravar(const TBotConversa &conversa)
{
    // Removals that failed go first: a row left behind would come back at the next start.
    ApagarPendentes();
    const TConversaGravada registro = Registro(conversa);
    const auto anterior = FGravadas.constFind(registro.Contato);
    // FGravadas holds the last row written or queued, so an identical row costs no DAO call.
    if (anterior != FGravadas.cend() && Igual(*anterior, registro))
        return;
    if (FAgrupar) {
        // A contact removed and then written again in the same round keeps only the write.
        FRodadaApagar.removeAll(registro.Contato);
        const auto mesma = [&](const TConversaGravada &r) { return r.Contato == registro.Contato; };
        // One row per contact stays in the round: the newest, at the end.
        FRodada.removeIf(mesma);
        FRodada << registro;
        FGravadas.insert(registro.Contato, registro);
        return;
    }
    // On failure the cached row goes, so the next Gravar with the same data tries again instead of
    // matching it.
    if (Executar("conversation", "written", registro.Contato, [&] { FDao.GravarConversa(registro); }))
        FGravadas.insert(registro.Contato, registro);
    else
        FGravadas.remove(registro.Contato);
}

void TConversasGravadas::FecharRodada()
{
    if (FRodada.isEmpty() && FRodadaApagar.isEmpty())
        return;
    // The round is emptied before the call, so a failed round is not sent again as a whole by the
    // next FecharRodada.
    const QList<TConversaGravada> gravar = std::exchange(FRodada, {});
    const QStringList apagar = std::exchange(FRodadaApagar, {});
    const QString quantos = u"%1 written, %2 removed"_s.arg(gravar.size()).arg(apagar.size());
    if (Executar("conversations", "stored", quantos, [&] { FDao.GravarConversas(gravar, apagar); }))
        return;
    // None of it is in the ERP: written again with the next change, or when the ERP is back.
    for (const TConversaGravada &r : gravar)
        FGravadas.remove(r.Contato);
    for (const QString &contato : apagar)
        FApagar.insert(contato);
}

void TConversasGravadas::ApagarPendentes()
{
    // Iterates over a copy, since Apagar removes from FApagar.
    for (const QString &contato : FApagar.values())
        Apagar(contato);
}

void TConversasGravadas::Apagar(const QString &contato)
{
    FGravadas.remove(contato);
    // In a round the removal replaces any queued write of the contact and leaves FApagar; a failed
    // round puts it back there.
    if (FAgrupar) {
        FRodada.removeIf([&](const TConversaGravada &r) { return r.Contato == contato; });
        if (!FRodadaApagar.contains(contato))
            FRodadaApagar << contato;
        FApagar.remove(contato);
        return;
    }
    if (Executar("conversation", "removed", contato, [&] { FDao.ApagarConversa(contato); }))
        FApagar.remove(contato);
    else
        FApagar.insert(contato);
}

QList<TConversaGravada> TConversasGravadas::Ler()
{
    QList<TConversaGravada> conversas;
    // A failed read returns nothing and leaves FGravadas untouched.
    if (!Executar("conversation", "read", u"list"_s, [&] { conversas = FDao.ConversasGravadas(); }))
        return {};
    QList<TConversaGravada> sas;
    for (const TConversaGravada &c : std::as_const(conversas)) {
        // A throwaway conversation, used only to run Aplicar's checks on the row.
        TBotConversa prova;
        const QString falha = Aplicar(c, prova);
        if (!falha.isEmpty()) {
            // Gone for good: the contact's next message starts at the greeting.
            qCWarning(lcBot).noquote() << "saved conversation of" << c.Contato << "dropped:" << falha;
            Apagar(c.Contato);
            continue;
        }
        // Cached as written, so a conversation restored unchanged is not written back.
        FGravadas.insert(c.Contato, c);
        sas << c;
    }
    return sas;
}

void TConversasGravadas::GravarPausa(const QString &contato, qint64 fim)
{
    // The outcome is not kept: a failed pause write is only logged through Executar and not
    // retried here.
    Executar("pause of", "written", contato, [&] { FDao.GravarPausa(contato, fim); });
}

QHash<QString, qint64> TConversasGravadas::LerPausas(qint64 agora)
{
    QHash<QString, qint64> pausas;
    if (!Executar("pause", "read", u"list"_s, [&] { pausas = FDao.PausasGravadas(agora); }))
        return {};
    return pausas;
}
