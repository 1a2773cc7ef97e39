#include "bot/ConversasGravadas.h"

#include "bot/BotConversa.h"
#include "bot/BotLogging.h"
#include "data/BotDAO.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

QJsonArray Lista(const QStringList &textos)
{
    return QJsonArray::fromStringList(textos);
}

QStringList Textos(const QJsonValue &valor)
{
    QStringList textos;
    for (const QJsonValue &v : valor.toArray())
        textos << v.toString();
    return textos;
}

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
    const QJsonObject dados{
        {u"tipoUsuario"_s, c.TipoUsuario},
        {u"telefone"_s, c.Telefone},
        {u"idMensagem"_s, c.IDMensagem},
        {u"idsMensagem"_s, Lista(c.IdsMensagem)},
        {u"nome"_s, c.Nome},
        {u"responsavel"_s, c.Responsavel},
        {u"descricao"_s, c.Descricao},
        {u"pergunta"_s, c.Pergunta},
        {u"resposta"_s, c.Resposta},
        {u"lat"_s, c.Lat},
        {u"lng"_s, c.Lng},
        {u"latOrigem"_s, c.LatOrigem},
        {u"lngOrigem"_s, c.LngOrigem},
        {u"latDestino"_s, c.LatDestino},
        {u"lngDestino"_s, c.LngDestino},
        {u"candidatos"_s, Lista(c.Listaendereco_aux)},
        {u"cidadeOrigem"_s, c.CidadeOrigem},
        {u"ruaOrigem"_s, c.RuaOrigem},
        {u"numeroOrigem"_s, c.NumeroOrigem},
        {u"bairroOrigem"_s, c.BairroOrigem},
        {u"ruaDestino"_s, c.RuaDestino},
        {u"numeroDestino"_s, c.NumeroDestino},
        {u"bairroDestino"_s, c.BairroDestino},
        {u"cidadeDestino"_s, c.CidadeDestino},
        {u"formaPagto"_s, c.Forma_pagto},
        {u"apelido"_s, c.Apelido},
        {u"complemento"_s, c.Complemento},
        {u"idEntrega"_s, c.IDEntrega},
        {u"data"_s, c.Data.toString(Qt::ISODate)},
        {u"enderecoCliente"_s, c.EnderecoCliente},
        {u"enderecoColeta"_s, c.EnderecoColeta},
        {u"enderecoEntrega"_s, c.EnderecoEntrega},
        {u"idInc"_s, c.IDInc},
        {u"km"_s, c.Km},
        {u"valor"_s, c.Valor},
        {u"usuario"_s, c.Usuario},
        {u"cliente"_s, c.Cliente},
        {u"opcaoEntrega"_s, c.Opcaoentrega},
        {u"tipoCalculo"_s, c.Tipo_calculo},
    };
    r.Dados = QJsonDocument(dados).toJson(QJsonDocument::Compact);
    return r;
}

