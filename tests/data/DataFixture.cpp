/*
 * Test support for the data module: seeding the company parameter row, reading one SQL value, and
 * the fixture that starts a TBotDAO on the test database. SetUp seeds the database and writes the
 * profile and ini into the program folder before the module is started from that folder. It then
 * fails the test if starting raised any message box.
 */
#include "DataFixture.h"

#include "services/funcoes.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace pakumo::test {

void seedParametros(const TestDatabase &db)
{
    db.exec(
        QStringLiteral("insert into parametros (empresa, fantasia, fone, cnpj, site, google_chave, "
                       "motoboy_horaini_funcionamento, motoboy_horafin_funcionamento, lisqueta_tempocoleta, "
                       "lisqueta_calculokm) values (1, 'Pakumo Entregas Ágeis 🏍', '(81) 3333-4444', "
                       "'12.345.678/0001-90', "
                       "'http://enderecos.local', 'chave-123', '08:00:00', '18:00:00', 30, 'G')"));
}

QVariant scalar(const TestDatabase &db, const QString &sql)
{
    QSqlQuery query(db.connection());
    // A failed query and a query with no row both throw, with the driver's error and the SQL in
    // the message, so a check never reads an empty value.
    if (!query.exec(sql) || !query.next())
        throw std::runtime_error((query.lastError().text() + QStringLiteral(" in: ") + sql).toStdString());
    return query.value(0);
}

void DataModuleTest::SetUp()
{
    seedParametros(db);
    folder.writeProfile(QStringLiteral("LOJA"), profileFor(db));
    folder.writeIni(QStringLiteral("LOJA"));
    // The profile and ini above must already exist, because start points the module at this
    // folder.
    FDao = start();
    ASSERT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'\n').toStdString();
}

std::unique_ptr<TBotDAO> DataModuleTest::start(TBotDAOOptions options)
{
    // An empty ProgramDir falls back to the fixture's folder. Tests can still start a module
    // elsewhere by passing one.
    if (options.ProgramDir.isEmpty())
        options.ProgramDir = folder.path();
    return std::make_unique<TBotDAO>(std::move(options));
}

} // namespace pakumo::test
