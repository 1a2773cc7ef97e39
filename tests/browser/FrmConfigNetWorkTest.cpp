/*
 * Checks the proxy and header settings dialog and the browser network object it feeds. The tests
 * run from the window's texts and limits to a whole save, in which the typed values are set on the
 * browser, put in force on Qt's process-wide proxy, written to the settings file's "Config
 * NetWork" section and followed by one reload. NetWorkFixture starts the engine, records message
 * boxes and restores the process proxy after each test. Its configure runs ConfigureNetWork with a
 * driver in place of the operator and counts reloads. BrowserNetworkTest adds a live web page with
 * the browser installed and a local HttpStub, so the custom header and the proxy credentials are
 * checked on real requests.
 */
#include "browser/FrmConfigNetWork.h"

#include "ZaptoEngineFixture.h"
#include "services/MessageBoxHook.h"
#include "services/PakumoError.h"
#include "support/HttpStub.h"
#include "browser/BrowserNetwork.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxyFactory>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using pakumo::test::HttpStub;

namespace {

// Compared as std::string so that a failing EXPECT_EQ prints the text itself.
std::string str(const QString &text)
{
    return text.toStdString();
}

// A started driver configuration (its settings file open), a message-box recorder, and the
// process proxy put back as it was after each test.
class NetWorkFixture : public ZaptoEngineFixture
{
protected:
    void SetUp() override
    {
        ZaptoEngineFixture::SetUp();
        startEngine();
        // Saved here, after startEngine, and restored by TearDown, so a proxy that one test puts
        // in force does not reach the next test.
        savedSystem = QNetworkProxyFactory::usesSystemConfiguration();
        savedProxy = QNetworkProxy::applicationProxy();
    }

    void TearDown() override
    {
        QNetworkProxyFactory::setUseSystemConfiguration(savedSystem);
        // Setting an application proxy overrides the proxy factory and switches system
        // configuration off again, so the saved proxy is put back only when system configuration
        // was off.
        if (!savedSystem)
            QNetworkProxy::setApplicationProxy(savedProxy);
    }

    // The "Config NetWork" section of the settings file as written, one "key=value" a line.
    QStringList networkSection() const
    {
        // Lines are trimmed, so "\r\n" endings and indentation don't matter. Each "[...]" header
        // turns inside on for "[Config NetWork]" and off for any other header, and blank lines are
        // skipped. For "[A]\nx=1\n[Config NetWork]\nProxyPort=80\n\n[B]\ny=2" the result is
        // {"ProxyPort=80"}. A file without the section gives an empty list, which the cancel and
        // failure tests read as nothing written.
        const QStringList lines = QString::fromUtf8(iniBytes()).split(u'\n');
        QStringList section;
        bool inside = false;
        for (const QString &raw : lines) {
            const QString line = raw.trimmed();
            if (line.startsWith(u'['))
                inside = line == u"[Config NetWork]"_s;
            else if (inside && !line.isEmpty())
                section << line;
        }
        return section;
    }

    // Runs the dialog as the console does, with the window driven by `drive` instead of a person.
    bool configure(const std::function<void(TFrmConfigNetWork &)> &drive)
    {
        // The reload callback only counts calls. The runner shows the form, lets drive press its
        // buttons synchronously and hands back form.result() as if the dialog had run modally. The
        // value returned is ConfigureNetWork's own: below it is true for both a save and a cancel,
        // and false when the browser rejects the values or the reload throws.
        return TFrmConfigNetWork::ConfigureNetWork(
            browser, [this] { ++reloads; },
            [&](TFrmConfigNetWork &form) {
                form.show();
                drive(form);
                return form.result();
            });
    }

