#include "BotDAO.h"

#include "DataLogging.h"

#include <QList>
#include <QStringList>

#include <exception>

namespace {

// One addition the robot needs in the ERP: the table (and column) it creates, and how.
struct TAdicao
{
    QString Tabela;
    QString Coluna; // empty: the addition creates the table
    QString Sql;
};

// There is no version bookkeeping: every start looks for each addition and runs what is missing.
const QList<TAdicao> kEsquema{
    {QStringLiteral("tbl_listanegra"), {}, QStringLiteral("CREATE TABLE tbl_listanegra (  listaNegra_id int(11) NOT NULL AUTO_INCREMENT,  "
                   "listaNegra_fone varchar(20) DEFAULT NULL,  PRIMARY KEY (listaNegra_id)) ENGINE=InnoDB "
                   "DEFAULT CHARSET=utf8;")},
    {QStringLiteral("tbl_cardapio"), {}, QStringLiteral("CREATE TABLE tbl_cardapio (   cardapio_id int(11) NOT NULL AUTO_INCREMENT,   "
                   "cardapio_imagem longblob,   PRIMARY KEY (cardapio_id) ) ENGINE=InnoDB AUTO_INCREMENT=0 "
                   "DEFAULT CHARSET=utf8; ")},
    {QStringLiteral("tbl_endereco"), {}, QStringLiteral("CREATE TABLE tbl_endereco (   endereco_id int(11) NOT NULL AUTO_INCREMENT,   "
                   "endereco_imagem longblob,   PRIMARY KEY (endereco_id) ) ENGINE=InnoDB AUTO_INCREMENT=0 "
                   "DEFAULT CHARSET=utf8; ")},
    {QStringLiteral("items_atendimento"), QStringLiteral("id_conversa"),
     QStringLiteral("alter table items_atendimento add(id_conversa varchar(30) );")},
    {QStringLiteral("pedido"), QStringLiteral("id_conversa"),
     QStringLiteral("alter table pedido add(id_conversa varchar(30) );")},
    // Conversations in progress, so that a restart loses nobody. The fields go as JSON bytes: the
    // texts carry emoji, whatever the connection's character set.
    {QStringLiteral("tbl_conversa"), {}, QStringLiteral(
        "CREATE TABLE tbl_conversa (  conversa_contato varchar(64) NOT NULL,  conversa_nome "
        "varchar(120) DEFAULT NULL,  conversa_situacao int(11) NOT NULL,  conversa_etapa int(11) "
        "NOT NULL,  conversa_ordem bigint(20) NOT NULL,  conversa_prazo bigint(20) NOT NULL DEFAULT "
        "0,  conversa_dados longblob,  PRIMARY KEY (conversa_contato)) ENGINE=InnoDB DEFAULT "
        "CHARSET=utf8mb4;")},
    // Chats a person of the company took over, so that the robot keeps out of them after a restart.
    // Apart from tbl_conversa: a paused chat holds no conversation, and the conversations' rows are
    // removed by contact when they end.
    {QStringLiteral("tbl_conversa_pausa"), {}, QStringLiteral(
        "CREATE TABLE tbl_conversa_pausa (  pausa_contato varchar(64) NOT NULL,  pausa_fim "
        "bigint(20) NOT NULL,  PRIMARY KEY (pausa_contato)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;")},
    // The phone number behind a WhatsApp id that is no phone number ("...@lid"), as the page gave it
    // once: later messages from that id are recognised without it.
    {QStringLiteral("tbl_contato_fone"), {}, QStringLiteral(
        "CREATE TABLE tbl_contato_fone (  contato_id varchar(64) NOT NULL,  contato_fone varchar(20) "
        "NOT NULL,  PRIMARY KEY (contato_id),  KEY contato_fone (contato_fone)) ENGINE=InnoDB DEFAULT "
        "CHARSET=utf8mb4;")},
};

} // namespace

bool TBotDAO::ExisteNoEsquema(const QString &tabela, const QString &coluna)
{
    Qatualizador.Close();
    if (coluna.isEmpty()) {
        Qatualizador.SetSQL(QStringLiteral("select count(*) as n from information_schema.tables where "
                                           "table_schema = database() and table_name = :tabela"));
    } else {
        Qatualizador.SetSQL(QStringLiteral("select count(*) as n from information_schema.columns where "
                                           "table_schema = database() and table_name = :tabela and "
                                           "column_name = :coluna"));
        Qatualizador.ParamByName(QStringLiteral("coluna"), coluna);
    }
    Qatualizador.ParamByName(QStringLiteral("tabela"), tabela);
    Qatualizador.Open();
    const bool existe = Qatualizador.FieldByName(QStringLiteral("n")).AsInteger() > 0;
    Qatualizador.Close();
    return existe;
}

QStringList TBotDAO::AdicoesQueFaltam()
{
    QStringList faltam;
    for (const TAdicao &adicao : kEsquema) {
        if (!ExisteNoEsquema(adicao.Tabela, adicao.Coluna))
            faltam.append(adicao.Coluna.isEmpty() ? adicao.Tabela : adicao.Tabela + u'.' + adicao.Coluna);
    }
    return faltam;
}

void TBotDAO::AtualizarEsquema()
{
    // Without a server every statement would fail the same way, each after its own connect attempt.
    try {
        con.EnsureConnected();
    } catch (const std::exception &e) {
        qCInfo(lcData) << "schema additions skipped:" << e.what();
        return;
    }
    for (const TAdicao &adicao : kEsquema) {
        try {
            // Looked for first: a start on a complete schema says nothing.
            if (ExisteNoEsquema(adicao.Tabela, adicao.Coluna))
                continue;
            Qatualizador.Close();
            Qatualizador.SetSQL(adicao.Sql);
            Qatualizador.ExecSQL();
            qCInfo(lcData).noquote() << "schema addition made:" << adicao.Tabela << adicao.Coluna;
        } catch (const std::exception &e) {
            qCWarning(lcData).noquote() << "schema addition refused:" << adicao.Tabela << adicao.Coluna
                                        << e.what();
        }
    }
}
