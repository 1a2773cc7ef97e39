#include "desktop/AtualizaVersao.h"
#include "services/ConsultaVersao.h"
#include "desktop/Form_AtualizaVersao.h"
#include "services/FormatSettings.h"
#include "services/MessageBoxHook.h"
#include "services/PakumoError.h"

#include "support/HttpStub.h"
#include "support/MessageCapture.h"
#include "support/TestKeys.h"

#include "support/QtPrinters.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

#include <optional>

using namespace Qt::StringLiterals;
using pakumo::test::Ed25519TestKey;
using pakumo::test::HttpStub;

namespace {

// Path the SOAP request is posted to; StubSettings resolves it against the stub's base URL.
const QString VersaoPath = u"/versao/ws"_s;
const QString Cnpj = u"12.345.678/0001-90"_s;
// The two program bodies differ only in the echoed version, so ReadFile comparisons show which one
// is installed.
const QByteArray ProgramaAntigo = "#!/bin/sh\necho 1.0.0.8\n";
const QByteArray ProgramaNovo = "#!/bin/sh\necho 1.0.0.9\n";

// The version text is inserted without escaping, so a row can put any text, such as a path, inside
// return.
QByteArray SoapResposta(const QByteArray &versao)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<ConsultaVersaoResponse xmlns=\"urn:pakumo:versao\"><return>" +
           versao + "</return></ConsultaVersaoResponse></soap:Body></soap:Envelope>";
}

HttpStub::Response Xml(int status, const QByteArray &body)
{
    return HttpStub::Response{status, {{"Content-Type", "text/xml; charset=utf-8"}}, body};
}

// Accepts the request and never answers.
HttpStub::Response Silencio()
{
    // A silent response lets timeout handling be tested: the stub takes the request but never
    // replies.
    HttpStub::Response response;
    response.silent = true;
    return response;
}

// Takes the bytes by value and XORs the low bit of one byte, so the size stays the same while the
// SHA-256 changes; at must lie inside the array.
QByteArray Flipped(QByteArray bytes, qsizetype at)
{
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
}