    // Lives for the whole test. It answers every message box the dialog raises and keeps each
    // request for the checks. A confirmation passes unless SetAnswer says otherwise, as the save
    // tests show.
    TMessageBoxRecorder boxes;
    TBrowserNetwork browser;
    // Counts the reload callbacks made through configure; it must stay 0 whenever nothing was
    // saved.
    int reloads = 0;
    bool savedSystem = false;
    QNetworkProxy savedProxy;
};

// Fills in a complete, valid fixed-server setup. The failure cases start from it and change one
// field, so each rejection has a single cause. The combo indexes come from the settings enums,
// which match list positions one to one: ptFixedServers is index 3 and is written as ProxyType=3.
void fillFixedServer(TFrmConfigNetWork &form)
{
    form.ProxyTypeCbx->setCurrentIndex(ptFixedServers);
    form.ProxySchemeCb->setCurrentIndex(psHTTP);
    form.ProxyServerEdt->setText(u"proxy.motoboy.local"_s);
    form.ProxyPortEdt->setText(u"3128"_s);
    form.ProxyUsernameEdt->setText(u"entregas"_s);
    form.ProxyPasswordEdt->setText(u"s3nh@"_s);
    form.ProxyScriptURLEdt->setText(u"http://wpad/proxy.pac"_s);
    form.ProxyByPassListEdt->setText(u"*.local;10.*"_s);
    form.MaxConnectionsPerProxyEdt->setValue(12);
    form.HeaderNameEdt->setText(u"X-Cliente"_s);
    form.HeaderValueEdt->setText(u"Zelmi São Paulo"_s);
}

TEST_F(NetWorkFixture, CreationPutsTheTextsOnTheWindow)
{
    TFrmConfigNetWork form;
    const std::pair<QString, QString> texts[] = {
        {form.windowTitle(), u"Configuração de LAN"_s},
        {form.GroupBox1->title(), u" Proxy "_s},
        {form.ProxyTypeLbl->text(), u"Tipo:"_s},
        {form.PrtocolLbl->text(), u"Protocolo:"_s},
        {form.ProxyServerLbl->text(), u"Servidor:"_s},
        {form.ProxyPortLbl->text(), u"Porta:"_s},
        {form.ProxyUsernameLbl->text(), u"Usuário:"_s},
        {form.ProxyPasswordLbl->text(), u"Senha:"_s},
        {form.ProxyScriptURLLbl->text(), u"Script de Configuração Automática:"_s},
        {form.ProxyByPassListLbl->text(),
         u"Não usar proxy nos endereços: (use ponto-e-vírgula para separar entradas)"_s},
        {form.MaxConnectionsPerProxyLbl->text(), u"Número máximo de conexões por proxy:"_s},
        {form.GroupBox2->title(), u"Personalização de Cabeçalhos:"_s},
        {form.HeaderNameLbl->text(), uR"(Nome "Variável":)"_s},
        {form.HeaderValueLbl->text(), uR"(Valor "Variável":)"_s},
        {form.BntOk->text(), u"Salvar"_s},
        {form.BntCancel->text(), u"Cancelar"_s},
        {form.ProxyPortEdt->text(), u"80"_s},
    };
    for (const auto &[shown, expected] : texts)
        EXPECT_EQ(str(shown), str(expected));

    const auto items = [](const QComboBox *box) {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    };
    EXPECT_EQ(items(form.ProxyTypeCbx),
              (QStringList{u"Direct"_s, u"Autodetect"_s, u"System"_s, u"Fixed servers"_s, u"PAC script"_s}));
    EXPECT_EQ(items(form.ProxySchemeCb), (QStringList{u"HTTP"_s, u"SOCKS4"_s, u"SOCKS5"_s}));
    EXPECT_EQ(form.ProxyTypeCbx->currentIndex(), 0);
    EXPECT_EQ(form.ProxySchemeCb->currentIndex(), 0);
    EXPECT_EQ(form.MaxConnectionsPerProxyEdt->value(), 32);
    EXPECT_EQ(form.MaxConnectionsPerProxyEdt->minimum(), 7);
    EXPECT_EQ(form.MaxConnectionsPerProxyEdt->maximum(), 99);
    EXPECT_EQ(form.ProxyPasswordEdt->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(form.isModal());
}

TEST_F(NetWorkFixture, PortTakesAtMostFiveDigits)
{
    TFrmConfigNetWork form;
    form.ProxyPortEdt->clear();
    // The letter is refused and typing stops at five digits, so "12a3456" leaves "12345".
    QTest::keyClicks(form.ProxyPortEdt, u"12a3456"_s);
    EXPECT_EQ(str(form.ProxyPortEdt->text()), "12345");
    form.ProxyPortEdt->clear();
    // The field limits the number of digits, not the value: 99999 is accepted here even though it
    // is above 65535. With fixed servers the browser rejects it later.
    QTest::keyClicks(form.ProxyPortEdt, u"99999"_s);
    EXPECT_EQ(str(form.ProxyPortEdt->text()), "99999");
}

TEST_F(NetWorkFixture, SaveAsksForConfirmation)
{
    const struct
    {
        TModalResult answer;
        bool accepted;
    } cases[] = {{TModalResult::mrNo, false}, {TModalResult::mrYes, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        // Created inside the loop so that its Texts and Requests hold only this round's box.
        TMessageBoxRecorder recorder;
        recorder.SetAnswer(c.answer);
        TFrmConfigNetWork form;
        form.show();
        // Focus starts on the server field, so the later check proves that answering No moves
        // focus to the type list rather than leaving it where it was.
        form.ProxyServerEdt->setFocus();
        form.BntOk->click();
        EXPECT_EQ(recorder.Texts(), QStringList{u"Deseja realmente aplicar essas configurações?"_s});
        EXPECT_EQ(recorder.Requests().at(0).Buttons, TMsgDlgButtons::mbYesNo);
        EXPECT_EQ(form.isVisible(), !c.accepted);
        EXPECT_EQ(form.result() == QDialog::Accepted, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(form.focusWidget(), form.ProxyTypeCbx);
        }
    }
}

TEST_F(NetWorkFixture, SaveWithoutAPortWarnsAndStaysOpen)
{
    TFrmConfigNetWork form;
    form.show();
    form.ProxyPortEdt->clear();
    form.BntOk->click();
    // Exactly one request: a missing port brings the warning instead of the confirmation, and
    // focus goes to the empty field.
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(str(boxes.Requests()[0].Text), str(NetPortMissingText.toString()));
    EXPECT_EQ(boxes.Requests()[0].Type, TMsgDlgType::mtWarning);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.focusWidget(), form.ProxyPortEdt);
}

TEST_F(NetWorkFixture, SavedValuesAreSetAppliedWrittenAndReloaded)
{
    // No answer is set on the fixture's recorder, so its default lets the confirmation pass and
    // the save goes through.
    ASSERT_TRUE(configure([](TFrmConfigNetWork &form) {
        fillFixedServer(form);
        form.BntOk->click();
    }));

    TNetworkSettings expected;
    expected.ProxyType = ptFixedServers;
    expected.ProxyServer = u"proxy.motoboy.local"_s;
    expected.ProxyPort = 3128;
    expected.ProxyUsername = u"entregas"_s;
    expected.ProxyPassword = u"s3nh@"_s;
    expected.ProxyScriptURL = u"http://wpad/proxy.pac"_s;
    expected.ProxyByPassList = u"*.local;10.*"_s;
    expected.CustomHeaderName = u"X-Cliente"_s;
    expected.CustomHeaderValue = u"Zelmi São Paulo"_s;
    expected.MaxConnectionsPerProxy = 12;
    expected.ProxyScheme = psHTTP;
    // Settings is what the browser holds and Applied is what it last put in force. After a
    // successful save both match every typed value.
    EXPECT_TRUE(browser.Settings() == expected);
    EXPECT_TRUE(browser.Applied() == expected);
    EXPECT_FALSE(QNetworkProxyFactory::usesSystemConfiguration());
    // psHTTP with fixed servers becomes an HttpProxy that carries the typed user and password.
    EXPECT_EQ(
        QNetworkProxy::applicationProxy(),
        QNetworkProxy(QNetworkProxy::HttpProxy, u"proxy.motoboy.local"_s, 3128, u"entregas"_s, u"s3nh@"_s));
    EXPECT_EQ(reloads, 1);
    // Enum fields are written as list positions: ProxyType=3 is Fixed servers (the fourth item)
    // and ProxyScheme=0 is HTTP (the first). The keys must appear in exactly this order.
    EXPECT_EQ(networkSection(), (QStringList{
                                    u"ProxyType=3"_s,
                                    u"ProxyServer=proxy.motoboy.local"_s,
                                    u"ProxyPort=3128"_s,
                                    u"ProxyUsername=entregas"_s,
                                    u"ProxyPassword=s3nh@"_s,
                                    u"ProxyScriptURL=http://wpad/proxy.pac"_s,
                                    u"ProxyByPassList=*.local;10.*"_s,
                                    u"CustomHeaderName=X-Cliente"_s,
                                    u"CustomHeaderValue=Zelmi São Paulo"_s,
                                    u"MaxConnectionsPerProxy=12"_s,
                                    u"ProxyScheme=0"_s,
                                }));
}

TEST_F(NetWorkFixture, CancellingChangesNothing)
{
    // Three ways out, each taken after the full fixed-server setup has been typed.
    const std::function<void(TFrmConfigNetWork &)> ways[] = {
        [](TFrmConfigNetWork &form) { form.BntCancel->click(); },
        [](TFrmConfigNetWork &form) { form.close(); },
        // No to the confirmation, then the close box.
        [this](TFrmConfigNetWork &form) {
            boxes.SetAnswer(TModalResult::mrNo);
            form.BntOk->click();
            form.close();
        },
    };
    // Settings() gives the browser's own values by reference. This marker server would show if the
    // dialog overwrote anything.
    browser.Settings().ProxyServer = u"antes"_s;
    const TNetworkSettings before = browser.Settings();
    const QNetworkProxy proxyBefore = QNetworkProxy::applicationProxy();
    for (const auto &way : ways) {
        // A cancel is not a failure, so ConfigureNetWork still answers true. The loop shares one
        // browser, file and counter, so the checks also prove that no earlier way left anything
        // behind.
        EXPECT_TRUE(configure([&](TFrmConfigNetWork &form) {
            fillFixedServer(form);
            way(form);
        }));
        EXPECT_TRUE(browser.Settings() == before);
        EXPECT_EQ(QNetworkProxy::applicationProxy(), proxyBefore);
        EXPECT_TRUE(networkSection().isEmpty());
        EXPECT_EQ(reloads, 0);
    }
}

TEST_F(NetWorkFixture, OpensWithTheBrowsersSchemeAndSavesTheChosenOne)
{
    browser.Settings().ProxyScheme = psSOCKS5;
    // With Direct, the empty server does not block the save, so only the scheme is under test.
    browser.Settings().ProxyType = ptDirect;
    ASSERT_TRUE(configure([](TFrmConfigNetWork &form) {
        // The list opens on the browser's current scheme, not on its first item.
        EXPECT_EQ(str(form.ProxySchemeCb->currentText()), "SOCKS5");
        form.ProxySchemeCb->setCurrentIndex(psHTTP);
        form.BntOk->click();
    }));
    EXPECT_TRUE(networkSection().contains(u"ProxyScheme=0"_s));
    EXPECT_EQ(browser.Settings().ProxyScheme, psHTTP);
}

TEST_F(NetWorkFixture, APortOfFiveNinesReachesTheBrowserAsTyped)
{
    ASSERT_TRUE(configure([](TFrmConfigNetWork &form) {
        // With Direct, 99999 passes unchanged to the settings and the file. The same port with
        // fixed servers is one of the rejected cases below.
        form.ProxyTypeCbx->setCurrentIndex(ptDirect);
        form.ProxyPortEdt->setText(u"99999"_s);
        form.BntOk->click();
    }));
    EXPECT_EQ(browser.Settings().ProxyPort, 99999);
    EXPECT_TRUE(networkSection().contains(u"ProxyPort=99999"_s));
}

// Values the browser cannot put in force: the operation answers false, the values stay set on the
// browser, and neither the process proxy nor the file nor the page is touched.
TEST_F(NetWorkFixture, ValuesTheBrowserCannotApplyFailWithoutSaving)
{
    const struct
    {
        const char *name;
        std::function<void(TFrmConfigNetWork &)> edit;
    } cases[] = {
        {"autodetect", [](TFrmConfigNetWork &f) { f.ProxyTypeCbx->setCurrentIndex(ptAutodetect); }},
        {"PAC script", [](TFrmConfigNetWork &f) { f.ProxyTypeCbx->setCurrentIndex(ptPACScript); }},
        {"SOCKS4", [](TFrmConfigNetWork &f) { f.ProxySchemeCb->setCurrentIndex(psSOCKS4); }},
        {"port above 65535", [](TFrmConfigNetWork &f) { f.ProxyPortEdt->setText(u"99999"_s); }},
        {"port 0", [](TFrmConfigNetWork &f) { f.ProxyPortEdt->setText(u"0"_s); }},
        {"no server", [](TFrmConfigNetWork &f) { f.ProxyServerEdt->setText(u"  "_s); }},
        {"header name with a blank", [](TFrmConfigNetWork &f) { f.HeaderNameEdt->setText(u"X Cliente"_s); }},
        {"header name with a colon", [](TFrmConfigNetWork &f) { f.HeaderNameEdt->setText(u"Host: x"_s); }},
    };
    const QNetworkProxy proxyBefore = QNetworkProxy::applicationProxy();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TNetworkSettings typed;
        EXPECT_FALSE(configure([&](TFrmConfigNetWork &form) {
            fillFixedServer(form);
            c.edit(form);
            // StoreTo copies what the form holds at the moment of the click into typed. The checks
            // after the run then show that the rejected values were still set on the browser.
            form.StoreTo(typed);
            form.BntOk->click();
        }));
        EXPECT_TRUE(browser.Settings() == typed);
        EXPECT_EQ(QNetworkProxy::applicationProxy(), proxyBefore);
        // Stays at default-constructed settings because no case ever puts anything in force on
        // this browser.
        EXPECT_TRUE(browser.Applied() == TNetworkSettings());
        EXPECT_TRUE(networkSection().isEmpty());
        EXPECT_EQ(reloads, 0);
        // The operator sees why, not only the log.
        ASSERT_FALSE(boxes.Requests().empty());
        // Takes the last request, since the confirmation box comes before the error and requests
        // pile up across the cases.
        const TMessageBoxRequest shown = boxes.Requests().back();
        EXPECT_EQ(shown.Type, TMsgDlgType::mtError);
        // The fixed prefix must be followed by more text, that is, a reason added for the
        // operator.
        EXPECT_TRUE(shown.Text.startsWith(NetApplyFailedText)) << str(shown.Text);
        EXPECT_GT(shown.Text.size(), NetApplyFailedText.size());
    }
}

// Kept in the lists (each index is the browser's value) but greyed out: the engine cannot apply
// them, so the operator cannot pick them.
TEST_F(NetWorkFixture, TypesTheEngineCannotApplyAreNotOffered)
{
    TFrmConfigNetWork form;
    const auto enabled = [](const QComboBox *box) {
        QList<bool> list;
        // The cast relies on the combo keeping QComboBox's default model, a QStandardItemModel,
        // where items are disabled one by one.
        const auto *model = qobject_cast<const QStandardItemModel *>(box->model());
        for (int i = 0; i < box->count(); ++i)
            list << model->item(i)->isEnabled();
        return list;
    };
    // Type indexes 1 and 4 (Autodetect, PAC script) and scheme index 1 (SOCKS4) are disabled.
    // These are the same values that fail to apply in the test above.
    EXPECT_EQ(enabled(form.ProxyTypeCbx), (QList<bool>{true, false, true, true, false}));
    EXPECT_EQ(enabled(form.ProxySchemeCb), (QList<bool>{true, false, true}));
}

// The window is 450 x 412 and nothing in it is cut: the two-line bypass label shows whole, accents
// included.
TEST_F(NetWorkFixture, OpensAtItsSizeWithEveryLabelWhole)
{
    TFrmConfigNetWork form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.size(), QSize(450, 412));
    const QLabel *bypass = form.ProxyByPassListLbl;
    // A word-wrapped label needs heightForWidth at its actual width; the second check asks for at
    // least two lines of text.
    EXPECT_GE(bypass->height(), bypass->heightForWidth(bypass->width()));
    EXPECT_GE(bypass->height(), 2 * bypass->fontMetrics().height());
    // Only visible widgets placed directly on the form are checked. Each must lie inside the form
    // and be at least as tall as its minimum size hint.
    for (const QWidget *child : form.findChildren<QWidget *>()) {
        if (!child->isVisible() || child->parentWidget() != &form)
            continue;
        SCOPED_TRACE(child->metaObject()->className());
        EXPECT_TRUE(form.rect().contains(child->geometry()));
        EXPECT_GE(child->height(), child->minimumSizeHint().height());
    }
    for (const QLabel *label : form.findChildren<QLabel *>()) {
        SCOPED_TRACE(str(label->text()));
        // Wrapped labels are measured at their own width. Other labels must reach their size hint
        // in both height and width, so that no text is clipped.
        const int needed =
            label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        EXPECT_GE(label->height(), needed);
        if (!label->wordWrap()) {
            EXPECT_GE(label->width(), label->sizeHint().width());
        }
    }
}

