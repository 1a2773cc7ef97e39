/*
 * Tests detached Ed25519 signature checking (TAssinaturaDestacada) and the version manifest parser
 * (TManifestoVersao), both directly and through scripts/sign-file run as a child process. The
 * table test builds one verifier per case from a key string. It checks the accept/reject result,
 * and also that the reason text stays empty on success or contains an expected fragment on
 * failure. The script tests write a private key PEM and input files into a temporary folder, run
 * the script, then feed its output back to the verifier and the parser. This means the script and
 * the program must agree byte for byte on the formats.
 */
#include "services/AssinaturaDestacada.h"
#include "services/ManifestoVersao.h"

#include "support/TestKeys.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;
using pakumo::test::Ed25519TestKey;

namespace {

// Takes the array by value, so the caller's copy is untouched; XOR with 0x80 flips the top bit of
// the byte at `at`, giving bytes that differ in exactly one position, and `at` must be a valid
// index.
QByteArray Flip(QByteArray bytes, qsizetype at)
{
    bytes[at] = static_cast<char>(bytes[at] ^ 0x80);
    return bytes;
}

TEST(AssinaturaDestacada, AcceptsOnlyTheKeysSignatureOfTheExactBytes)
{
    const Ed25519TestKey chave;
    const Ed25519TestKey outra;
    const QByteArray dados = "conteúdo assinado\r\n";
    // One signature over dados is shared by most cases, so each rejection case changes exactly one
    // of key, data or signature.
    const QByteArray assinatura = chave.Sign(dados);
    struct Caso
    {
        const char *Nome;
        QString Chave;
        QByteArray Dados;
        QByteArray Assinatura;
        QString Motivo; // empty: accepted
    };
    // The 64 raw signature bytes encode to 88 Base64 characters (22 groups of 4), which is the
    // length the "signature in Base64" case expects in the reason; 31 bytes is valid Base64 but
    // the wrong size, so it gets the same reason as text that is not Base64 at all.
    const std::vector<Caso> casos = {
        {"good", chave.PublicKeyBase64(), dados, assinatura, {}},
        {"key with blanks around it", u"  "_s + chave.PublicKeyBase64() + u"\n"_s, dados, assinatura, {}},
        {"empty data, signed", chave.PublicKeyBase64(), {}, chave.Sign({}), {}},
        {"another key", outra.PublicKeyBase64(), dados, assinatura, u"não confere"_s},
        {"one data byte changed", chave.PublicKeyBase64(), Flip(dados, 0), assinatura, u"não confere"_s},
        {"one more data byte", chave.PublicKeyBase64(), dados + '\n', assinatura, u"não confere"_s},
        {"one signature byte changed", chave.PublicKeyBase64(), dados, Flip(assinatura, 63),
         u"não confere"_s},
        {"signature in Base64", chave.PublicKeyBase64(), dados, assinatura.toBase64(), u"88 bytes"_s},
        {"no signature", chave.PublicKeyBase64(), dados, {}, u"0 bytes"_s},
        {"no key", QString(), dados, assinatura, u"nenhuma chave pública"_s},
        {"key that is not Base64", u"não é base64!"_s, dados, assinatura, u"Base64 de 32 bytes"_s},
        {"key of 31 bytes", QString::fromLatin1(QByteArray(31, 'k').toBase64()), dados, assinatura,
         u"Base64 de 32 bytes"_s},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const TAssinaturaDestacada verificador(caso.Chave);
        QString motivo;
        // The result must be true exactly when no reason is expected, and the reason is printed
        // when the fragment check fails.
        EXPECT_EQ(verificador.Confere(caso.Dados, caso.Assinatura, &motivo), caso.Motivo.isEmpty());
        if (caso.Motivo.isEmpty())
            EXPECT_EQ(motivo, QString());
        else
            EXPECT_TRUE(motivo.contains(caso.Motivo)) << motivo.toStdString();
    }
}

// scripts/sign-file writes what the verifier reads, and prints the key as the settings hold it.
TEST(AssinaturaDestacada, SignFileScriptMakesSignaturesItAccepts)
{
    // The string literal and PAKUMO_SOURCE_DIR are joined at compile time, so the script path
    // points into the source tree, not the build folder.
    const QString script = QStringLiteral(PAKUMO_SOURCE_DIR "/scripts/sign-file");
    ASSERT_TRUE(QFile::exists(script));
    QTemporaryDir dir;
    const Ed25519TestKey chave;
    const QString pem = dir.filePath(u"chave.pem"_s);
    const QString arquivo = dir.filePath(u"js.abr"_s);
    const QByteArray conteudo = "//Version_JS;Version_TZaptoMin;Version_CEF4Min\r\nwindow.WAPI = {};\r\n";
    // An ASSERT inside the loop ends the test if either the key or the content cannot be written.
    for (const auto &[nome, bytes] : {std::pair{pem, chave.PrivateKeyPem()}, std::pair{arquivo, conteudo}}) {
        QFile file(nome);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QProcess assinar;
    assinar.start(script, {pem, arquivo});
    // The 30-second limit turns a hung script into a failure instead of a stuck test run.
    ASSERT_TRUE(assinar.waitForFinished(30000));
    ASSERT_EQ(assinar.exitCode(), 0) << assinar.readAllStandardError().toStdString();
    // Trimmed so a trailing newline from the script does not break the comparison with the
    // settings form of the key.
    const QString impressa = QString::fromLatin1(assinar.readAllStandardOutput()).trimmed();
    EXPECT_EQ(impressa, chave.PublicKeyBase64());
    QFile sig(arquivo + u".sig"_s);
    ASSERT_TRUE(sig.open(QIODevice::ReadOnly));
    const QByteArray assinatura = sig.readAll();
    // The .sig file holds the raw 64-byte signature, not Base64 text.
    EXPECT_EQ(assinatura.size(), 64);
    EXPECT_TRUE(TAssinaturaDestacada(impressa).Confere(conteudo, assinatura));

    // Without a terminal a missing key is not created, and nothing is signed.
    QProcess semChave;
    // With standard input from the null device the script has no terminal to prompt on.
    semChave.setStandardInputFile(QProcess::nullDevice());
    semChave.start(script, {dir.filePath(u"nenhuma.pem"_s), arquivo});
    ASSERT_TRUE(semChave.waitForFinished(30000));
    EXPECT_NE(semChave.exitCode(), 0);
    // Checks the script did not create the missing key file.
    EXPECT_FALSE(QFile::exists(dir.filePath(u"nenhuma.pem"_s)));
}

// scripts/sign-file --manifest writes the update's manifest (module, version, each file's size and
// SHA-256) in the current folder and signs it; the program reads exactly that.
TEST(AssinaturaDestacada, SignFileScriptWritesTheManifestTheUpdateReads)
{
    const QString script = QStringLiteral(PAKUMO_SOURCE_DIR "/scripts/sign-file");
    QTemporaryDir dir;
    const Ed25519TestKey chave;
    const QByteArray pacote = "PK pacote";
    const QByteArray dump("\0dump\n", 6);
    for (const auto &[nome, bytes] : {std::pair{u"chave.pem"_s, chave.PrivateKeyPem()},
                                      std::pair{u"1.0.0.9.zip"_s, pacote}, std::pair{u"dump.zip"_s, dump}}) {
        QFile file(dir.filePath(nome));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QProcess assinar;
    // The manifest is written to the current folder, so the working directory is the temporary
    // one; the package is passed as an absolute path and dump.zip as a relative one, yet both are
    // looked up below by bare file name.
    assinar.setWorkingDirectory(dir.path());
    assinar.start(script, {u"--manifest"_s, u"chave.pem"_s, u"1.0.0.9"_s, dir.filePath(u"1.0.0.9.zip"_s),
                           u"dump.zip"_s});
    ASSERT_TRUE(assinar.waitForFinished(30000));
    ASSERT_EQ(assinar.exitCode(), 0) << assinar.readAllStandardError().toStdString();

    QFile texto(dir.filePath(u"1.0.0.9.manifest"_s));
    QFile sig(dir.filePath(u"1.0.0.9.manifest.sig"_s));
    ASSERT_TRUE(texto.open(QIODevice::ReadOnly));
    ASSERT_TRUE(sig.open(QIODevice::ReadOnly));
    const QByteArray manifesto = texto.readAll();
    // The signature must cover exactly the manifest bytes the parser is about to read.
    EXPECT_TRUE(TAssinaturaDestacada(chave.PublicKeyBase64()).Confere(manifesto, sig.readAll()));
    QString erro;
    const auto lido = TManifestoVersao::Ler(manifesto, &erro);
    ASSERT_TRUE(lido) << erro.toStdString();
    EXPECT_EQ(lido->Modulo(), u"Pakumo"_s);
    EXPECT_EQ(lido->Versao(), u"1.0.0.9"_s);
    for (const auto &[nome, bytes] : {std::pair{u"1.0.0.9.zip"_s, pacote}, std::pair{u"dump.zip"_s, dump}}) {
        const TManifestoVersao::TArquivo *arquivo = lido->Arquivo(nome);
        ASSERT_NE(arquivo, nullptr) << nome.toStdString();
        EXPECT_EQ(arquivo->Tamanho, bytes.size());
        EXPECT_EQ(arquivo->Sha256, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    }
    // A file not passed to the script must not appear in the manifest.
    EXPECT_EQ(lido->Arquivo(u"dll.zip"_s), nullptr);
}

// A manifest is read only when every line is understood.
TEST(ManifestoVersao, RefusesWhatItDoesNotUnderstand)
{
    // 64 characters is the hex length of a 32-byte SHA-256 digest.
    const QByteArray hash(64, 'a');
    const QByteArray bom =
        "PAKUMO-MANIFESTO 1\nmodulo Pakumo\nversao 1.0.0.9\narquivo a.zip 3 " + hash + "\n";
    ASSERT_TRUE(TManifestoVersao::Ler(bom));
    // Each bad input adds or removes one problem from an otherwise good manifest, so a single
    // rejected line must reject the whole text.
    for (const QByteArray &ruim : {
             QByteArray("modulo Pakumo\nversao 1.0.0.9\n"),       // no header
             QByteArray("PAKUMO-MANIFESTO 1\nversao 1.0.0.9\n"),  // no module
             QByteArray(bom + "arquivo ../x 1 " + hash + "\n"),   // a path
             QByteArray(bom + "arquivo a.zip 3 " + hash + "\n"),  // twice
             QByteArray(bom + "arquivo b.zip -1 " + hash + "\n"), // negative size
             QByteArray(bom + "arquivo b.zip 1 abcd\n"),          // short hash
             QByteArray(bom + "versao 2.0.0.0\n"),                // a second version
             QByteArray(bom + "outra coisa\n"),                   // unknown line
         }) {
        SCOPED_TRACE(ruim.toStdString());
        EXPECT_FALSE(TManifestoVersao::Ler(ruim));
    }
}

} // namespace