// A ZIP archive with the given entries, names exactly as given.
QByteArray Zip(const std::vector<std::pair<QByteArray, QByteArray>> &entries)
{
    // The archive is written to a file in a scratch folder and read back; the folder and file go
    // away when dir is destroyed, and an unreadable file yields an empty array.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.zip"_s);
    // Entry names go to minizip verbatim, so rows can build archives with entries such as
    // "../../../prog/Pakumo".
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    for (const auto &[name, content] : entries) {
        // Zero-initialised so entries carry no dates or attributes.
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0);
        zipWriteInFileInZip(zip, content.constData(), static_cast<unsigned>(content.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    // A missing file reads as the marker "<missing>", so it never compares equal to an empty or
    // expected content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // An ASSERT in a void helper only returns from the helper; callers that must stop check
    // HasFatalFailure afterwards.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every file and folder below root, relative, sorted.
QStringList Tree(const QString &root)
{
    QStringList names;
    // Hidden and System entries are included so dot-named leftovers are caught; folders appear as
    // entries of their own, e.g. "versoes", and nested files as "versoes/name".
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(QDir(root).relativeFilePath(it.next()));
    // Sorting makes the comparison independent of directory iteration order.
    names.sort();
    return names;
}

// Both servers point at the stub, with 5 s timeouts and PausaMs 0 so no pause slows the tests; the
// public key is added later by Entrada.
TAtualizaVersaoSettings StubSettings(const HttpStub &stub)
{
    TAtualizaVersaoSettings settings;
    settings.ServicoVersaoUrl = stub.baseUrl().resolved(QUrl(VersaoPath));
    settings.ServidorArquivosUrl = stub.baseUrl();
    settings.ServicoVersaoTimeoutMs = 5000;
    settings.DownloadTimeoutMs = 5000;
    settings.PausaMs = 0;
    return settings;
}

// ---- the version service ----

TEST(ConsultaVersao, SendsOneSoapEnvelope)
{
    HttpStub stub;
    stub.on("POST", VersaoPath, Xml(200, SoapResposta("1.0.0.9")));
    // The CNPJ carries <, & and > to show they are escaped as entities in the envelope.
    EXPECT_EQ(ConsultaVersao(StubSettings(stub), u"12.345.678/0001-90 <&>"_s, u"Pakumo"_s), u"1.0.0.9"_s);

    ASSERT_EQ(stub.requests().size(), 1);
    const HttpStub::Request request = stub.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, VersaoPath);
    EXPECT_EQ(request.headers.value("content-type"), "text/xml; charset=utf-8");
    EXPECT_EQ(request.headers.value("soapaction"), "\"urn:pakumo:versao#ConsultaVersao\"");
    // Compared byte for byte, including the UTF-8 declaration and the trailing newline.
    EXPECT_EQ(request.body.toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
              "<ConsultaVersao xmlns=\"urn:pakumo:versao\">"
              "<cnpj>12.345.678/0001-90 &lt;&amp;&gt;</cnpj><modulo>Pakumo</modulo>"
              "</ConsultaVersao></soap:Body></soap:Envelope>\n");
}

TEST(ConsultaVersao, ReadsTheAnswerOrRaises)
{
    struct Caso
    {
        const char *Nome;
        HttpStub::Response Resposta;
        std::optional<QString> Versao; // nothing: raises
        QString Erro;                  // part of the error's text
    };
    // The second row shows the reply is read by namespace rather than prefix, tolerates a Header
    // and an unqualified cnpj, and trims blanks around the version. A 500 with a Fault yields the
    // faultstring, an HTTP error without one a communication failure, and a wrong envelope
    // namespace counts as no version.
    const std::vector<Caso> casos = {
        {"answer", Xml(200, SoapResposta("1.0.0.9")), u"1.0.0.9"_s, {}},
        {"other prefixes, header, echoed cnpj, blanks",
         Xml(200, "<?xml version=\"1.0\"?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                  "<S:Header><x>1</x></S:Header><S:Body><ns1:ConsultaVersaoResponse "
                  "xmlns:ns1=\"urn:pakumo:versao\">"
                  "<cnpj>12</cnpj><ns1:return> 2.3.4.5\n</ns1:return></ns1:ConsultaVersaoResponse></S:Body>"
                  "</S:Envelope>"),
         u"2.3.4.5"_s,
         {}},
        {"fault",
         Xml(500, "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                  "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>CNPJ não cadastrado"
                  "</faultstring></soap:Fault></soap:Body></soap:Envelope>"),
         std::nullopt, u"CNPJ não cadastrado"_s},
        {"not found", Xml(404, "<html>no</html>"), std::nullopt, u"Falha de comunicação"_s},
        {"server error without fault", Xml(500, "oops"), std::nullopt, u"Falha de comunicação"_s},
        {"not xml", Xml(200, "<html><body>manutenção</body></html>"), std::nullopt, u"sem a versão"_s},
        {"envelope without return",
         Xml(200, "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                  "<ConsultaVersaoResponse/></soap:Body></soap:Envelope>"),
         std::nullopt, u"sem a versão"_s},
        {"wrong envelope namespace",
         Xml(200,
             "<soap:Envelope xmlns:soap=\"urn:other\"><soap:Body><r><return>1.0.0.1</return></r></soap:Body>"
             "</soap:Envelope>"),
         std::nullopt, u"sem a versão"_s},
        {"no answer", Silencio(), std::nullopt, u"Tempo de espera esgotado"_s},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // A fresh stub per row so no route or request from an earlier row remains.
        HttpStub stub;
        stub.on("POST", VersaoPath, caso.Resposta);
        TAtualizaVersaoSettings settings = StubSettings(stub);
        // 300 ms keeps the silent row short while still ending in the timeout error.
        settings.ServicoVersaoTimeoutMs = 300;
        if (caso.Versao) {
            EXPECT_EQ(ConsultaVersao(settings, Cnpj, u"Pakumo"_s), *caso.Versao);
            continue;
        }
        try {
            ConsultaVersao(settings, Cnpj, u"Pakumo"_s);
            // Reached only when ConsultaVersao returns instead of throwing on a row that expects
            // an error.
            ADD_FAILURE() << "no error raised";
        } catch (const EPakumoError &e) {
            EXPECT_TRUE(e.text().contains(caso.Erro)) << e.text().toStdString();
        }
    }
}

// ---- the check and the installation ----

// A program folder with the running version, a folder for the executable, a temporary folder and
// the two servers on one stub that, unless a case changes it, offers version 1.0.0.9 and its files.
class UpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The temporary folder must exist before anything is created in it.
        ASSERT_TRUE(tmp.isValid());
        Preparar();
    }

    // Also run again by table rows that need a fresh start.
    void Preparar()
    {
        // Safe to run again: mkpath succeeds on existing folders, files are rewritten, and every
        // default route is registered once more. Re-serving every default file also puts the good
        // contents back into conteudos. Entries added only by a row stay until a test clears the
        // map.
        for (const QString &pasta : {programa(), executavel(), temporaria()})
            ASSERT_TRUE(QDir().mkpath(pasta));
        WriteFile(programa() + u"/Pakumo"_s, ProgramaAntigo);
        // Only the owner may read, write and run it; the permission test changes this afterwards.
        QFile::setPermissions(programa() + u"/Pakumo"_s,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // With cef.pak present the installer skips chromium.zip; removing it makes chromium.zip
        // part of the expected downloads.
        WriteFile(executavel() + u"/cef.pak"_s, "engine");

        stub.on("POST", VersaoPath, Xml(200, SoapResposta("1.0.0.9")));
        // The package answer sets a cookie, which later GETs are expected to send back (see the
        // cookie check in the first installation test).
        servir(
            u"/versoes/pakumo/1.0.0.9.zip"_s,
            HttpStub::Response{200, {{"Set-Cookie", "sessao=abc; Path=/"}}, Zip({{"Pakumo", ProgramaNovo}})});
        servir(u"/arquivos/dump.zip"_s, HttpStub::Response{200, {}, Zip({{"mysqldump", "dump"}})});
        servir(u"/arquivos/dll.zip"_s, HttpStub::Response{200, {}, Zip({{"libeay32.dll", "dll"}})});
        // These companions are plain text, not archives; only their bytes matter for the manifest.
        for (const QString &arquivo :
             {u"SuporteVNC.zip"_s, u"Schemas.zip"_s, u"ArqINI.zip"_s, u"SchemasServico.zip"_s,
              u"Carregando.gif"_s, u"toques.zip"_s, u"chromium.zip"_s})
            servir(u"/arquivos/"_s + arquivo, HttpStub::Response{200, {}, "conteudo de " + arquivo.toUtf8()});
        // The manifest is made when asked for, from what the files are meant to be.
        stub.on("GET", ManifestoPath, [this](const HttpStub::Request &) {
            // Built at request time, so servir calls or conteudos removals made after Preparar
            // change what the manifest lists.
            return HttpStub::Response{200, {}, Manifesto()};
        });
        stub.on("GET", ManifestoPath + u".sig"_s, [this](const HttpStub::Request &) {
            // Signed with the fixture key, whose public key Entrada trusts, so by default the
            // signature verifies.
            return HttpStub::Response{200, {}, chave.Sign(Manifesto())};
        });
    }

    // Serves a file of the update; an answered one is what the manifest lists for it.
    void servir(const QString &path, const HttpStub::Response &resposta)
    {
        // Later calls for a path Preparar already served are how rows override a default answer.
        stub.on("GET", path, resposta);
        // Only answered 200 responses change the manifest. A 404 or silent override leaves the
        // good content listed. A 200 with a broken body is listed as is, so that row fails on
        // unpacking rather than on the hash check.
        if (resposta.status == 200 && !resposta.silent)
            conteudos[path.section(u'/', -1)] = resposta.body;
    }

    // The manifest of the files as meant to be, as scripts/sign-file --manifest writes it.
    QByteArray Manifesto(const QByteArray &versao = "1.0.0.9", const QByteArray &modulo = "Pakumo") const
    {
        // Three header lines, then "arquivo <name> <size> <sha256 hex>" per file; QMap iterates in
        // key order, so the text is the same for the same contents.
        QByteArray texto = "PAKUMO-MANIFESTO 1\nmodulo " + modulo + "\nversao " + versao + "\n";
        for (auto it = conteudos.cbegin(); it != conteudos.cend(); ++it)
            texto += "arquivo " + it.key().toUtf8() + ' ' + QByteArray::number(it.value().size()) + ' ' +
                     QCryptographicHash::hash(it.value(), QCryptographicHash::Sha256).toHex() + '\n';
        return texto;
    }

    QString programa() const { return tmp.filePath(u"prog"_s); }
    QString executavel() const { return tmp.filePath(u"bin"_s); }
    QString temporaria() const { return tmp.filePath(u"temp"_s); }

    TAtualizaVersaoEntrada Entrada()
    {
        TAtualizaVersaoEntrada entrada;
        entrada.CNPJ = Cnpj;
        entrada.VersaoAtual = u"1.0.0.8"_s;
        entrada.PastaPrograma = programa();
        entrada.PastaExecutavel = executavel();
        entrada.NomeExecutavel = u"Pakumo"_s;
        entrada.PastaTemporaria = temporaria();
        entrada.Settings = StubSettings(stub);
        // Without this key the installer refuses before any download (see
        // WithoutAKeyNothingIsInstalled).
        entrada.Settings.ChavePublica = chave.PublicKeyBase64();
        entrada.IPMaquina = [] { return u"192.168.0.20"_s; };
        // Records the path it was asked to start and reports the fixture's iniciar, so a test can
        // make the start fail.
        entrada.IniciarPrograma = [this](const QString &programa) {
            iniciados.append(programa);
            return iniciar;
        };
        entrada.OnEncerrar = [this] { ++encerrar; };
        return entrada;
    }

    // GET paths in request order; the POST to the version service is left out, so this is the
    // download sequence.
    QStringList Baixados() const
    {
        QStringList paths;
        for (const HttpStub::Request &request : stub.requests()) {
            if (request.method == "GET")
                paths.append(request.path);
        }
        return paths;
    }

    // The installed program as it was before the check, and nothing left in the temporary folder.
    void ExpectUntouched() const
    {
        EXPECT_EQ(ReadFile(programa() + u"/Pakumo"_s), ProgramaAntigo);
        // The versoes folder must exist but be empty, and no Pakumo.old or staged copy may remain;
        // tests delete versoes between rows so an earlier backup cannot show up here.
        EXPECT_EQ(Tree(programa()), (QStringList{u"Pakumo"_s, u"versoes"_s}));
        EXPECT_EQ(Tree(temporaria()), QStringList());
        EXPECT_EQ(iniciados, QStringList());
        EXPECT_EQ(encerrar, 0);
    }

    static inline const QString ManifestoPath = u"/versoes/pakumo/1.0.0.9.manifest"_s;

    QTemporaryDir tmp;
    HttpStub stub;
    Ed25519TestKey chave;
    // Each served file's expected bytes, keyed by file name; the manifest is generated from this
    // map.
    QMap<QString, QByteArray> conteudos; // file name -> what the manifest says it is
    // Records the boxes of tests that do not create a recorder of their own.
    TMessageBoxRecorder caixas;
    QStringList iniciados;
    // What the IniciarPrograma callback returns.
    bool iniciar = true;
    int encerrar = 0;
};

// Download order when cef.pak is present: manifest, signature, version package, then the
// companions in a fixed order.
const QStringList ArquivosSemChromium = {
    u"/versoes/pakumo/1.0.0.9.manifest"_s,
    u"/versoes/pakumo/1.0.0.9.manifest.sig"_s,
    u"/versoes/pakumo/1.0.0.9.zip"_s,
    u"/arquivos/SuporteVNC.zip"_s,
    u"/arquivos/dump.zip"_s,
    u"/arquivos/dll.zip"_s,
    u"/arquivos/Schemas.zip"_s,
    u"/arquivos/ArqINI.zip"_s,
    u"/arquivos/SchemasServico.zip"_s,
    u"/arquivos/Carregando.gif"_s,
    u"/arquivos/toques.zip"_s,
};

TEST_F(UpdateTest, InstallsBacksUpAndStartsADifferentVersion)
{
    // Two passes in one fixture; each resets the program, backups, requests and counters, and the
    // second also removes cef.pak.
    for (const bool comMotor : {true, false}) {
        SCOPED_TRACE(comMotor ? "cef.pak present" : "cef.pak missing");
        if (!comMotor)
            QFile::remove(executavel() + u"/cef.pak"_s);
        WriteFile(programa() + u"/Pakumo"_s, ProgramaAntigo);
        // A stale backup that the installation must replace with the program it displaces.
        WriteFile(programa() + u"/Pakumo.old"_s, "left by the last update");
        QDir(programa() + u"/versoes"_s).removeRecursively();
        stub.clearRequests();
        iniciados.clear();
        encerrar = 0;

        const TAtualizaVersaoResultado resultado = atualizaVersao(Entrada());

        EXPECT_EQ(resultado.NovaVersao, u"1.0.0.9"_s);
        EXPECT_TRUE(resultado.Encerrar);
        QStringList esperados = ArquivosSemChromium;
        if (!comMotor)
            esperados.append(u"/arquivos/chromium.zip"_s);
        EXPECT_EQ(Baixados(), esperados);
        for (const HttpStub::Request &request : stub.requests()) {
            if (request.method != "GET")
                continue;
            EXPECT_EQ(request.headers.value("accept"),
                      "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
            EXPECT_EQ(request.headers.value("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
        }
        // The last GET follows the package download, so it shows the session cookie was kept.
        EXPECT_EQ(stub.requests().last().headers.value("cookie"), "sessao=abc") << "cookies are kept";

        EXPECT_EQ(ReadFile(programa() + u"/Pakumo"_s), ProgramaNovo);
        // The executable bit carries over to the new program.
        EXPECT_TRUE(QFileInfo(programa() + u"/Pakumo"_s).isExecutable());
        EXPECT_EQ(ReadFile(programa() + u"/Pakumo.old"_s), ProgramaAntigo);
        const QStringList copias = QDir(programa() + u"/versoes"_s).entryList(QDir::Files);
        ASSERT_EQ(copias.size(), 1);
        // The backup name is the program name, an underscore, eight digits, an underscore and four
        // digits.
        EXPECT_TRUE(QRegularExpression(u"^Pakumo_\\d{8}_\\d{4}$"_s).match(copias.first()).hasMatch())
            << copias.first().toStdString();
        EXPECT_EQ(ReadFile(programa() + u"/versoes/"_s + copias.first()), ProgramaAntigo);
        EXPECT_EQ(Tree(temporaria()), QStringList());

        // The new program is started by its full path, and the caller is asked to end once.
        EXPECT_EQ(iniciados, QStringList{QDir(programa()).filePath(u"Pakumo"_s)});
        EXPECT_EQ(encerrar, 1);
        EXPECT_EQ(caixas.Texts(), QStringList());
    }
}

TEST_F(UpdateTest, NothingIsInstalledWithoutANewVersion)
{
    struct Caso
    {
        const char *Nome;
        QString Cnpj;
        QString Ip;
        QString Executavel;
        std::optional<HttpStub::Response> Servico;
        int Consultas;
        QString NovaVersao;
    };
    const std::vector<Caso> casos = {
        {"same version", Cnpj, u"192.168.0.20"_s, u"Pakumo"_s, Xml(200, SoapResposta("1.0.0.8")), 1,
         u"1.0.0.8"_s},

        {"no CNPJ", {}, u"192.168.0.20"_s, u"Pakumo"_s, std::nullopt, 0, {}},
        {"our own network", Cnpj, u"10.213.47.8"_s, u"Pakumo"_s, std::nullopt, 0, {}},
        {"service fault",
         Cnpj,
         u"192.168.0.20"_s,
         u"Pakumo"_s,
         Xml(500,
             "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
             "<faultstring>erro</faultstring></soap:Fault></soap:Body></soap:Envelope>"),
         1,
         {}},
        {"service silent", Cnpj, u"192.168.0.20"_s, u"Pakumo"_s, Silencio(), 1, {}},
        {"answer that is no version",
         Cnpj,
         u"192.168.0.20"_s,
         u"Pakumo"_s,
         Xml(200, SoapResposta("../../../../tmp/x")),
         1,
         {}},
        {"empty answer", Cnpj, u"192.168.0.20"_s, u"Pakumo"_s, Xml(200, SoapResposta("")), 1, {}},
        {"module without a server folder", Cnpj, u"192.168.0.20"_s, u"Ferramenta.bin"_s,
         Xml(200, SoapResposta("1.0.0.9")), 1, u"1.0.0.9"_s},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        stub.clearRequests();
        // With no Servico the Preparar route stays, and the expected zero requests shows it is
        // never called.
        if (caso.Servico)
            stub.on("POST", VersaoPath, *caso.Servico);
        TAtualizaVersaoEntrada entrada = Entrada();
        entrada.CNPJ = caso.Cnpj;
        entrada.NomeExecutavel = caso.Executavel;
        entrada.IPMaquina = [ip = caso.Ip] { return ip; };
        // Keeps the silent-service row short.
        entrada.Settings.ServicoVersaoTimeoutMs = 300;
        TMessageBoxRecorder recorder;

        const TAtualizaVersaoResultado resultado = atualizaVersao(entrada);

        EXPECT_EQ(resultado.NovaVersao, caso.NovaVersao);
        EXPECT_EQ(resultado.Recusa, QString());
        EXPECT_FALSE(resultado.Encerrar);
        EXPECT_EQ(stub.requests().size(), caso.Consultas);
        if (caso.Consultas > 0) {
            EXPECT_TRUE(stub.requests().first().body.contains(
                "<modulo>" + NomeModulo(caso.Executavel).toUtf8() + "</modulo>"));
        }
        EXPECT_EQ(ReadFile(programa() + u"/Pakumo"_s), ProgramaAntigo);
        EXPECT_EQ(Tree(temporaria()), QStringList());
        EXPECT_EQ(iniciados, QStringList());
        EXPECT_EQ(encerrar, 0);
        EXPECT_EQ(recorder.Texts(), QStringList());
    }
}

// A version below the running one is refused without a download (counted as numbers: 0.10 is above
// 0.9); under the service (--headless) the version service is not even asked.
TEST_F(UpdateTest, NoRollbackAndNoSelfUpdateUnderTheService)
{
    struct Caso
    {
        const char *Nome;
        QByteArray Oferecida;
        QString Atual;
        bool Servico;
        int Consultas;
        QString Recusa;
    };
    const std::vector<Caso> casos = {
        {"older than the running one", "1.0.0.7", u"1.0.0.8"_s, false, 1,
         u"a versão 1.0.0.7 é anterior à 1.0.0.8 em uso"_s},
        {"lower by number, not by text", "0.9.0.0", u"0.10.0.0"_s, false, 1,
         u"a versão 0.9.0.0 é anterior à 0.10.0.0 em uso"_s},
        {"under the service", "1.0.0.9", u"1.0.0.8"_s, true, 0, QString()},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Registered before clearing so the row's count covers only atualizaVersao's requests.
        stub.on("POST", VersaoPath, Xml(200, SoapResposta(caso.Oferecida)));
        stub.clearRequests();
        TMessageBoxRecorder recorder;
        TAtualizaVersaoEntrada entrada = Entrada();
        entrada.VersaoAtual = caso.Atual;
        entrada.Servico = caso.Servico;

        const TAtualizaVersaoResultado resultado = atualizaVersao(entrada);

        EXPECT_FALSE(resultado.Encerrar);
        EXPECT_EQ(resultado.Recusa, caso.Recusa);
        EXPECT_EQ(stub.requests().size(), caso.Consultas) << "nothing downloaded";
        EXPECT_EQ(ReadFile(programa() + u"/Pakumo"_s), ProgramaAntigo);
        EXPECT_EQ(Tree(temporaria()), QStringList());
        EXPECT_EQ(iniciados, QStringList());
        EXPECT_EQ(recorder.Texts(), QStringList());
    }
}

TEST_F(UpdateTest, FailedUpdateLeavesTheInstalledProgramAsItWas)
{
    struct Caso
    {
        const char *Nome;
        QString Arquivo; // the file served differently
        HttpStub::Response Resposta;
        QString Caixa; // part of the one message shown
        bool SemMotor = false;
    };
    const HttpStub::Response naoEncontrado{404, {}, "not here"};
    // Each row serves one file differently, and the one message box shown must contain Caixa.
    const std::vector<Caso> casos = {
        {"version package missing", u"/versoes/pakumo/1.0.0.9.zip"_s, naoEncontrado, u"1.0.0.9.zip"_s},
        {"second file missing", u"/arquivos/SuporteVNC.zip"_s, naoEncontrado, u"SuporteVNC.zip"_s},
        {"engine files missing", u"/arquivos/chromium.zip"_s, naoEncontrado, u"chromium.zip"_s, true},
        {"download stalls", u"/arquivos/dump.zip"_s, Silencio(), u"Tempo de espera esgotado"_s},
        {"version package is no ZIP",
         u"/versoes/pakumo/1.0.0.9.zip"_s,
         {200, {}, "PK\x03\x04 quebrado"},
         u"1.0.0.9.zip"_s},
        {"version package leaves its folder",
         u"/versoes/pakumo/1.0.0.9.zip"_s,
         {200, {}, Zip({{"Pakumo", ProgramaNovo}, {"../../../prog/Pakumo", "hostil"}})},
         u"sairia da pasta"_s},
        {"version package without the program",
         u"/versoes/pakumo/1.0.0.9.zip"_s,
         {200, {}, Zip({{"Outro", ProgramaNovo}})},
         u"não contém o aplicativo Pakumo"_s},
        {"companion package broken", u"/arquivos/dll.zip"_s, {200, {}, "nao e zip"}, u"dll.zip"_s},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Restores every default route and content, undoing the previous row's override.
        Preparar();
        ASSERT_FALSE(HasFatalFailure());
        if (caso.SemMotor)
            QFile::remove(executavel() + u"/cef.pak"_s);
        // For 200 overrides the manifest now matches the bad body; for 404 and silent ones it
        // still lists the good content.
        servir(caso.Arquivo, caso.Resposta);
        stub.clearRequests();
        TMessageBoxRecorder recorder;
        TAtualizaVersaoEntrada entrada = Entrada();
        entrada.Settings.DownloadTimeoutMs = 300;

        const TAtualizaVersaoResultado resultado = atualizaVersao(entrada);

        EXPECT_EQ(resultado.NovaVersao, u"1.0.0.9"_s);
        EXPECT_FALSE(resultado.Encerrar);
        ASSERT_EQ(recorder.Texts().size(), 1);
        EXPECT_TRUE(recorder.Texts().first().contains(caso.Caixa)) << recorder.Texts().first().toStdString();
        const QStringList baixados = Baixados();
        ASSERT_FALSE(baixados.isEmpty());
        // For a missing archive, the failed file must be the last GET, showing the run stopped at
        // once.
        if (caso.Caixa.endsWith(u".zip"_s) && caso.Resposta.status == 404) {
            EXPECT_EQ(baixados.last(), caso.Arquivo) << "nothing is fetched after a failed file";
        }
        ExpectUntouched();
        // Leaves versoes empty-or-absent so the next row's ExpectUntouched sees no backup from
        // this one.
        QDir(programa() + u"/versoes"_s).removeRecursively();
    }
}

TEST_F(UpdateTest, ReplacementThatFailsPutsTheOldProgramBack)
{
    // A folder where the new program is staged beside the old one makes the copy fail.
    ASSERT_TRUE(QDir().mkpath(programa() + u"/Pakumo.novo/x"_s));
    // The failed copy must leave the old program, start nothing, show one box and empty the
    // temporary folder.
    const TAtualizaVersaoResultado resultado = atualizaVersao(Entrada());
    EXPECT_FALSE(resultado.Encerrar);
    EXPECT_EQ(ReadFile(programa() + u"/Pakumo"_s), ProgramaAntigo);
    EXPECT_EQ(iniciados, QStringList());
    EXPECT_EQ(encerrar, 0);
    ASSERT_EQ(caixas.Texts().size(), 1);
    EXPECT_TRUE(caixas.Texts().first().contains(u"Não foi possível copiar a versão 1.0.0.9"_s));
    EXPECT_EQ(Tree(temporaria()), QStringList());
}

TEST_F(UpdateTest, ProgramThatCannotStartDoesNotEndThisOne)
{
    // The start callback now reports failure.
    iniciar = false;
    const TAtualizaVersaoResultado resultado = atualizaVersao(Entrada());
    EXPECT_FALSE(resultado.Encerrar);
    EXPECT_EQ(encerrar, 0);
    EXPECT_EQ(iniciados.size(), 1);
    // The new program stays installed even though it could not be started.
    EXPECT_EQ(ReadFile(programa() + u"/Pakumo"_s), ProgramaNovo) << "installed for the next start";
    ASSERT_EQ(caixas.Texts().size(), 1);
    EXPECT_TRUE(caixas.Texts().first().contains(u"não foi possível iniciá-la"_s));
}

// What is signed is the manifest: it binds the version and every file's size and content, companions
// included. Anything that is not as it says stops the update before the program is touched.
TEST_F(UpdateTest, EveryFileMustBeAsItsSignedManifestSays)
{
    // A second key whose signatures the installer must reject.
    const Ed25519TestKey outraChave;
    const QString Pacote = u"/versoes/pakumo/1.0.0.9.zip"_s;
    const QString Dll = u"/arquivos/dll.zip"_s;
    const HttpStub::Response naoEncontrado{404, {}, "not here"};
    // Signs any text with the trusted key, so a manifest can verify while stating the wrong
    // version, module or size.
    const auto assinado = [this](const QByteArray &texto) {
        return std::pair{HttpStub::Response{200, {}, texto}, HttpStub::Response{200, {}, chave.Sign(texto)}};
    };

    struct Caso
    {
        const char *Nome;
        std::function<void()> Arranjo; // after the default: the files as the manifest says, our key
        QString Caixa;                 // part of the one message shown; empty: installed
        QString Ultimo;                // the last file fetched, when it matters
    };
    // Ultimo names the last GET, showing where each refusal stops the download sequence.
    const std::vector<Caso> casos = {
        {"as signed", [] {}, {}, {}},
        {"manifest signed by another key",
         [&] {
             stub.on("GET", ManifestoPath + u".sig"_s,
                     HttpStub::Response{200, {}, outraChave.Sign(Manifesto())});
         },
         u"O manifesto da versão 1.0.0.9 não foi aceito: a assinatura não confere"_s,
         ManifestoPath + u".sig"_s},
        {"signature of the manifest missing",
         [&] { stub.on("GET", ManifestoPath + u".sig"_s, naoEncontrado); },
         u"O manifesto da versão 1.0.0.9 não foi aceito"_s, ManifestoPath + u".sig"_s},
        {"manifest missing", [&] { stub.on("GET", ManifestoPath, naoEncontrado); },
         u"O manifesto da versão 1.0.0.9 não foi aceito"_s, ManifestoPath},
        {"a signed manifest of another version",
         [&] {
             const auto [texto, sig] = assinado(Manifesto("1.0.0.7"));
             stub.on("GET", ManifestoPath, texto);
             stub.on("GET", ManifestoPath + u".sig"_s, sig);
         },
         u"ele é da versão 1.0.0.7"_s, ManifestoPath + u".sig"_s},
        {"a signed manifest of another module",
         [&] {
             const auto [texto, sig] = assinado(Manifesto("1.0.0.9", "Outro"));
             stub.on("GET", ManifestoPath, texto);
             stub.on("GET", ManifestoPath + u".sig"_s, sig);
         },
         u"ele é do módulo Outro"_s, ManifestoPath + u".sig"_s},
        {"manifest beyond 64 KiB",
         [&] {
             // 70 KiB of padding pushes the manifest past 65536 bytes, and it is refused before
             // its signature is fetched.
             const auto [texto, sig] = assinado(Manifesto() + QByteArray(70 * 1024, '#'));
             stub.on("GET", ManifestoPath, texto);
             stub.on("GET", ManifestoPath + u".sig"_s, sig);
         },
         u"maior que 65536 bytes"_s, ManifestoPath},
        {"the package with one byte flipped",
         [&] {
             // Uses stub.on rather than servir, so conteudos and the manifest keep the original
             // hash while one byte differs.
             stub.on("GET", Pacote,
                     HttpStub::Response{200, {}, Flipped(conteudos.value(u"1.0.0.9.zip"_s), 40)});
         },
         u"não confere com o manifesto assinado"_s, Pacote},
        {"a companion grown past its size",
         [&] {
             // The body exceeds its listed size by 200000 bytes; the message shows the download is
             // stopped past the size.
             stub.on("GET", Dll,
                     HttpStub::Response{200, {}, conteudos.value(u"dll.zip"_s) + QByteArray(200000, 'x')});
         },
         u"passou dos"_s, Dll},
        {"a companion cut short",
         [&] {
             // Only the first 10 bytes are served, and the message reports that count.
             stub.on("GET", Dll, HttpStub::Response{200, {}, conteudos.value(u"dll.zip"_s).left(10)});
         },
         u"não confere com o manifesto assinado (10 bytes recebidos)"_s, Dll},
        {"a companion the manifest does not list", [&] { conteudos.remove(u"Schemas.zip"_s); },
         u"O arquivo Schemas.zip não consta do manifesto assinado da versão 1.0.0.9"_s,
         u"/arquivos/dll.zip"_s},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Cleared then rebuilt by Preparar, so a removal by the previous row does not carry over.
        conteudos.clear();
        Preparar();
        ASSERT_FALSE(HasFatalFailure());
        // Runs after Preparar so its routes replace the defaults.
        caso.Arranjo();
        stub.clearRequests();
        iniciados.clear();
        encerrar = 0;
        TMessageBoxRecorder recorder;
        TAtualizaVersaoEntrada entrada = Entrada();
        entrada.Settings.DownloadTimeoutMs = 2000;

        const TAtualizaVersaoResultado resultado = atualizaVersao(entrada);

        // The manifest and its signature come first, before any file of the update.
        ASSERT_GE(Baixados().size(), 1);
        // The manifest is always the first GET, before any file of the update.
        EXPECT_EQ(Baixados().first(), ManifestoPath);
        if (caso.Caixa.isEmpty()) {
            EXPECT_TRUE(resultado.Encerrar);
            EXPECT_EQ(ReadFile(programa() + u"/Pakumo"_s), ProgramaNovo);
            EXPECT_EQ(recorder.Texts(), QStringList());
        } else {
            EXPECT_FALSE(resultado.Encerrar);
            ASSERT_EQ(recorder.Texts().size(), 1);
            EXPECT_TRUE(recorder.Texts().first().contains(caso.Caixa))
                << recorder.Texts().first().toStdString();
            EXPECT_EQ(Baixados().last(), caso.Ultimo) << "nothing is fetched after a refusal";
            ExpectUntouched();
        }
        QDir(programa() + u"/versoes"_s).removeRecursively();
    }
}

// Downloads are capped whatever the manifest says.
TEST_F(UpdateTest, AFileBeyondTheCapIsNotFetched)
{
    TMessageBoxRecorder recorder;
    TAtualizaVersaoEntrada entrada = Entrada();
    // 100 bytes is below the package size, so the package is refused without being fetched.
    entrada.Settings.TamanhoMaximoBytes = 100;
    const TAtualizaVersaoResultado resultado = atualizaVersao(entrada);
    EXPECT_FALSE(resultado.Encerrar);
    ASSERT_EQ(recorder.Texts().size(), 1);
    EXPECT_TRUE(recorder.Texts().first().contains(u"acima do limite de 100"_s))
        << recorder.Texts().first().toStdString();
    EXPECT_FALSE(Baixados().contains(u"/versoes/pakumo/1.0.0.9.zip"_s));
    ExpectUntouched();
}

// Without a key nothing can be checked, so nothing is installed: the window and the log say why,
// and nothing is downloaded.
TEST_F(UpdateTest, WithoutAKeyNothingIsInstalled)
{
    // Collects log messages; exactly one must carry the missing-key reason.
    pakumo::test::MessageCapture mensagens;
    TMessageBoxRecorder recorder;
    TAtualizaVersaoEntrada entrada = Entrada();
    // With no key even the manifest is not fetched, no box is shown, and the reason comes back in
    // Recusa.
    entrada.Settings.ChavePublica.clear();
    entrada.Settings.PausaMs = 0;
    const TAtualizaVersaoResultado resultado = atualizaVersao(entrada);
    EXPECT_FALSE(resultado.Encerrar);
    EXPECT_EQ(resultado.NovaVersao, u"1.0.0.9"_s);
    EXPECT_TRUE(
        resultado.Recusa.contains(u"A versão 1.0.0.9 não foi instalada: nenhuma chave pública em ERP.INI"_s))
        << resultado.Recusa.toStdString();
    EXPECT_EQ(mensagens.Containing(u"nenhuma chave pública em ERP.INI"_s).size(), 1);
    EXPECT_EQ(Baixados(), QStringList());
    EXPECT_EQ(recorder.Texts(), QStringList());
    ExpectUntouched();
}

TEST_F(UpdateTest, OnlyTheVersionPackageSuppliesTheProgram)
{
    // A companion archive that carries a program of the same name: the version package decides.
    servir(u"/arquivos/dll.zip"_s, HttpStub::Response{200, {}, Zip({{"Pakumo", "intruso"}})});
    EXPECT_TRUE(atualizaVersao(Entrada()).Encerrar);
    EXPECT_EQ(ReadFile(programa() + u"/Pakumo"_s), ProgramaNovo);
}

TEST_F(UpdateTest, InstalledProgramKeepsThePermissionBitsOfTheOldOne)
{
    // Masks the owner, group and other bits, so the user-specific flags QFile::permissions also
    // reports are ignored.
    constexpr QFile::Permissions Bits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::ExeOther | QFile::WriteGroup;
    const auto bits = [](const QString &arquivo) { return QFile::permissions(arquivo) & Bits; };
    // The second mode lacks owner write but has group write, so copying must keep the bits
    // exactly, not just make the file executable.
    for (const QFile::Permissions antes :
         {QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                             QFile::ExeGroup),
          QFile::Permissions(QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup |
                             QFile::ExeGroup)}) {
        SCOPED_TRACE(static_cast<int>(antes));
        Preparar();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(QFile::setPermissions(programa() + u"/Pakumo"_s, antes));
        ASSERT_EQ(bits(programa() + u"/Pakumo"_s), antes);
        ASSERT_TRUE(atualizaVersao(Entrada()).Encerrar);
        EXPECT_EQ(ReadFile(programa() + u"/Pakumo"_s), ProgramaNovo);
        EXPECT_EQ(bits(programa() + u"/Pakumo"_s), antes);
        // Removes this pass's backups so the next pass starts like the first.
        QFile::remove(programa() + u"/Pakumo.old"_s);
        QDir(programa() + u"/versoes"_s).removeRecursively();
    }
}

// ---- the progress window ----

TEST(FormAtualizaVersao, ShowsPercentAndKilobytes)
{
    struct Caso
    {
        qint64 Total;
        qint64 Recebidos;
        QChar Decimal;
        QString Texto;
        int Maximo;
        int Posicao;
    };
    // Kilobytes are bytes/1024 with three decimals: 1024000 gives 1000,000 and 1536 gives 1,500. 1
    // of 3 shows 33%. A zero total drops the percent and leaves the bar maximum 0. A 5 GiB total
    // exceeds int, so bar values are also divided by 1024: 5<<30 gives 5<<20.
    const std::vector<Caso> casos = {
        {2048000, 1024000, u',', u"Download em ... 50% (1000,000 KBs)"_s, 2048000, 1024000},
        {2048000, 1024000, u'.', u"Download em ... 50% (1000.000 KBs)"_s, 2048000, 1024000},
        {3, 1, u',', u"Download em ... 33% (0,001 KBs)"_s, 3, 1},
        {0, 1536, u',', u"Download em ... (1,500 KBs)"_s, 0, 0},
        {5LL << 30, 5LL << 29, u',', u"Download em ... 50% (2621440,000 KBs)"_s, 5 << 20, 5 << 19},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Texto.toStdString());
        TFormatSettings settings;
        settings.DecimalSeparator = caso.Decimal;
        // The thousands separator is the other symbol, and the expected texts show no grouping,
        // e.g. "2621440,000".
        settings.ThousandSeparator = caso.Decimal == u',' ? u'.' : u',';
        // Active only for this row's iteration.
        TFormatSettingsOverride override(settings);
        TForm_AtualizaVersao form{TAtualizaVersaoSettings{}};
        EXPECT_EQ(form.windowTitle(), u"Atualização do Aplicativo"_s);
        EXPECT_EQ(form.lblStatus->text(), u"Baixando módulo KESTRALNOVA..."_s);
        EXPECT_EQ(form.Label2->text(), u"Por favor aguarde..."_s);
        // The bar starts hidden until a transfer begins.
        EXPECT_TRUE(form.pbProgresso->isHidden());

        form.TransferenciaIniciada(caso.Total);
        form.TransferenciaProgresso(caso.Recebidos);
        EXPECT_EQ(form.lblStatus->text(), caso.Texto);
        EXPECT_EQ(form.pbProgresso->maximum(), caso.Maximo);
        if (caso.Maximo > 0) {
            EXPECT_EQ(form.pbProgresso->value(), caso.Posicao);
        }
        form.TransferenciaFinalizada();
        EXPECT_EQ(form.lblStatus->text(), u"Download Finalizado..."_s);
        // Finishing resets the bar to zero.
        EXPECT_EQ(form.pbProgresso->value(), 0);
    }
}

TEST(AtualizaVersao, ModuleNameIsTheFileNameUpToItsFirstDot)
{
    // Text up to the first dot: a leading dot or an empty name gives an empty module.
    const std::vector<std::pair<QString, QString>> casos = {
        {u"Pakumo"_s, u"Pakumo"_s}, {u"Pakumo.exe"_s, u"Pakumo"_s}, {u"Pakumo.1.2.bin"_s, u"Pakumo"_s},
        {u".oculto"_s, QString()},  {QString(), QString()},
    };
    for (const auto &[arquivo, modulo] : casos)
        EXPECT_EQ(NomeModulo(arquivo), modulo) << arquivo.toStdString();
}

} // namespace