TEST_F(NetWorkFixture, AFailingReloadMakesTheOperationFail)
{
    // The reload throws EPakumoError, and ConfigureNetWork turns that into false instead of
    // letting it escape.
    const bool done = TFrmConfigNetWork::ConfigureNetWork(
        browser, [] { throw EPakumoError(u"Você não está conectado ao Servidor de serviço"_s); },
        [](TFrmConfigNetWork &form) {
            form.show();
            form.BntOk->click();
            return form.result();
        });
    EXPECT_FALSE(done);
    EXPECT_FALSE(networkSection().isEmpty()); // written before the reload
}

TEST_F(NetWorkFixture, SystemTypeUsesTheSystemConfiguration)
{
    // Calls UpdatePreferences directly, without the dialog, to see how each type maps onto Qt's
    // process proxy.
    browser.Settings().ProxyType = ptSystem;
    browser.UpdatePreferences();
    EXPECT_TRUE(QNetworkProxyFactory::usesSystemConfiguration());

    browser.Settings().ProxyType = ptFixedServers;
    browser.Settings().ProxyScheme = psSOCKS5;
    browser.Settings().ProxyServer = u"10.0.0.5"_s;
    browser.Settings().ProxyPort = 1080;
    // Fixed SOCKS5 without credentials becomes a Socks5Proxy with no user or password.
    browser.UpdatePreferences();
    EXPECT_FALSE(QNetworkProxyFactory::usesSystemConfiguration());
    EXPECT_EQ(QNetworkProxy::applicationProxy(),
              QNetworkProxy(QNetworkProxy::Socks5Proxy, u"10.0.0.5"_s, 1080));

    browser.Settings().ProxyType = ptDirect;
    browser.UpdatePreferences();
    EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
}

