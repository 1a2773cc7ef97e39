/*
 * Checks how the data module prices a delivery from its distance and customer, and how it joins a
 * customer's address into one line. The fixture adds three freight bands: 0–5 km with a null
 * customer, 5.01–10 km with customer 0, and 0–5 km for customer 42.
 */
#include "DataFixture.h"

using namespace pakumo::test;

namespace {

class FreteTest : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        db.exec(QStringLiteral("insert into tabela_valor_raio (km1, km2, valor, cliente) values "
                               "(0, 5, 10.00, null), (5.01, 10, 15.00, 0), (0, 5, 8.00, 42)"));
    }
};

} // namespace

TEST_F(FreteTest, PriceComesFromTheBandOfTheDistanceToTheHundredth)
{
    struct Case
    {
        double km;
        qint32 cliente;
        double valor;
    };
    // The distance is rounded to hundredths before the band is chosen. So 5.004 rounds to 5.00 and
    // falls in the first band, and 5.006 rounds to 5.01 and falls in the second. Customer 42 at 7
    // km has no band of its own and gets 15.00. A distance in no band, such as 12, gives 0.
    const Case cases[] = {
        {3.2, 7, 10.00}, {5.004, 7, 10.00}, {5.006, 7, 15.00}, {12, 7, 0},
        {0, 7, 10.00},   {10, 7, 15.00},    {5.005, 7, 10.00}, // 500.5 hundredths go to the even 500
        {3, 42, 8.00},   {7, 42, 15.00},    {3, 7, 10.00},     {12, 42, 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(dao().RetornaValorFrete(c.km, c.cliente), c.valor)
            << c.km << " km, cliente " << c.cliente;
    // The price lookup must leave the shared auxiliary query closed.
    EXPECT_FALSE(dao().qaux.Active());
}

TEST_F(FreteTest, CustomerAddressIsOneLineWithItsSeparators)
{
    db.exec(QStringLiteral("insert into bairro (codigo, nome) values (3, 'Boa Viagem')"));
    db.exec(QStringLiteral("insert into cidade (codigo, nome) values (4, 'Recife')"));
    db.exec(QStringLiteral(
        "insert into cliente (codigo, razao, endereco, numero, complemento, bairro, cidade) values "
        "(42, 'Padaria', 'Av. Conselheiro Aguiar', '1º andar', 'sala 2', 3, 4), "
        "(43, 'Sem bairro', 'Rua da Aurora', '10', null, null, 4)"));
    // The complement 'sala 2' does not appear: only street, number, district and city are joined.
    EXPECT_EQ(dao().retornaEnderecoCliente(42),
              QStringLiteral("Av. Conselheiro Aguiar, 1º andar, Boa Viagem, Recife"));
    // A null district still leaves its place between the separators.
    EXPECT_EQ(dao().retornaEnderecoCliente(43), QStringLiteral("Rua da Aurora, 10, , Recife"));
    // An unknown customer gives the separators alone, not an empty string.
    EXPECT_EQ(dao().retornaEnderecoCliente(999), QStringLiteral(", , , "));
}
