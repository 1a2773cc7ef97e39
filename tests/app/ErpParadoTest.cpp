// The ERP's server stops answering with its connections open (a host that hangs): the robot notices
// within seconds on its own thread and tells every customer who writes, while the main thread, the
// page and its watchdog go on; when the server continues, the customers carry on.
#include "ProgramaFixture.h"

#include "browser/ConsoleBrowser.h"
#include "browser/FrmConsole.h"
#include "browser/Zapto.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWebEnginePage>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

using namespace Qt::StringLiterals;
using namespace pakumo::test;

class ErpParadoTest : protected ServidorProprio, public ProgramaTest
{
protected:
    ErpParadoTest()
        : ProgramaTest(*servidor)
    {}
};

TEST_F(ErpParadoTest, CustomersAreToldWhileTheErpHangsThePageIsNotReloadedAndTheyCarryOn)
{
    inicia();
    janela().SpeedButton1->click();
    ASSERT_TRUE(aguarda([this] {
        return naPagina(u"typeof window.SIM === 'object' && document.readyState === 'complete'"_s).toBool();
    }));
    ASSERT_TRUE(naPagina(u"SIM.login()"_s).toBool());
    ASSERT_TRUE(aguarda([this] { return zapto().Authenticated() && !zapto().Console()->Recovering(); }));
    ASSERT_TRUE(aguarda([this] { return janela().Memo1->toPlainText().contains(u" - WhatsApp conectado: "_s); }));
    const qint64 renderer = zapto().Console()->Browser()->Page()->renderProcessPid();
    const qsizetype enviadas = listaDaPagina(u"SIM.sent()"_s).size();

    // The server hangs for three of the page monitor's rounds and more; another thread lets it go on.
    const auto pid = static_cast<pid_t>(servidor->pid());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    std::atomic<bool> continuado{false};
    std::thread liberar([pid, &continuado] {
        std::this_thread::sleep_for(std::chrono::seconds(15));
        continuado = true;
        ::kill(pid, SIGCONT);
    });

    // Maria writes, and João right behind her: the robot takes her message and waits for the ERP.
    const auto enviadasPara = [this](const QString &numero) {
        qsizetype n = 0;
        for (const QJsonValue &envio : listaDaPagina(u"SIM.sent()"_s))
            n += envio.toObject().value(u"to"_s).toString().startsWith(numero) ? 1 : 0;
        return n;
    };
    const qsizetype maria = enviadasPara(u"5581998765432"_s);
    const qsizetype joao = enviadasPara(u"5581987650000"_s);
    naPagina(u"SIM.receive({from: '5581998765432', pushname: 'Maria', body: 'oi'})"_s);
    naPagina(u"SIM.receive({from: '5581987650000', pushname: 'João', body: 'oi'})"_s);
    aguarda([] { return false; }, 2000);
    // A call queued to the main thread is answered while the ERP still hangs.
    bool respondida = false;
    bool respondidaComErpParado = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            respondida = true;
            respondidaComErpParado = !continuado;
        },
        Qt::QueuedConnection);
    aguarda([&] { return respondida; }, 1000);
    EXPECT_TRUE(respondidaComErpParado);
    // Nothing was answered yet: the robot is the one waiting.
    EXPECT_EQ(listaDaPagina(u"SIM.sent()"_s).size(), enviadas);

    // Both are told while the server still hangs, nobody waits it out.
    EXPECT_TRUE(aguarda(
        [&] { return enviadasPara(u"5581998765432"_s) > maria && enviadasPara(u"5581987650000"_s) > joao; },
        12000));
    EXPECT_FALSE(continuado.load());

    aguarda([&] { return continuado.load(); }, 30000);
    liberar.join();
    // The page was never reloaded: its monitor's lines were read all along.
    EXPECT_FALSE(janela().Memo1->toPlainText().contains(u"Página recarregada"_s))
        << janela().Memo1->toPlainText().toStdString();
    EXPECT_FALSE(zapto().Console()->Recovering());
    EXPECT_EQ(zapto().Console()->Browser()->Page()->renderProcessPid(), renderer);
    // Once the ERP answers again, both carry on.
    EXPECT_TRUE(aguarda([this] {
        return janela().Memo1->toPlainText().contains(u"ERP ACESSIVEL NOVAMENTE"_s);
    })) << janela().Memo1->toPlainText().toStdString();
    const qsizetype mariaAntes = enviadasPara(u"5581998765432"_s);
    const qsizetype joaoAntes = enviadasPara(u"5581987650000"_s);
    naPagina(u"SIM.receive({from: '5581998765432', pushname: 'Maria', body: 'oi'})"_s);
    naPagina(u"SIM.receive({from: '5581987650000', pushname: 'João', body: 'oi'})"_s);
    EXPECT_TRUE(aguarda([&] {
        return enviadasPara(u"5581998765432"_s) > mariaAntes && enviadasPara(u"5581987650000"_s) > joaoAntes;
    }));
}
