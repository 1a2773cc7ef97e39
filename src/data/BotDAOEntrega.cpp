/*
 * Records a delivery run in the ERP's rota table, finds it again when an insert got no answer, and
 * formats a run's status as a chat message. insereEntrega and procuraEntrega bind the customer,
 * date, time, value and both addresses through the same helpers, horaDe and comoTexto. That lets a
 * run whose insert outcome is unknown be matched on those fields afterwards. All methods share the
 * qaux dataset.
 */
#include "BotDAO.h"

#include "DataLogging.h"
#include "services/FormatSettings.h"

#include <QDateTime>

#include <exception>
#include <utility>

namespace {

// Written into text columns a chat left blank, such as description, origin and complement, and
// always into notes and the pickup contact.
const QString kNaoInformado = QStringLiteral("NÃO INFORMADO");

QString ouNaoInformado(const QString &valor)
{
    // Only an empty value is replaced; whitespace-only text is kept as it is.
    return valor.isEmpty() ? kNaoInformado : valor;
}

// An empty text is stored as such; a null QString would be bound as NULL.
QString comoTexto(const QString &valor)
{
    return valor.isNull() ? QStringLiteral("") : valor;
}

const QString kInsereRota = QStringLiteral(
    "insert into rota(descricao, origem,destino, empresa, cliente, status, usuario_cadastro, data_cadastro, "
    "hora_cadastro, motoboy, pontos, produto, valor, total, observacao,notas, responsavel_coleta, "
    "responsavel_entrega, endereco_coleta, endereco_entrega, lat_coleta, long_coleta, lat_entrega, "
    "long_entrega, km, veiculo, data_envio, hora_envio, usuario_envio, pedido, forma_pagto) values "
    "(:descricao, :origem, :destino, :empresa, :cliente, :status, :usuario_cadastro, :data_cadastro, "
    ":hora_cadastro, :motoboy, :pontos, :produto, :valor, :total, :observacao, :notas, :responsavel_coleta, "
    ":responsavel_entrega, :endereco_coleta, :endereco_entrega,:lat_coleta, :long_coleta, :lat_entrega, "
    ":long_entrega, :km, :veiculo,:data_envio, :hora_envio, :usuario_envio, :pedido, :forma_pagto)");

// Status codes of rota.status and what the report calls them.
const std::pair<const char16_t *, const char16_t *> kSituacoes[] = {
    {u"A", u"Solicitado"},        {u"I", u"Com entregador"},      {u"R", u"Mercadoria retirada"},
    {u"E", u"Entrega efetivada"}, {u"F", u"Entrega faturada"},    {u"D", u"Recibo devolvido"},
    {u"C", u"Entrega cancelada"}, {u"M", u"Entregador definido"},
};

// Dates and times the ERP left empty show as nothing rather than as a made-up day.
QString textoData(const TDAOField &campo)
{
    return campo.IsNull() ? QString() : FormatDateTime(QStringLiteral("dd/mm/yyyy"), campo.AsDate());
}

QString textoHora(const TDAOField &campo)
{
    return campo.IsNull() ? QString() : FormatDateTime(QStringLiteral("hh:mm"), campo.AsTime());
}

// Whole seconds: the column keeps no fraction, and the lookup compares what was sent.
QTime horaDe(const TDadosEntrega &entrega)
{
    // A missing time is read from the clock at each call, so only an entry carrying its own time
    // binds the same value in insert and lookup. For example, 14:05:09.730 is bound as 14:05:09.
    const QTime hora = entrega.Hora.isValid() ? entrega.Hora : QTime::currentTime();
    return QTime(hora.hour(), hora.minute(), hora.second());
}

} // namespace

