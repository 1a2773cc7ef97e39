/*
 * Checks a detached Ed25519 signature against one configured public key through OpenSSL. The
 * constructor trims the Base64 text and decodes it strictly, once. It keeps the raw key only when
 * it is exactly 32 bytes. Confere then tells apart four outcomes: no key, a malformed key, a
 * signature of the wrong length, and a signature that does not verify. Each failure is reported
 * through Falha.
 */
#include "AssinaturaDestacada.h"

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr qsizetype kTamanhoChave = 32;
constexpr qsizetype kTamanhoAssinatura = 64;

// Writes the reason only when the caller asked for one and always yields false, so each check ends
// with a single return.
bool Falha(QString *motivo, const QString &texto)
{
    if (motivo)
        *motivo = texto;
    return false;
}

} // namespace

TAssinaturaDestacada::TAssinaturaDestacada(const QString &chavePublicaBase64)
    : FChaveTexto(chavePublicaBase64.trimmed())
{
    const auto decodificada =
        QByteArray::fromBase64Encoding(FChaveTexto.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Any character outside Base64 aborts the decode, and a key of another length is dropped too;
    // either way FChave stays empty, so Confere can tell a malformed key from a missing one.
    if (decodificada && decodificada.decoded.size() == kTamanhoChave)
        FChave = decodificada.decoded;
}

bool TAssinaturaDestacada::Confere(const QByteArray &dados, const QByteArray &assinatura,
                                   QString *motivo) const
{
    if (!TemChave())
        return Falha(motivo, QStringLiteral("nenhuma chave pública configurada"));
    if (FChave.isEmpty())
        return Falha(motivo, QStringLiteral("a chave pública configurada não é o Base64 de 32 bytes"));
    if (assinatura.size() != kTamanhoAssinatura)
        return Falha(motivo, QStringLiteral("a assinatura tem %1 bytes, e não 64").arg(assinatura.size()));

    // Both OpenSSL objects are released by their deleters on every path, and a null from either
    // allocation only makes valida false.
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> chave(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(FChave.constData()),
                                    static_cast<size_t>(FChave.size())),
        &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> contexto(EVP_MD_CTX_new(),
                                                                           &EVP_MD_CTX_free);
    // Ed25519 signs the message itself, so no digest is named and the one-shot call is required.
    const bool valida =
        chave && contexto &&
        EVP_DigestVerifyInit(contexto.get(), nullptr, nullptr, nullptr, chave.get()) == 1 &&
        EVP_DigestVerify(contexto.get(), reinterpret_cast<const unsigned char *>(assinatura.constData()),
                         static_cast<size_t>(assinatura.size()),
                         reinterpret_cast<const unsigned char *>(dados.constData()),
                         static_cast<size_t>(dados.size())) == 1;
    if (!valida)
        return Falha(motivo, QStringLiteral("a assinatura não confere com a chave pública configurada"));
    return true;
}
