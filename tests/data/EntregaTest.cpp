/*
 * Checks how the data module records a delivery run into the rota table and what insereEntrega
 * returns. Each test builds a TDadosEntrega, inserts it, and reads the row back by the returned
 * code through the test database's own connection. The tests cover the column mapping and fixed
 * values, the defaults for empty texts, the payment conversion, codes under two concurrent
 * modules, and 0 on a failed insert.
 */
#include "DataFixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <latch>
#include <thread>

using namespace pakumo::test;

namespace {

// Every field is filled, with accented letters, ordinal signs and emoji, so any change to stored
// text shows up.
TDadosEntrega entregaCompleta()
{
    TDadosEntrega e;
    e.Apelido = QStringLiteral("Escritório nº 2 🏢");
    e.Nome = QStringLiteral("Padaria São João");
    e.Complemento = QStringLiteral("2ª porta, 1º andar");
    e.Responsavel = QStringLiteral("Conceição");
    e.Cliente = 42;
    e.Data = QDate(2024, 3, 5);
    e.Valor = 1234.5;
    e.Km = 3.2;
    e.EnderecoColeta = QStringLiteral("Rua da Aurora, 10, Boa Vista, Recife");
    e.EnderecoEntrega = QStringLiteral("Av. Boa Viagem, 500 ✅, Boa Viagem, Recife");
    e.LatOrigem = -8.0631;
    e.LngOrigem = -34.8711;
    e.LatDestino = -8.1189;
    e.LngDestino = -34.8953;
    e.Forma_pagto = QStringLiteral("3");
    return e;
}

QSqlRecord rotaRow(const TestDatabase &db, qint32 codigo)
{
    QSqlQuery query(db.connection());
    query.exec(QStringLiteral("select * from rota where codigo = %1").arg(codigo));
    // With no row for that code the record is empty, and each value read from it is null or zero.
    return query.next() ? query.record() : QSqlRecord();
}

} // namespace

TEST_F(DataModuleTest, RecordedRunHoldsEveryValueUnchanged)
{
    const TDadosEntrega e = entregaCompleta();
    const qint32 codigo = dao().insereEntrega(e);
    ASSERT_GT(codigo, 0);
    EXPECT_FALSE(dao().qaux.Active());

    const QSqlRecord r = rotaRow(db, codigo);
    const auto text = [&r](const char *column) { return r.value(QString::fromLatin1(column)).toString(); };
    // The nickname fills both descricao and destino, and the customer name goes to origem.
    EXPECT_EQ(text("descricao"), e.Apelido);
    EXPECT_EQ(text("destino"), e.Apelido);
    EXPECT_EQ(text("origem"), e.Nome);
    EXPECT_EQ(text("observacao"), e.Complemento);
    EXPECT_EQ(text("responsavel_entrega"), e.Responsavel);
    EXPECT_EQ(text("endereco_coleta"), e.EnderecoColeta);
    EXPECT_EQ(text("endereco_entrega"), e.EnderecoEntrega);
    // These columns take fixed values no matter what the input holds.
    EXPECT_EQ(text("notas"), QStringLiteral("NÃO INFORMADO"));
    EXPECT_EQ(text("responsavel_coleta"), QStringLiteral("NÃO INFORMADO"));
    EXPECT_EQ(text("status"), QStringLiteral("A"));
    EXPECT_EQ(text("veiculo"), QStringLiteral("M"));
    for (const char *column : {"empresa", "usuario_cadastro"})
        EXPECT_EQ(r.value(QString::fromLatin1(column)).toInt(), 1) << column;
    // Columns the run does not set are stored as 0, while the sending columns stay null until the
    // run is sent.
    for (const char *column : {"motoboy", "pontos", "produto", "pedido"})
        EXPECT_EQ(r.value(QString::fromLatin1(column)).toInt(), 0) << column;
    for (const char *column : {"data_envio", "hora_envio", "usuario_envio"})
        EXPECT_TRUE(r.isNull(QString::fromLatin1(column))) << column;
    EXPECT_EQ(r.value(QStringLiteral("cliente")).toInt(), 42);
    EXPECT_EQ(r.value(QStringLiteral("forma_pagto")).toInt(), 3);
    EXPECT_EQ(r.value(QStringLiteral("data_cadastro")).toDate(), e.Data);
    EXPECT_TRUE(r.value(QStringLiteral("hora_cadastro")).toTime().isValid());
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("valor")).toDouble(), 1234.5);
    // total is expected to equal valor.
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("total")).toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("km")).toDouble(), 3.2);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("lat_coleta")).toDouble(), e.LatOrigem);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("long_coleta")).toDouble(), e.LngOrigem);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("lat_entrega")).toDouble(), e.LatDestino);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("long_entrega")).toDouble(), e.LngDestino);
}