qint32 TBotDAO::procuraEntrega(const TDadosEntrega &entrega)
{
    // The insert may still be running on the server: its outcome must be final before the look.
    con.EncerrarPerdida();
    qaux.Close();
    // The value is cast to decimal(12,2) so the bound double compares with the stored amount at
    // two decimals. When several runs match, the highest code wins.
    qaux.SetSQL(QStringLiteral("select codigo from rota where cliente = :cliente and data_cadastro = :data "
                               "and hora_cadastro = :hora and valor = cast(:valor as decimal(12,2)) "
                               "and endereco_coleta = :coleta and endereco_entrega = :entrega "
                               "order by codigo desc limit 1"));
    qaux.ParamByName(QStringLiteral("cliente"), entrega.Cliente);
    qaux.ParamByName(QStringLiteral("data"), entrega.Data);
    qaux.ParamByName(QStringLiteral("hora"), horaDe(entrega));
    qaux.ParamByName(QStringLiteral("valor"), entrega.Valor);
    qaux.ParamByName(QStringLiteral("coleta"), comoTexto(entrega.EnderecoColeta));
    qaux.ParamByName(QStringLiteral("entrega"), comoTexto(entrega.EnderecoEntrega));
    qaux.Open();
    // Returns 0 when no row matches.
    const qint32 codigo = qaux.IsEmpty() ? 0 : qaux.FieldByName(QStringLiteral("codigo")).AsInteger();
    qaux.Close();
    return codigo;
}

qint32 TBotDAO::insereEntrega(const TDadosEntrega &conversaAtual)
{
    qint32 result = 0;
    bool ok = false;
    // Text that is not an integer, empty included, is stored as 0. For example, "3" gives 3 and
    // "3a" gives 0.
    int formaPagto = conversaAtual.Forma_pagto.toInt(&ok);
    if (!ok)
        formaPagto = 0;

    qaux.Close();
    qaux.SetSQL(kInsereRota);
    qaux.ParamByName(QStringLiteral("descricao"), ouNaoInformado(conversaAtual.Apelido));
    qaux.ParamByName(QStringLiteral("origem"), ouNaoInformado(conversaAtual.Nome));
    qaux.ParamByName(QStringLiteral("destino"), ouNaoInformado(conversaAtual.Apelido));
    // Company 1 and registering user 1 are fixed. Status "A" is the "Solicitado" entry of
    // kSituacoes.
    qaux.ParamByName(QStringLiteral("empresa"), 1);
    qaux.ParamByName(QStringLiteral("cliente"), conversaAtual.Cliente);
    qaux.ParamByName(QStringLiteral("status"), QStringLiteral("A"));
    qaux.ParamByName(QStringLiteral("usuario_cadastro"), 1);
    qaux.ParamByName(QStringLiteral("data_cadastro"), conversaAtual.Data);
    qaux.ParamByName(QStringLiteral("hora_cadastro"), horaDe(conversaAtual));
    qaux.ParamByName(QStringLiteral("motoboy"), 0);
    qaux.ParamByName(QStringLiteral("pontos"), 0.0);
    qaux.ParamByName(QStringLiteral("produto"), 0);
    qaux.ParamByName(QStringLiteral("valor"), conversaAtual.Valor);
    qaux.ParamByName(QStringLiteral("total"), conversaAtual.Valor);
    qaux.ParamByName(QStringLiteral("km"), conversaAtual.Km);
    qaux.ParamByName(QStringLiteral("observacao"), ouNaoInformado(conversaAtual.Complemento));
    qaux.ParamByName(QStringLiteral("notas"), kNaoInformado);
    qaux.ParamByName(QStringLiteral("responsavel_coleta"), kNaoInformado);
    qaux.ParamByName(QStringLiteral("responsavel_entrega"), ouNaoInformado(conversaAtual.Responsavel));
    qaux.ParamByName(QStringLiteral("endereco_coleta"), comoTexto(conversaAtual.EnderecoColeta));
    qaux.ParamByName(QStringLiteral("endereco_entrega"), comoTexto(conversaAtual.EnderecoEntrega));
    qaux.ParamByName(QStringLiteral("lat_coleta"), conversaAtual.LatOrigem);
    qaux.ParamByName(QStringLiteral("long_coleta"), conversaAtual.LngOrigem);
    qaux.ParamByName(QStringLiteral("lat_entrega"), conversaAtual.LatDestino);
    qaux.ParamByName(QStringLiteral("long_entrega"), conversaAtual.LngDestino);
    qaux.ParamByName(QStringLiteral("veiculo"), QStringLiteral("M"));
    // Typed null QVariants make send date, send time and send user NULL in the new row.
    qaux.ParamByName(QStringLiteral("data_envio"), QVariant(QMetaType(QMetaType::QDate)));
    qaux.ParamByName(QStringLiteral("hora_envio"), QVariant(QMetaType(QMetaType::QTime)));
    qaux.ParamByName(QStringLiteral("usuario_envio"), QVariant(QMetaType(QMetaType::Int)));
    qaux.ParamByName(QStringLiteral("pedido"), 0);
    qaux.ParamByName(QStringLiteral("forma_pagto"), formaPagto);

    try {
        qaux.ExecSQL();
        // The key of this very insert, taken on the same connection: another run recorded for the
        // same customer at the same moment cannot be mistaken for it.
        result = qaux.LastInsertId().toInt();
    } catch (const EDAOIncerto &e) {
        qCWarning(lcData) << "run insert without an answer, to be looked up:" << e.what();
        qaux.Close();
        throw;
    } catch (const std::exception &e) {
        qCWarning(lcData) << "run not recorded:" << e.what();
        result = 0;
    }
    qaux.Close();
    return result;
}

