/*
 * Checks the text that describes a customer's delivery and its current status. seedRun stores a
 * delivery for customer 42 with fixed values, and report builds the text those values should give.
 */
#include "DataFixture.h"

using namespace pakumo::test;

namespace {

QString report(const QString &numero, const QString &situacao)
{
    // The number is padded to four digits (7 becomes 0007; 12345 stays as it is). The seconds of
    // 14:30:59 are dropped. Distance and value use Brazilian format: 3.25 becomes 3,25 and 1234.5
    // becomes R$ 1.234,50. Each \n is a literal backslash and n.
    return QStringLiteral("🏍 Entrega: *") + numero +
           QStringLiteral("* \\nData: 05/03/2024 - 14:30 \\n\\n🏡 *Origem:* ") +
           QStringLiteral("Rua da Aurora, 10\\n\\n🏡 *Destino:* Av. Boa Viagem, 500\\nCompl.: 2ª porta \\n") +
           QStringLiteral(
               "Resp. receb.: Conceição \\n\\nDistância: 3,25 km \\nValor: R$ 1.234,50\\nSituação atual: *") +
           situacao + QStringLiteral("*");
}

void seedRun(const TestDatabase &db, int codigo, const QString &status)
{
    // Every row goes to customer 42. Only the code and the status change between calls.
    db.exec(QStringLiteral(
                "insert into rota (codigo, cliente, status, data_cadastro, hora_cadastro, endereco_coleta, "
                "endereco_entrega, km, observacao, responsavel_entrega, valor, hora_aceito) values "
                "(%1, 42, '%2', '2024-03-05', '14:30:59', 'Rua da Aurora, 10', 'Av. Boa Viagem, 500', "
                "3.25, '2ª porta', 'Conceição', 1234.5, '14:40:00')")
                .arg(codigo)
                .arg(status));
}

} // namespace

TEST_F(DataModuleTest, StatusReportReadsAsItsPiecesForEveryStatus)
{
    struct Case
    {
        const char *status;
        QString texto;
    };
    const Case cases[] = {
        {"A", QStringLiteral("Solicitado")},
        {"I", QStringLiteral("Com entregador")},
        {"R", QStringLiteral("Mercadoria retirada")},
        {"E", QStringLiteral("Entrega efetivada")},
        {"F", QStringLiteral("Entrega faturada")},
        {"D", QStringLiteral("Recibo devolvido")},
        {"C", QStringLiteral("Entrega cancelada")},
        {"M", QStringLiteral("Entregador definido")},
        {"X", QString()},
    };
    for (const Case &c : cases) {
        // Emptied each time, so a single row with code 7 exists.
        db.exec(QStringLiteral("delete from rota"));
        seedRun(db, 7, QString::fromLatin1(c.status));
        EXPECT_EQ(dao().verificaStatusEntrega(7, 42), report(QStringLiteral("0007"), c.texto)) << c.status;
        EXPECT_FALSE(dao().qaux.Active());
    }
}

TEST_F(DataModuleTest, StatusReportOnlyForTheCustomersOwnRun)
{
    seedRun(db, 7, QStringLiteral("A"));
    seedRun(db, 12345, QStringLiteral("E"));
    EXPECT_EQ(dao().verificaStatusEntrega(12345, 42),
              report(QStringLiteral("12345"), QStringLiteral("Entrega efetivada")));
    // The same code asked for by another customer gives an empty string.
    EXPECT_EQ(dao().verificaStatusEntrega(7, 43), QString());
    // A code with no row gives an empty string.
    EXPECT_EQ(dao().verificaStatusEntrega(8, 42), QString());
}