// The browser itself, running: a page with the network settings installed.
class BrowserNetworkTest : public NetWorkFixture
{
protected:
    void SetUp() override
    {
        NetWorkFixture::SetUp();
        // The page is built on this profile and is destroyed first in TearDown, because Qt
        // WebEngine expects a profile to outlive its pages.
        profile = std::make_unique<QWebEngineProfile>();
        page = std::make_unique<QWebEnginePage>(profile.get());
        browser.Install(page.get());
    }

    void TearDown() override
    {
        page.reset();
        profile.reset();
        NetWorkFixture::TearDown();
    }

    bool load(const QUrl &url)
    {
        // The spy is attached before load so that a fast finish is not missed. The result is the
        // ok flag of the first loadFinished, or false after 60 s without one.
        QSignalSpy finished(page.get(), &QWebEnginePage::loadFinished);
        page->load(url);
        return finished.wait(60000) && finished.first().first().toBool();
    }

    void useProxy(const QString &user, const QString &password)
    {
        // Points the browser at the stub on the loopback address as its fixed proxy server.
        browser.Settings().ProxyType = ptFixedServers;
        browser.Settings().ProxyServer = u"127.0.0.1"_s;
        browser.Settings().ProxyPort = stub.port();
        browser.Settings().ProxyUsername = user;
        browser.Settings().ProxyPassword = password;
        browser.UpdatePreferences();
    }

