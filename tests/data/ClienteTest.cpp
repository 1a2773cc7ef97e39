/*
 * Checks the data module's customer lookup by phone number against a small customer table. It
 * finds only active rows whose option is 'CLIENTE', by either phone column, whether or not the
 * number has the mobile 9. It fills a TDadosCliente record on a hit and resets it to defaults on a
 * miss. The lookup is also compared, input by input, with a helper that runs the same search with
 * the number written into the SQL text.
 */
#include "DataFixture.h"

#include "services/funcoes.h"

#include <QSqlQuery>

using namespace pakumo::test;

namespace {

class ClienteTest : public DataModuleTest
{
protected:
    // On top of the base fixture's parameter row, adds city 4 and five customers: 10 and 11 active
    // mobiles (11 in fone2, with nulls everywhere else), 12 an active landline, 13 inactive and 14
    // a supplier.
    void SetUp() override
    {
        DataModuleTest::SetUp();
        db.exec(QStringLiteral("insert into cidade (codigo, nome) values (4, 'Jaboatão')"));
        db.exec(QStringLiteral(
            "insert into cliente (codigo, razao, fone1, fone2, ativo, opcao, cidade, latitude, longitude, "
            "tipo_calculo, forma_pagto) values "
            "(10, 'Padaria São João', '81 99876-5432', null, 'S', 'CLIENTE', 4, -8.11, -34.9, 'AUTOMATICO', "
            "'3'), "
            "(11, 'Farmácia Ágil', '81 3030-1010', '81 99123-4567', 'S', 'CLIENTE', null, null, null, null, "
            "null), "
            "(12, 'Loja Fixa', '81 3456-7890', null, 'S', 'CLIENTE', 4, 0, 0, 'MANUAL', '1'), "
            "(13, 'Inativo', '81 97777-0000', null, 'N', 'CLIENTE', 4, 0, 0, null, null), "
            "(14, 'Fornecedor', '81 96666-0000', null, 'S', 'FORNECEDOR', 4, 0, 0, null, null)"));
    }

    // The lookup as a statement with the number written into its text, for comparison.
    qint32 byConcatenatedStatement(const QString &telefone)
    {
        // Both spellings come from the treated number. With a 10-character t such as 8198765432, a
        // is "81 99876-5432" (9 added) and b is "81 9876-5432". Any other length takes the second
        // branch, where the 9 goes into b instead.
        const QString t = retornaFoneTratado(telefone);
        const bool dez = t.size() == 10;
        const QString a = dez ? t.mid(0, 2) + " 9" + t.mid(2, 4) + "-" + t.mid(6, 4)
                              : t.mid(0, 2) + " " + t.mid(2, 5) + "-" + t.mid(7, 4);
        const QString b = dez ? t.mid(0, 2) + " " + t.mid(2, 4) + "-" + t.mid(6, 4)
                              : t.mid(0, 2) + " 9" + t.mid(2, 5) + "-" + t.mid(7, 4);
        // Double-quoted literals here are string values to the database in use, and the four ORs
        // try both spellings in both phone columns. The first matching code is returned; 0 means
        // no row.
        QSqlQuery query(db.connection());
        query.exec("select cliente.codigo from cliente where ( (cliente.fone2 = \"" + b +
                   "\") or (cliente.fone2 = \"" + a + "\") or (cliente.fone1 = \"" + b +
                   "\") or (cliente.fone1 = \"" + a +
                   "\"))  and cliente.ativo = \"S\" and cliente.opcao = \"CLIENTE\" ");
        return query.next() ? query.value(0).toInt() : 0;
    }
};

// Inputs and the customer code each must give, with 0 for no match, including input too short to
// hold a number.
const struct
{
    const char *telefone;
    qint32 codigo;
} kTelefones[] = {
    {"5581998765432", 10}, // with the 9, stored in fone1
    {"558198765432", 10},  // without the 9
    {"5581991234567", 11}, // stored in fone2
    {"558191234567", 11},
    {"558134567890", 12}, // landline as stored
    {"5581934567890", 0}, // a 9 the stored landline does not have
    {"5581977770000", 0}, // inactive
    {"5581966660000", 0}, // not a customer
    {"5581912345678", 0},
    {"55", 0},
    {"", 0},
};

} // namespace

TEST_F(ClienteTest, FindsActiveCustomersByEitherPhoneWithAndWithoutTheNine)
{
    for (const auto &c : kTelefones) {
        // Preset to a non-empty value so a miss is seen to clear it.
        QString nome = QStringLiteral("antes");
        TDadosCliente dados;
        EXPECT_EQ(dao().verificaCliente(QString::fromLatin1(c.telefone), nome, dados), c.codigo)
            << c.telefone;
        EXPECT_EQ(dados.Codigo, c.codigo);
        // The lookup must not leave its auxiliary query open, on a hit or a miss.
        EXPECT_FALSE(dao().qaux.Active());
        // On a miss the record falls back to defaults: payment "0", empty calculation type and
        // zero coordinates.
        if (c.codigo == 0) {
            EXPECT_EQ(nome, QString());
            EXPECT_EQ(dados.Forma_pagto, QStringLiteral("0"));
            EXPECT_EQ(dados.Tipo_calculo, QString());
            EXPECT_EQ(dados.LatOrigem, 0.0);
            EXPECT_EQ(dados.LngOrigem, 0.0);
        }
    }
}

TEST_F(ClienteTest, FoundCustomerBringsItsRegisteredData)
{
    QString nome;
    TDadosCliente dados;
    ASSERT_EQ(dao().verificaCliente(QStringLiteral("5581998765432"), nome, dados), 10);
    EXPECT_EQ(nome, QStringLiteral("Padaria São João"));
    EXPECT_EQ(dados.Nome, nome);
    // The city name comes from the cidade row that customer 10 points to.
    EXPECT_EQ(dados.CidadeOrigem, QStringLiteral("Jaboatão"));
    EXPECT_DOUBLE_EQ(dados.LatOrigem, -8.11);
    EXPECT_DOUBLE_EQ(dados.LngOrigem, -34.9);
    EXPECT_EQ(dados.Tipo_calculo, QStringLiteral("AUTOMATICO"));
    EXPECT_EQ(dados.Forma_pagto, QStringLiteral("3"));

    // Customer 11 has a null city and payment, so both come back empty. This differs from a miss,
    // where payment is "0".
    ASSERT_EQ(dao().verificaCliente(QStringLiteral("5581991234567"), nome, dados), 11);
    EXPECT_EQ(dados.CidadeOrigem, QString());
    EXPECT_EQ(dados.Forma_pagto, QString());
}

// Every table input must give the same code as the concatenated statement, so binding changes no
// result for ordinary numbers.
TEST_F(ClienteTest, BoundPhonesFindTheSameCustomersAsTheNumberWrittenIntoTheStatement)
{
    for (const auto &c : kTelefones) {
        QString nome;
        TDadosCliente dados;
        EXPECT_EQ(dao().verificaCliente(QString::fromLatin1(c.telefone), nome, dados),
                  byConcatenatedStatement(QString::fromLatin1(c.telefone)))
            << c.telefone;
    }
}

TEST_F(ClienteTest, QuotesInTheNumberAreOnlyText)
{
    // Written into the statement, this "number" turns every phone test into a true one.
    const QString telefone = QStringLiteral("55\"<9||\"acdef");
    EXPECT_NE(byConcatenatedStatement(telefone), 0);
    QString nome;
    TDadosCliente dados;
    // The same text passed to the data module must match no customer.
    EXPECT_EQ(dao().verificaCliente(telefone, nome, dados), 0);
}
