/*
 * Writes a server profile whose values are scrambled, one labelled line each, and records that
 * profile's name in ERP.INI. It also copies files into the program folder. Every failure is raised
 * as std::runtime_error through Fail.
 */
#include "DemoProgramFolder.h"

#include "services/IniFile.h"
#include "services/funcoes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void Fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

// A profile line: a 12-character label, then the value scrambled. Scrambling is its own inverse, so
// the program's descrambler does it.
QString Line(const QString &label, const QString &value)
{
    const QString scrambled = Desencripta(value);
    // A value is refused if it is longer than 50 characters, if it does not come back unchanged,
    // or if its scrambled form holds CR, LF or NUL, any of which would break the line layout.
    if (value.size() > 50 || Desencripta(scrambled) != value || scrambled.contains(u'\n') ||
        scrambled.contains(u'\r') || scrambled.contains(QChar(0)))
        Fail(u"the value \""_s + value + u"\" cannot be kept in a server profile"_s);
    // The label is padded with dots to 12 characters, or cut to 12; "BANCO" becomes
    // "BANCO.......".
    return label.leftJustified(12, u'.', true) + scrambled + u"\r\n"_s;
}

} // namespace

void WriteDemoSettings(const QString &folder, const QString &profile, const TDemoServer &server)
{
    if (!QDir().mkpath(folder))
        Fail(u"cannot create "_s + folder);

    const QString text = Line(u"EMPRESA"_s, u"kestral motos"_s) + Line(u"ESTACAO"_s, u"01"_s) +
                         Line(u"BANCO"_s, server.Database) + Line(u"SERVIDOR"_s, server.Host) +
                         Line(u"USUARIO"_s, server.User) + Line(u"SENHA"_s, server.Password) +
                         Line(u"PORTA"_s, QString::number(server.Port));
    QFile file(QDir(folder).filePath(profile + u".CFG"_s));
    // Truncate removes whatever an earlier profile left in the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        Fail(u"cannot write "_s + file.fileName());
    file.close();

    TIniFile ini(QDir(folder).filePath(u"ERP.INI"_s));
    ini.WriteString(u"SERVIDOR"_s, u"SERVIDOR LOGADO"_s, profile);
    ini.WriteString(u"ATUALIZADOR"_s, u"CNPJ"_s, QString());
}

void CopyInto(const QString &file, const QString &folder)
{
    const QString target = QDir(folder).filePath(QFileInfo(file).fileName());
    // QFile::copy does not overwrite an existing file, so the old one is removed first.
    QFile::remove(target);
    if (!QFile::copy(file, target))
        Fail(u"cannot copy "_s + file + u" to "_s + folder);
}