QString TBotDAO::verificaStatusEntrega(qint32 entrega, qint32 cliente)
{
    QString sql = QStringLiteral(
        "select codigo, data_cadastro, hora_cadastro, endereco_coleta, endereco_entrega, km, observacao, "
        "hora_aceito, hora_recolhido, hora_entregue, valor, responsavel_entrega, case when status = ");
    // The CASE is built from kSituacoes, one "when status = "X" then "text"" per entry, so its
    // order follows the table. A status missing from the table gives situacao NULL.
    bool primeira = true;
    for (const auto &[codigo, texto] : kSituacoes) {
        if (!primeira)
            sql += QStringLiteral("     when status = ");
        primeira = false;
        sql += u'"' + QString::fromUtf16(codigo) + u'"' + QStringLiteral(" then ") + u'"' +
               QString::fromUtf16(texto) + u'"';
    }
    // Both numbers are written into the text. The customer condition keeps one customer from
    // reading another's run.
    sql += QStringLiteral(" end as situacao from rota  where rota.codigo = ") + QString::number(entrega) +
           QStringLiteral(" and rota.cliente = ") + QString::number(cliente);

    qaux.Close();
    qaux.SetSQL(sql);
    qaux.Open();
    // A missing run, or a run of another customer, yields a null QString.
    if (qaux.IsEmpty()) {
        qaux.Close();
        return {};
    }
    const auto campo = [this](const char16_t *nome) { return qaux.FieldByName(QString::fromUtf16(nome)); };
    // Each line break is the two characters backslash and n, the same separator ListaMenu joins
    // with.
    const QString resultado =
        QStringLiteral("🏍 Entrega: *") + FormatFloat(QStringLiteral("0000"), campo(u"codigo").AsFloat()) +
        QStringLiteral("* \\n") + QStringLiteral("Data: ") + textoData(campo(u"data_cadastro")) +
        QStringLiteral(" - ") + textoHora(campo(u"hora_cadastro")) + QStringLiteral(" \\n\\n") +
        QStringLiteral("🏡") + QStringLiteral(" *Origem:* ") + campo(u"endereco_coleta").AsString() +
        QStringLiteral("\\n\\n") + QStringLiteral("🏡") + QStringLiteral(" *Destino:* ") +
        campo(u"endereco_entrega").AsString() + QStringLiteral("\\n") + QStringLiteral("Compl.: ") +
        campo(u"observacao").AsString() + QStringLiteral(" \\n") + QStringLiteral("Resp. receb.: ") +
        campo(u"responsavel_entrega").AsString() + QStringLiteral(" \\n\\n") + QStringLiteral("Distância: ") +
        campo(u"km").AsString() + QStringLiteral(" km \\n") + QStringLiteral("Valor: ") +
        FormatFloat(QStringLiteral("R$ #,##0.00"), campo(u"valor").AsFloat()) + QStringLiteral("\\n") +
        QStringLiteral("Situação atual: *") + campo(u"situacao").AsString() + QStringLiteral("*");
    qaux.Close();
    return resultado;
}
