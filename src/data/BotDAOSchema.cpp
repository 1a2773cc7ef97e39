#include "BotDAO.h"

#include "DataLogging.h"

#include <QStringList>

#include <exception>

namespace {

// Additions the robot needs in the ERP. There is no version bookkeeping: every start runs them all
// and a statement already applied is refused by the server, which is fine.
const QStringList kEsquema{
    QStringLiteral("CREATE TABLE tbl_listanegra (  listaNegra_id int(11) NOT NULL AUTO_INCREMENT,  "
                   "listaNegra_fone varchar(20) DEFAULT NULL,  PRIMARY KEY (listaNegra_id)) ENGINE=InnoDB "
                   "DEFAULT CHARSET=utf8;"),
    QStringLiteral("CREATE TABLE tbl_cardapio (   cardapio_id int(11) NOT NULL AUTO_INCREMENT,   "
                   "cardapio_imagem longblob,   PRIMARY KEY (cardapio_id) ) ENGINE=InnoDB AUTO_INCREMENT=0 "
                   "DEFAULT CHARSET=utf8; "),
    QStringLiteral("CREATE TABLE tbl_endereco (   endereco_id int(11) NOT NULL AUTO_INCREMENT,   "
                   "endereco_imagem longblob,   PRIMARY KEY (endereco_id) ) ENGINE=InnoDB AUTO_INCREMENT=0 "
                   "DEFAULT CHARSET=utf8; "),
    QStringLiteral("alter table items_atendimento add(id_conversa varchar(30) );"),
    QStringLiteral("alter table pedido add(id_conversa varchar(30) );"),
    // Conversations in progress, so that a restart loses nobody. The fields go as JSON bytes: the
    // texts carry emoji, whatever the connection's character set.
    QStringLiteral(
        "CREATE TABLE tbl_conversa (  conversa_contato varchar(64) NOT NULL,  conversa_nome "
        "varchar(120) DEFAULT NULL,  conversa_situacao int(11) NOT NULL,  conversa_etapa int(11) "
        "NOT NULL,  conversa_ordem bigint(20) NOT NULL,  conversa_prazo bigint(20) NOT NULL DEFAULT "
        "0,  conversa_dados longblob,  PRIMARY KEY (conversa_contato)) ENGINE=InnoDB DEFAULT "
        "CHARSET=utf8mb4;"),
    // Chats a person of the company took over, so that the robot keeps out of them after a restart.
    // Apart from tbl_conversa: a paused chat holds no conversation, and the conversations' rows are
    // removed by contact when they end.
    QStringLiteral(
        "CREATE TABLE tbl_conversa_pausa (  pausa_contato varchar(64) NOT NULL,  pausa_fim "
        "bigint(20) NOT NULL,  PRIMARY KEY (pausa_contato)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;"),
};

} // namespace

void TBotDAO::AtualizarEsquema()
{
    // Without a server every statement would fail the same way, each after its own connect attempt.
    try {
        con.EnsureConnected();
    } catch (const std::exception &e) {
        qCInfo(lcData) << "schema additions skipped:" << e.what();
        return;
    }
    for (const QString &sql : kEsquema) {
        try {
            Qatualizador.Close();
            Qatualizador.SetSQL(sql);
            Qatualizador.ExecSQL();
        } catch (const std::exception &e) {
            qCDebug(lcData) << "schema addition refused:" << e.what();
        }
    }
}
