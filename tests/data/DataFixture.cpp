#include "DataFixture.h"

#include "services/funcoes.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace pakumo::test {

ProfileValues profileFor(const TestDatabase &db)
{
    return {db.name(), db.host(), db.user(), db.password(), QString::number(db.port())};
}

ProgramFolder::ProgramFolder()
{
    if (!FDir.isValid())
        throw std::runtime_error("no temporary folder");
}

void ProgramFolder::writeRaw(const QString &name, const QByteArray &bytes)
{
    QFile out(file(name));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write a fixture file");
    out.write(bytes);
}

void ProgramFolder::writeProfile(const QString &name, const ProfileValues &values)
{
    const auto line = [](const char *label, const QString &value) {
        return QString::fromLatin1(label).leftJustified(12, u'.', true) + Desencripta(value) + u'\n';
    };
    const QString text = line("EMPRESA", QStringLiteral("Pakumo")) + line("ESTACAO", QStringLiteral("01")) +
                         line("BANCO", values.database) + line("SERVIDOR", values.host) +
                         line("USUARIO", values.user) + line("SENHA", values.password) +
                         line("PORTA", values.port);
    writeRaw(name + QStringLiteral(".CFG"), text.toUtf8());
}

void ProgramFolder::writeIni(const QString &profile, const QString &cnpj)
{
    QString text = QStringLiteral("[SERVIDOR]\nSERVIDOR LOGADO=") + profile + u'\n';
    if (!cnpj.isEmpty())
        text += QStringLiteral("[ATUALIZADOR]\nCNPJ=") + cnpj + u'\n';
    text += QStringLiteral("[IMPRESSORAS]\nOUTRAS4=Balcão 4\nTIPO4=EPSON\n");
    writeRaw(QStringLiteral("ERP.INI"), text.toUtf8());
}

QString ProgramFolder::readFile(const QString &name) const
{
    QFile in(file(name));
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}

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
    if (!query.exec(sql) || !query.next())
        throw std::runtime_error((query.lastError().text() + QStringLiteral(" in: ") + sql).toStdString());
    return query.value(0);
}

void DataModuleTest::SetUp()
{
    seedParametros(db);
    folder.writeProfile(QStringLiteral("LOJA"), profileFor(db));
    folder.writeIni(QStringLiteral("LOJA"));
    FDao = start();
    ASSERT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'\n').toStdString();
}

std::unique_ptr<TBotDAO> DataModuleTest::start(TBotDAOOptions options)
{
    if (options.ProgramDir.isEmpty())
        options.ProgramDir = folder.path();
    return std::make_unique<TBotDAO>(std::move(options));
}

} // namespace pakumo::test
