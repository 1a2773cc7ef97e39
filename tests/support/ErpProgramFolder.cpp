/*
 * Writes the fixture files of a program folder into a temporary directory and reads them back.
 * profileFor takes the connection settings from a TestDatabase, writeProfile turns them into a
 * NAME.CFG server profile, writeIni writes ERP.INI and writeRaw writes any bytes. Every write goes
 * through writeFixtureFile, which throws std::runtime_error on failure instead of leaving a
 * half-written fixture. The constructor also throws if no temporary folder could be made.
 */
#include "ErpProgramFolder.h"

#include "TestDatabase.h"
#include "services/funcoes.h"

#include <QFile>

#include <stdexcept>

namespace pakumo::test {

ProfileValues profileFor(const TestDatabase &db)
{
    // The port is the one numeric setting, so it is turned into text here to match the other
    // string fields of ProfileValues.
    return {db.name(), db.host(), db.user(), db.password(), QString::number(db.port())};
}

void writeFixtureFile(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    // Fails both when the file cannot be opened and on a short write, where fewer bytes are
    // written than given.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        throw std::runtime_error(("cannot write the fixture file " + path).toStdString());
}

void writeServerProfile(const QString &path, const ProfileValues &values)
{
    const auto line = [](const char *label, const QString &value) {
        // Each label is padded with dots to 12 characters and cut if longer, so "BANCO" becomes
        // "BANCO......." (5 letters and 7 dots). The value goes through Desencripta before it is
        // written.
        return QString::fromLatin1(label).leftJustified(12, u'.', true) + Desencripta(value) + u'\n';
    };
    const QString text = line("EMPRESA", QStringLiteral("Pakumo")) + line("ESTACAO", QStringLiteral("01")) +
                         line("BANCO", values.database) + line("SERVIDOR", values.host) +
                         line("USUARIO", values.user) + line("SENHA", values.password) +
                         line("PORTA", values.port);
    writeFixtureFile(path, text.toUtf8());
}

ProgramFolder::ProgramFolder()
{
    if (!FDir.isValid())
        throw std::runtime_error("no temporary folder");
}

void ProgramFolder::writeProfile(const QString &name, const ProfileValues &values)
{
    writeServerProfile(file(name + QStringLiteral(".CFG")), values);
}

void ProgramFolder::writeRaw(const QString &name, const QByteArray &bytes)
{
    writeFixtureFile(file(name), bytes);
}

void ProgramFolder::writeIni(const QString &profile, const QString &cnpj)
{
    QString text = QStringLiteral("[SERVIDOR]\nSERVIDOR LOGADO=") + profile + u'\n';
    // The ATUALIZADOR section is written only when a CNPJ is given. With an empty one, the file
    // has no such section at all.
    if (!cnpj.isEmpty())
        text += QStringLiteral("[ATUALIZADOR]\nCNPJ=") + cnpj + u'\n';
    text += QStringLiteral("[IMPRESSORAS]\nOUTRAS4=Balcão 4\nTIPO4=EPSON\n");
    writeRaw(QStringLiteral("ERP.INI"), text.toUtf8());
}

QString ProgramFolder::readFile(const QString &name) const
{
    QFile in(file(name));
    // A file that is missing or cannot be opened reads as an empty string, not as an error.
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}

} // namespace pakumo::test
