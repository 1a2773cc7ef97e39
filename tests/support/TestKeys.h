#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

using EVP_PKEY = struct evp_pkey_st;

namespace pakumo::test {

// A fresh Ed25519 key pair made with OpenSSL, for signing test files as scripts/sign-file does.
class Ed25519TestKey final
{
public:
    Ed25519TestKey();
    ~Ed25519TestKey();
    Ed25519TestKey(const Ed25519TestKey &) = delete;
    Ed25519TestKey &operator=(const Ed25519TestKey &) = delete;

    // The raw 32 public-key bytes in Base64, as the settings files hold it.
    QString PublicKeyBase64() const;
    // The raw 64-byte detached signature of data.
    QByteArray Sign(const QByteArray &data) const;
    // The private key as PEM (the file scripts/sign-file reads).
    QByteArray PrivateKeyPem() const;

private:
    EVP_PKEY *FKey = nullptr;
};

// A self-signed certificate for 127.0.0.1 and its private key, both PEM, valid for a day.
struct LoopbackCertificate
{
    QByteArray CertificatePem;
    QByteArray KeyPem;
};
LoopbackCertificate MakeLoopbackCertificate();

} // namespace pakumo::test