    // Qt WebEngine takes a new proxy from its next proxy lookup, so the first request after a
    // change may still go the old way: the change must show within a few page loads.
    bool soonEnough(const std::function<bool()> &attempt)
    {
        for (int i = 0; i < 5; ++i) {
            // Requests are cleared before each attempt, so an attempt judges only its own
            // requests. At most five page loads are tried.
            stub.clearRequests();
            if (attempt())
                return true;
        }
        return false;
    }

    QList<HttpStub::Request> proxied(const QByteArray &target) const
    {
        // A request sent through a proxy names the full URL as its target, while a direct request
        // names only the path. Matching the absolute URL therefore picks out what came through the
        // proxy.
        QList<HttpStub::Request> found;
        for (const HttpStub::Request &request : stub.requests())
            if (request.rawTarget == target)
                found << request;
        return found;
    }

    HttpStub stub;
    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<QWebEnginePage> page;
};

const HttpStub::Response kPage{200, {{"Content-Type", "text/html"}}, "<html><body>ok</body></html>"};

TEST_F(BrowserNetworkTest, TheCustomHeaderGoesWithThePagesRequests)
{
    stub.on("GET", u"/entrada"_s, kPage);
    browser.Settings().CustomHeaderName = u"X-Cliente"_s;
    browser.Settings().CustomHeaderValue = u"Zelmi 1"_s;
    browser.UpdatePreferences();
    ASSERT_TRUE(load(stub.baseUrl().resolved(QUrl(u"/entrada"_s))));
    ASSERT_FALSE(stub.requests().isEmpty());
    EXPECT_EQ(stub.requests().first().headers.value("x-cliente"), "Zelmi 1");
}

