#pragma once

#include "ZaptoEngineFixture.h"

#include "services/MessageBoxHook.h"
#include "support/RunInPage.h"
#include "support/WaitUntil.h"
#include "browser/ConsoleBrowser.h"
#include "browser/FrmConsole.h"
#include "browser/Zapto.h"
#include "browser/ZaptoConfig.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>

#include <functional>
#include <memory>
#include <vector>

// What OnErroAndWarning reported.
struct ZaptoTestError
{
    QString error;
    QString info;
    bool operator==(const ZaptoTestError &) const = default;
};

inline void PrintTo(const ZaptoTestError &value, std::ostream *os)
{
    *os << "{" << value.error.toStdString() << " | " << value.info.toStdString() << "}";
}

// A program folder with the stand-in page's automation script as js.abr, a started engine
// configuration and a driver component pointed at the stand-in page. Message boxes are recorded,
// never shown. Every event the tests look at is recorded.
class ZaptoTestFixture : public ZaptoEngineFixture
{
protected:
    static constexpr int kWaitMs = 60000;

    void SetUp() override
    {
        ZaptoEngineFixture::SetUp();
        ASSERT_TRUE(QFile::copy(simFolder() + QStringLiteral("/js.abr"), folder + QStringLiteral("js.abr")));
        // Nothing to download: a refused address, and a script loaded just now.
        newEngine().SetJSUrl(QStringLiteral("http://127.0.0.1:9/js.abr"));
        ASSERT_TRUE(cef->StartMainProcess());
        cef->SetPathJsUpdate(QDateTime::currentDateTime());

        zapto = std::make_unique<TZapto>();
        zapto->SetWhatsAppUrl(simUrl());
        zapto->Config()->SetAutoDelay(0);
        zapto->OnErroAndWarning = [this](QObject *sender, const QString &error, const QString &info) {
            EXPECT_EQ(sender, zapto.get());
            errors.push_back({error, info});
        };
        zapto->OnGetStatus = [this](QObject *) { statuses.push_back(zapto->Status()); };
        zapto->OnConnected = [this](QObject *) { ++connected; };
    }

    void TearDown() override
    {
        if (zapto)
            dropTestHandlers();
        if (zapto && zapto->Console()) {
            try {
                zapto->ShutDown(false);
            } catch (const std::exception &error) {
                ADD_FAILURE() << "shutdown: " << error.what();
            }
        }
        zapto.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ZaptoEngineFixture::TearDown();
    }

    // Handlers a test set may refer to its own locals; the shutdown below must not reach them.
    void dropTestHandlers()
    {
        zapto->OnGetQrCode = nullptr;
        zapto->OnAfterZaptoJS = nullptr;
        zapto->OnGetAllContactList = nullptr;
        zapto->OnGetInviteGroup = nullptr;
        zapto->OnGetAllGroupList = nullptr;
        zapto->OnGetAllGroupAdmins = nullptr;
        zapto->OnAfterInitialize = nullptr;
        zapto->OnGetChatList = nullptr;
        zapto->OnGetUnReadMessages = nullptr;
        zapto->OnGetAllGroupContacts = nullptr;
        zapto->OnGetBatteryLevel = nullptr;
        zapto->OnIsConnected = nullptr;
        zapto->OnLowBattery = nullptr;
        zapto->OnGetCheckIsValidNumber = nullptr;
        zapto->OnGetProfilePicThumb = nullptr;
        zapto->OnGetMyNumber = nullptr;
        zapto->OnUpdateJS = nullptr;
        zapto->OnDisconnected = nullptr;
        zapto->OnDisconnectedBrute = nullptr;
        zapto->OnGetStatusMessage = nullptr;
        zapto->OnGetMe = nullptr;
        zapto->OnNewGetNumber = nullptr;
        zapto->OnGetStatus = [this](QObject *) { statuses.push_back(zapto->Status()); };
    }

    static QString simFolder() { return QStringLiteral(PAKUMO_SOURCE_DIR "/sim"); }

    // The stand-in page; qr=0 keeps the login code still.
    static QUrl simUrl()
    {
        QUrl url = QUrl::fromLocalFile(simFolder() + QStringLiteral("/whatsapp/index.html"));
        url.setQuery(QStringLiteral("qr=0"));
        return url;
    }

    static bool waitUntil(const std::function<bool()> &condition, int ms = kWaitMs)
    {
        return pakumo::test::waitUntil(condition, ms);
    }

    // Runs a script in the console window's page and waits for its value.
    QVariant runInPage(const QString &script)
    {
        TFrmConsole *console = zapto->Console();
        if (!console || !console->Browser())
            return {};
        return pakumo::test::runInPage(console->Browser()->Page(), script, kWaitMs);
    }

    // A SIM call whose value is JSON-serialisable, e.g. "SIM.sent()".
    QJsonArray simList(const QString &call)
    {
        const QString text =
            runInPage(QStringLiteral("JSON.stringify(") + call + QStringLiteral(")")).toString();
        return QJsonDocument::fromJson(text.toUtf8()).array();
    }

    bool pageReady()
    {
        return runInPage(
                   QStringLiteral("typeof window.SIM === 'object' && document.readyState === 'complete'"))
            .toBool();
    }

    // The service start of the application: the login code in the console window, shown.
    void startService()
    {
        if (!zapto->Auth(false)) {
            zapto->SetFormQrCodeType(Ft_Http);
            zapto->FormQrCodeStart(true);
        }
        if (!zapto->FormQrCodeShowing())
            zapto->SetFormQrCodeShowing(true);
    }

    // Starts the service, logs in on the page and waits until the script runs.
    void login()
    {
        startService();
        ASSERT_NE(zapto->Console(), nullptr);
        ASSERT_TRUE(waitUntil([this] { return pageReady(); }));
        ASSERT_TRUE(runInPage(QStringLiteral("SIM.login()")).toBool());
        ASSERT_TRUE(waitUntil([this] { return zapto->Authenticated(); })) << "status " << zapto->Status();
    }

    TMessageBoxRecorder boxes;
    std::unique_ptr<TZapto> zapto;
    std::vector<ZaptoTestError> errors;
    std::vector<TStatusType> statuses;
    int connected = 0;
};
