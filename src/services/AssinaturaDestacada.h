#pragma once

#include <QByteArray>
#include <QString>

// Checks detached Ed25519 signatures (the raw 64 bytes `scripts/sign-file` writes) against one
// public key given as the Base64 of its raw 32 bytes, as the settings files hold it.
class TAssinaturaDestacada final
{
public:
    explicit TAssinaturaDestacada(const QString &chavePublicaBase64);

    // A key is configured at all (it may still be malformed).
    bool TemChave() const { return !FChaveTexto.isEmpty(); }

    // True when assinatura is a valid signature of exactly dados under the key; otherwise false
    // and, when given, motivo says why (in the operator's language).
    bool Confere(const QByteArray &dados, const QByteArray &assinatura, QString *motivo = nullptr) const;

private:
    QString FChaveTexto;
    QByteArray FChave; // the raw 32 bytes; empty when the text does not decode to them
};
