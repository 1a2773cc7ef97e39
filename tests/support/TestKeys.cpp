#include "TestKeys.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace pakumo::test {

namespace {

void Check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string("OpenSSL: ") + what);
}

// Whatever was written to a memory BIO.
QByteArray Contents(BIO *bio)
{
    char *data = nullptr;
    // The data pointer points into the BIO. The QByteArray copies it, so the result outlives the
    // BIO.
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;

} // namespace

Ed25519TestKey::Ed25519TestKey()
    : FKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"))
{
    Check(FKey != nullptr, "Ed25519 key generation");
}

Ed25519TestKey::~Ed25519TestKey()
{
    EVP_PKEY_free(FKey);
}

QString Ed25519TestKey::PublicKeyBase64() const
{
    // An Ed25519 public key is 32 raw bytes, which become 44 base64 characters. Any other size
    // counts as a failure.
    QByteArray raw(32, '\0');
    size_t size = static_cast<size_t>(raw.size());
    Check(EVP_PKEY_get_raw_public_key(FKey, reinterpret_cast<unsigned char *>(raw.data()), &size) == 1 &&
              size == 32,
          "raw public key");
    return QString::fromLatin1(raw.toBase64());
}

QByteArray Ed25519TestKey::Sign(const QByteArray &data) const
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(64, '\0');
    size_t size = static_cast<size_t>(signature.size());
    // Ed25519 signs the message itself, so no digest is given. A signature is always 64 bytes, and
    // the code checks that size.
    Check(context && EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, FKey) == 1 &&
              EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &size,
                             reinterpret_cast<const unsigned char *>(data.constData()),
                             static_cast<size_t>(data.size())) == 1 &&
              size == 64,
          "Ed25519 signature");
    return signature;
}

QByteArray Ed25519TestKey::PrivateKeyPem() const
{
    const BioPtr bio(BIO_new(BIO_s_mem()), &BIO_free);
    // The key is written without encryption, so no passphrase is needed to read it back.
    Check(bio && PEM_write_bio_PrivateKey(bio.get(), FKey, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "private key PEM");
    return Contents(bio.get());
}

LoopbackCertificate MakeLoopbackCertificate()
{
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    const std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    Check(key && cert, "certificate key");
    X509_set_version(cert.get(), X509_VERSION_3);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // The certificate is valid from an hour ago until a day from now, so a slightly skewed clock
    // does not find it not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"),
                               -1, -1, 0);
    // The issuer equals the subject because the certificate signs itself with its own key.
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
    X509_EXTENSION *altName = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1");
    Check(altName != nullptr, "subject alternative name");
    X509_add_ext(cert.get(), altName, -1);
    // X509_add_ext keeps its own copy, so the extension is freed here.
    X509_EXTENSION_free(altName);
    Check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "certificate signature");

    const BioPtr certBio(BIO_new(BIO_s_mem()), &BIO_free);
    const BioPtr keyBio(BIO_new(BIO_s_mem()), &BIO_free);
    Check(certBio && keyBio && PEM_write_bio_X509(certBio.get(), cert.get()) == 1 &&
              PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "certificate PEM");
    // The order is the certificate PEM, then the key PEM, matching CertificatePem and KeyPem as
    // HttpStubServer reads them.
    return {Contents(certBio.get()), Contents(keyBio.get())};
}

} // namespace pakumo::test
