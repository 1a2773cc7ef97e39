#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

// The signed list of an update: which module and version it is, and every file of it with its size
// and SHA-256, companions included. What the signature covers is this text, so a package cannot be
// passed off as another version, and no file of the update can be swapped or grown.
//
//     PAKUMO-MANIFESTO 1
//     modulo Pakumo
//     versao 1.0.0.9
//     arquivo 1.0.0.9.zip 1048576 <64 hex digits>
//     arquivo dump.zip 2048 <64 hex digits>
//
// scripts/sign-file --manifest writes it (and its .sig).
class TManifestoVersao final
{
public:
    struct TArquivo
    {
        qint64 Tamanho = 0;
        QByteArray Sha256; // raw 32 bytes
    };

    // The manifest in texto, or nothing with erro saying why.
    static std::optional<TManifestoVersao> Ler(const QByteArray &texto, QString *erro = nullptr);

    const QString &Modulo() const { return FModulo; }
    const QString &Versao() const { return FVersao; }
    // The entry of a file by its name, or null.
    const TArquivo *Arquivo(const QString &nome) const;

    // The manifest's own name and its signature's, for a version.
    static QString NomeDoManifesto(const QString &versao) { return versao + QStringLiteral(".manifest"); }

private:
    QString FModulo;
    QString FVersao;
    QMap<QString, TArquivo> FArquivos;
};
