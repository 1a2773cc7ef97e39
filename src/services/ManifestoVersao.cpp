/*
 * Parses an update manifest: a fixed header line, then lines of space-separated fields giving the
 * module, the version and, for each file, its name, size and SHA-256 digest. Ler stops at the
 * first bad line, writes the reason to erro when given, and returns a manifest only when module
 * and version are both present. Arquivo looks a file up by its exact name in the map Ler fills.
 */
#include "services/ManifestoVersao.h"

#include <QList>

namespace {

const QByteArray kCabecalho = QByteArrayLiteral("PAKUMO-MANIFESTO 1");

std::optional<TManifestoVersao> falha(QString *erro, const QString &texto)
{
    if (erro)
        *erro = texto;
    return std::nullopt;
}

} // namespace

std::optional<TManifestoVersao> TManifestoVersao::Ler(const QByteArray &texto, QString *erro)
{
    TManifestoVersao manifesto;
    QList<QByteArray> linhas = texto.split('\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    // The header is trimmed before comparison, so a CRLF file passes.
    if (linhas.isEmpty() || linhas.first().trimmed() != kCabecalho)
        return falha(erro,
                     QStringLiteral("o manifesto não começa com %1").arg(QString::fromLatin1(kCabecalho)));
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        // simplified drops "\r" and repeated blanks, so fields split on single spaces.
        const QList<QByteArray> campos = linhas.at(i).simplified().split(' ');
        const QString linha = QStringLiteral("linha %1 do manifesto").arg(i + 1);
        // A second modulo or versao line fails the emptiness test and falls through to "não foi
        // entendida".
        if (campos.size() == 2 && campos.first() == "modulo" && manifesto.FModulo.isEmpty()) {
            manifesto.FModulo = QString::fromUtf8(campos.at(1));
        } else if (campos.size() == 2 && campos.first() == "versao" && manifesto.FVersao.isEmpty()) {
            manifesto.FVersao = QString::fromUtf8(campos.at(1));
        } else if (campos.size() == 4 && campos.first() == "arquivo") {
            const QString nome = QString::fromUtf8(campos.at(1));
            bool ok = false;
            TArquivo arquivo;
            arquivo.Tamanho = campos.at(2).toLongLong(&ok);
            arquivo.Sha256 = QByteArray::fromHex(campos.at(3));
            // Names only: the files land in one folder of the update's own.
            if (!ok || arquivo.Tamanho < 0 || arquivo.Sha256.size() != 32 || campos.at(3).size() != 64 ||
                nome.contains(u'/') || nome.contains(u'\\') || nome == QStringLiteral("..") ||
                nome == QStringLiteral(".") || manifesto.FArquivos.contains(nome))
                return falha(erro, linha + QStringLiteral(" não é um arquivo válido"));
            manifesto.FArquivos.insert(nome, arquivo);
        } else if (!campos.isEmpty() && !campos.first().isEmpty()) {
            return falha(erro, linha + QStringLiteral(" não foi entendida"));
        }
    }
    if (manifesto.FModulo.isEmpty() || manifesto.FVersao.isEmpty())
        return falha(erro, QStringLiteral("o manifesto não diz o módulo e a versão"));
    return manifesto;
}

const TManifestoVersao::TArquivo *TManifestoVersao::Arquivo(const QString &nome) const
{
    const auto it = FArquivos.constFind(nome);
    // The pointer stays valid only while the manifest lives unchanged.
    return it == FArquivos.constEnd() ? nullptr : &it.value();
}
