#include "ServerProfile.h"

#include "services/CodePage1252.h"
#include "services/PakumoError.h"
#include "services/funcoes.h"

#include <QFile>
#include <QRegularExpression>

TServerProfile::TServerProfile(QStringList lines)
    : FLines(std::move(lines))
{}

TServerProfile TServerProfile::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EPakumoError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    // Profiles written on Windows are in the ANSI code page; UTF-8 is accepted as well.
    QStringList lines =
        FromUtf8OrWindows1252(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // A final line break ends the last line; it does not start another one.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return TServerProfile(std::move(lines));
}

QString TServerProfile::Raw(int line) const
{
    if (line < 0 || line >= Count())
        throw EPakumoError(QStringLiteral("List index out of bounds (%1)").arg(line));
    return FLines.at(line).mid(12, 50);
}

QString TServerProfile::Value(int line) const
{
    return Desencripta(Raw(line));
}

int TServerProfile::Port() const
{
    const QString text = Desencripta(Raw(6).trimmed());
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = whole.match(text).hasMatch();
    const int port = ok ? text.toInt(&ok) : 0;
    if (!ok)
        throw EPakumoError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return port;
}