TEST_F(DataModuleTest, EmptyTextsAreRecordedAsNotInformedAndPaymentAsAnInteger)
{
    struct Case
    {
        QString formaPagto;
        int stored;
    };
    // Payment text that is not a whole number, such as "abc", empty or "2.5", is stored as 0; "3"
    // is stored as 3.
    const Case cases[] = {
        {QStringLiteral("3"), 3}, {QStringLiteral("abc"), 0}, {QString(), 0}, {QStringLiteral("2.5"), 0}};
    for (const Case &c : cases) {
        TDadosEntrega e;
        e.Cliente = 42;
        e.Data = QDate(2024, 3, 5);
        e.Forma_pagto = c.formaPagto;
        const qint32 codigo = dao().insereEntrega(e);
        ASSERT_GT(codigo, 0);
        const QSqlRecord r = rotaRow(db, codigo);
        // With every text left empty, these columns hold the "not informed" marker.
        for (const char *column : {"descricao", "origem", "destino", "observacao", "responsavel_entrega"})
            EXPECT_EQ(r.value(QString::fromLatin1(column)).toString(), QStringLiteral("NÃO INFORMADO"))
                << column;
        // The collection address is the exception: it is stored as an empty string, not the marker
        // and not null.
        EXPECT_EQ(r.value(QStringLiteral("endereco_coleta")).toString(), QString());
        EXPECT_FALSE(r.isNull(QStringLiteral("endereco_coleta")));
        EXPECT_EQ(r.value(QStringLiteral("forma_pagto")).toInt(), c.stored) << c.formaPagto.toStdString();
    }
}

TEST_F(DataModuleTest, EachRunGetsTheNumberOfItsOwnInsert)
{
    // Two robots record runs for the same customer at the same time, each on its own connection.
    ProgramFolder otherFolder;
    otherFolder.writeProfile(QStringLiteral("LOJA"), profileFor(db));
    otherFolder.writeIni(QStringLiteral("LOJA"));
    constexpr int kRuns = 100;
    // Both threads wait here so their inserts overlap instead of running one after the other.
    std::latch ready(2);
    const auto record = [&ready](TBotDAO &dao, const QString &who, QList<QPair<qint32, QString>> &got) {
        ready.arrive_and_wait();
        for (int i = 0; i < kRuns; ++i) {
            TDadosEntrega e;
            e.Cliente = 42;
            e.Data = QDate::currentDate();
            // Nicknames A0 to A99 and B0 to B99 are unique, so each returned code can be checked
            // against the row it names.
            e.Apelido = who + QString::number(i);
            got.append({dao.insereEntrega(e), e.Apelido});
        }
    };
    QList<QPair<qint32, QString>> mine;
    QList<QPair<qint32, QString>> theirs;
    std::thread other([&] {
        // The second module is built inside its thread from a folder of its own, so it has a
        // separate connection.
        TBotDAO dao({otherFolder.path(), {}});
        record(dao, QStringLiteral("B"), theirs);
    });
    record(dao(), QStringLiteral("A"), mine);
    other.join();

    QStringList wrong;
    for (const auto &[codigo, apelido] : mine + theirs) {
        // A code of 0, or a row whose descricao is another run's nickname, counts as wrong.
        if (codigo == 0 || rotaRow(db, codigo).value(QStringLiteral("descricao")).toString() != apelido)
            wrong << apelido + QStringLiteral(" -> ") + QString::number(codigo);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral(", ")).toStdString();
}

TEST_F(DataModuleTest, RunThatCannotBeRecordedGivesZero)
{
    // Without this column the insert fails, and the module must return 0 and still close its
    // auxiliary query.
    db.exec(QStringLiteral("alter table rota drop column veiculo"));
    EXPECT_EQ(dao().insereEntrega(entregaCompleta()), 0);
    EXPECT_FALSE(dao().qaux.Active());
}