void TConversasGravadas::Aplicar(const TConversaGravada &r, TBotConversa &c)
{
    const QJsonObject d = QJsonDocument::fromJson(r.Dados).object();
    c.ID = r.Contato;
    c.Etapa = r.Etapa;
    c.Ordem = r.Ordem;
    c.TipoUsuario = d.value(u"tipoUsuario"_s).toInt() == tpAdm ? tpAdm : tpCliente;
    c.Telefone = d.value(u"telefone"_s).toString();
    c.IDMensagem = d.value(u"idMensagem"_s).toDouble();
    c.IdsMensagem = Textos(d.value(u"idsMensagem"_s));
    c.Nome = d.contains(u"nome"_s) ? d.value(u"nome"_s).toString() : r.Nome;
    c.Responsavel = d.value(u"responsavel"_s).toString();
    c.Descricao = d.value(u"descricao"_s).toString();
    c.Pergunta = d.value(u"pergunta"_s).toString();
    c.Resposta = d.value(u"resposta"_s).toString();
    c.Lat = d.value(u"lat"_s).toDouble();
    c.Lng = d.value(u"lng"_s).toDouble();
    c.LatOrigem = d.value(u"latOrigem"_s).toDouble();
    c.LngOrigem = d.value(u"lngOrigem"_s).toDouble();
    c.LatDestino = d.value(u"latDestino"_s).toDouble();
    c.LngDestino = d.value(u"lngDestino"_s).toDouble();
    c.Listaendereco_aux = Textos(d.value(u"candidatos"_s));
    c.CidadeOrigem = d.value(u"cidadeOrigem"_s).toString();
    c.RuaOrigem = d.value(u"ruaOrigem"_s).toString();
    c.NumeroOrigem = d.value(u"numeroOrigem"_s).toString();
    c.BairroOrigem = d.value(u"bairroOrigem"_s).toString();
    c.RuaDestino = d.value(u"ruaDestino"_s).toString();
    c.NumeroDestino = d.value(u"numeroDestino"_s).toString();
    c.BairroDestino = d.value(u"bairroDestino"_s).toString();
    c.CidadeDestino = d.value(u"cidadeDestino"_s).toString();
    c.Forma_pagto = d.value(u"formaPagto"_s).toString();
    c.Apelido = d.value(u"apelido"_s).toString();
    c.Complemento = d.value(u"complemento"_s).toString();
    c.IDEntrega = d.value(u"idEntrega"_s).toInt();
    c.Data = QDateTime::fromString(d.value(u"data"_s).toString(), Qt::ISODate);
    c.EnderecoCliente = d.value(u"enderecoCliente"_s).toString();
    c.EnderecoColeta = d.value(u"enderecoColeta"_s).toString();
    c.EnderecoEntrega = d.value(u"enderecoEntrega"_s).toString();
    c.IDInc = d.value(u"idInc"_s).toInt();
    c.Km = d.value(u"km"_s).toDouble();
    c.Valor = d.value(u"valor"_s).toDouble();
    c.Usuario = d.value(u"usuario"_s).toInt();
    c.Cliente = d.value(u"cliente"_s).toInt();
    c.Opcaoentrega = d.value(u"opcaoEntrega"_s).toString();
    c.Tipo_calculo = d.value(u"tipoCalculo"_s).toString();
}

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
    FFalhando = false;
    return true;
}

void TConversasGravadas::Gravar(const TBotConversa &conversa)
{
    // Removals that failed go first: a row left behind would come back at the next start.
    for (const QString &contato : FApagar.values())
        Apagar(contato);
    const TConversaGravada registro = Registro(conversa);
    const auto anterior = FGravadas.constFind(registro.Contato);
    if (anterior != FGravadas.cend() && Igual(*anterior, registro))
        return;
    if (Executar("conversation", "written", registro.Contato, [&] { FDao.GravarConversa(registro); }))
        FGravadas.insert(registro.Contato, registro);
    else
        FGravadas.remove(registro.Contato);
}

void TConversasGravadas::Apagar(const QString &contato)
{
    FGravadas.remove(contato);
    if (Executar("conversation", "removed", contato, [&] { FDao.ApagarConversa(contato); }))
        FApagar.remove(contato);
    else
        FApagar.insert(contato);
}

QList<TConversaGravada> TConversasGravadas::Ler()
{
    QList<TConversaGravada> conversas;
    if (!Executar("conversation", "read", u"list"_s, [&] { conversas = FDao.ConversasGravadas(); }))
        return {};
    for (const TConversaGravada &c : std::as_const(conversas))
        FGravadas.insert(c.Contato, c);
    return conversas;
}

void TConversasGravadas::GravarPausa(const QString &contato, qint64 fim)
{
    Executar("pause of", "written", contato, [&] { FDao.GravarPausa(contato, fim); });
}

QHash<QString, qint64> TConversasGravadas::LerPausas(qint64 agora)
{
    QHash<QString, qint64> pausas;
    if (!Executar("pause", "read", u"list"_s, [&] { pausas = FDao.PausasGravadas(agora); }))
        return {};
    return pausas;
}
