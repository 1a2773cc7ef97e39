/*
 * Builds, for each test, a fresh program folder and ERP database the program can start from: the
 * constructor seeds one company, one city and one registered customer, writes LOJA.CFG and
 * ERP.INI, copies the automation script and starts the engine configuration. Tests then bring the
 * program up either in-process through inicia or as a separate headless process through
 * iniciaSemTela, and use the helpers to poll, run page script, read page lists and read SQL
 * values. The destructor takes the program down before the engine configuration.
 */
#include "ProgramaFixture.h"

#include "support/ErpProgramFolder.h"
#include "support/RunInPage.h"
#include "support/WaitUntil.h"

#include "services/funcoes.h"
#include "browser/ConsoleBrowser.h"
#include "browser/ConsolePage.h"
#include "browser/FrmConsole.h"
#include "browser/Zapto.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QWebEnginePage>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace pakumo::test {

namespace {

QString sim()
{
    return QStringLiteral(PAKUMO_SOURCE_DIR "/sim");
}

} // namespace

QString literalJs(const QString &texto)
{
    // Serialises a one-element JSON array and strips its brackets, leaving a JSON string literal
    // that JavaScript also reads: it's "x" becomes ["it's \"x\""] and then "it's \"x\"".
    return QString::fromUtf8(QJsonDocument(QJsonArray{texto}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

ProgramaTest::ProgramaTest()
    : ProgramaTest(MariaDbServer::shared())
{
}

ProgramaTest::ProgramaTest(MariaDbServer &servidor)
    : db(servidor)
{
    if (!FPasta.isValid())
        throw std::runtime_error("no temporary folder");

    // The site column is the HTTP stub's base URL without its trailing slash, so address requests
    // reach enderecos; the hours span the whole day.
    db.exec(u"insert into parametros (empresa, fantasia, fone, site, google_chave, "
            "motoboy_horaini_funcionamento, motoboy_horafin_funcionamento, lisqueta_tempocoleta, "
            "lisqueta_calculokm) values (1, 'KESTRAL MOTOS', '(81) 3333-4444', '"_s +
            enderecos.baseUrl().toString(QUrl::StripTrailingSlash) +
            u"', 'chave-teste', '00:00:00', '23:59:59', 30, 'R')"_s);
    db.exec(u"insert into cidade (codigo, nome, uf) values (1, 'RECIFE', 'PE')"_s);
    // fone1 is the local form of Maria's number 5581998765432, so her page messages find this
    // customer.
    db.exec(u"insert into cliente (codigo, razao, tipo_calculo, latitude, longitude, forma_pagto, fone1, "
            "ativo, opcao, endereco, numero, cidade) values (1, 'PADARIA DA MARIA', 'AUTOMATICO', -8.05, "
            "-34.9, '1', '81 99876-5432', 'S', 'CLIENTE', 'RUA DA HORA', '120', 1)"_s);

    // ERP.INI names LOJA as the logged server and LOJA.CFG holds its profile; deleting LOJA.CFG is
    // how a test makes the ERP unreachable.
    writeServerProfile(pasta(u"LOJA.CFG"_s), profileFor(db));
    writeFixtureFile(pasta(u"ERP.INI"_s), "[SERVIDOR]\r\nSERVIDOR LOGADO=LOJA\r\n");
    if (!QFile::copy(sim() + u"/js.abr"_s, pasta(u"js.abr"_s)))
        throw std::runtime_error("cannot copy the automation script");

    motor = std::make_unique<TCEFConfig>(pasta(u"Pakumo"_s));
    // Nothing to download: a refused address, and a script loaded just now.
    motor->SetJSUrl(u"http://127.0.0.1:9/js.abr"_s);
    motor->StartMainProcess();
    motor->SetPathJsUpdate(QDateTime::currentDateTime());
}

ProgramaTest::~ProgramaTest()
{
    // Disconnect runs only when a console exists, and its exception becomes a test failure instead
    // of leaving the destructor.
    if (programa) {
        TZapto *zapto = &programa->Zapto();
        if (zapto->Console()) {
            try {
                zapto->Disconnect();
            } catch (const std::exception &e) {
                ADD_FAILURE() << "disconnect: " << e.what();
            }
        }
        programa.reset();
    }
    // Objects queued for deferred deletion are destroyed now, while motor still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    motor.reset();
}

void ProgramaTest::inicia(TOpcoesPrograma opcoes)
{
    opcoes.PastaPrograma = FPasta.path();
    opcoes.WhatsAppUrl = QUrl::fromLocalFile(sim() + u"/whatsapp/index.html"_s);
    opcoes.WhatsAppUrl.setQuery(u"qr=0"_s);
    programa = std::make_unique<TPrograma>(opcoes);
    // Pronto is polled for up to kWaitMs (60 s); with no window, as under --headless, nothing is
    // shown.
    if (!aguarda([this] { return programa->Pronto(); }))
        throw std::runtime_error("the core did not start");
    if (programa->Janela())
        janela().show();
}

void ProgramaTest::iniciaSemTela(QProcess &programa, const QString &consulta,
                                 const QList<QPair<QString, QString>> &ambiente) const
{
    QProcessEnvironment variaveis = QProcessEnvironment::systemEnvironment();
    // Display variables are dropped so the child runs without a display whatever the test's
    // platform; ambiente is inserted afterwards, so its entries win.
    variaveis.remove(u"QT_QPA_PLATFORM"_s);
    variaveis.remove(u"DISPLAY"_s);
    variaveis.remove(u"WAYLAND_DISPLAY"_s);
    for (const auto &[nome, valor] : ambiente)
        variaveis.insert(nome, valor);
    programa.setProcessEnvironment(variaveis);
    QUrl pagina = QUrl::fromLocalFile(sim() + u"/whatsapp/index.html"_s);
    pagina.setQuery(consulta);
    programa.start(u"" PAKUMO_BIN_DIR "/Pakumo"_s,
                   {u"--headless"_s, u"--program-dir"_s, FPasta.path(), u"--whatsapp-url"_s, pagina.toString(),
                    u"--js-url"_s, u"http://127.0.0.1:9/js.abr"_s});
}

bool ProgramaTest::aguarda(const std::function<bool()> &condicao, int ms)
{
    return pakumo::test::waitUntil(condicao, ms);
}

// Without a console or browser the result is an invalid QVariant, which toBool reads as false, so
// polling callers keep waiting.
QVariant ProgramaTest::naPagina(const QString &script)
{
    TFrmConsole *console = zapto().Console();
    if (!console || !console->Browser())
        return {};
    return pakumo::test::runInPage(console->Browser()->Page(), script, kWaitMs);
}

QJsonArray ProgramaTest::listaDaPagina(const QString &chamada)
{
    // The page serialises the value, so arrays and objects cross as text; a result that is not a
    // JSON array gives an empty array.
    const QString texto = naPagina(u"JSON.stringify("_s + chamada + u")"_s).toString();
    return QJsonDocument::fromJson(texto.toUtf8()).array();
}

QVariant ProgramaTest::escalar(const QString &sql) const
{
    QSqlQuery consulta(db.connection());
    // Throws with the driver's error text and the SQL when the query fails or returns no row;
    // otherwise gives the first column of the first row.
    if (!consulta.exec(sql) || !consulta.next())
        throw std::runtime_error((consulta.lastError().text() + u" in: "_s + sql).toStdString());
    return consulta.value(0);
}

} // namespace pakumo::test