TEST_F(BrowserNetworkTest, TheProxyTakesEffectWhileRunningAndGetsItsCredentials)
{
    // Builds what a client must send under the Basic scheme: "Basic " followed by the Base64 of
    // user:password.
    const QByteArray expected = "Basic " + QByteArray("entregas:s3nh@").toBase64();
    // Until that exact header arrives, the stub answers 407 with a Basic challenge. The page
    // therefore loads only once the browser replies with the stored credentials.
    stub.on("GET", u"/entrada"_s, [&](const HttpStub::Request &request) {
        if (request.headers.value("proxy-authorization") != expected)
            return HttpStub::Response{407, {{"Proxy-Authenticate", R"(Basic realm="pakumo")"}}, "senha"};
        return kPage;
    });
    useProxy(u"entregas"_s, u"s3nh@"_s);
    EXPECT_TRUE(soonEnough([&] {
        // A .invalid domain never resolves, so this load can only succeed through the proxy.
        const bool loaded = load(QUrl(u"http://zelmi.invalid/entrada"_s));
        const QList<HttpStub::Request> requests = proxied("http://zelmi.invalid/entrada");
        return loaded && !requests.isEmpty() &&
               requests.last().headers.value("proxy-authorization") == expected;
    }));

    // Back to direct: the address no longer reaches the proxy (and cannot be found).
    browser.Settings().ProxyType = ptDirect;
    browser.UpdatePreferences();
    EXPECT_TRUE(soonEnough([&] {
        const bool loaded = load(QUrl(u"http://zelmi.invalid/outra"_s));
        // After the switch, the load must fail and the stub must see no proxied request for this
        // address.
        return !loaded && proxied("http://zelmi.invalid/outra").isEmpty();
    }));
}

} // namespace
