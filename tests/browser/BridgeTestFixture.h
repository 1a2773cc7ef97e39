#pragma once

#include "BridgeTestPage.h"
#include "ZaptoEngineFixture.h"

#include "browser/ConsoleBrowser.h"
#include "browser/FrmConsole.h"
#include "browser/FrmConsoleOwner.h"
#include "browser/ZaptoConfig.h"
#include "browser/ZaptoJS.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTest>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One notification as the owner saw it.
struct TSeenNotification
{
    TTypeHeader Type;
    QString Value;
};

// The driver component as far as the console sees it. With ActLikeFacade it answers the console's
// start-up notifications the way the component does: Th_Connected makes it Server_Connected,
// Th_Initializing asks for the own number and ends with GetAllContacts(true), Th_Initialized makes
// it Zapto_Initialized.
class TTestOwner final : public TFrmConsoleOwner
{
public:
    TTestOwner()
        : FConfig(new TZaptoConfig(this))
        , FZaptoJS(new TZaptoJS(this))
    {}

    TStatusType Status() const override { return FStatus; }
    const TZaptoJS *ZaptoJS() const override { return FZaptoJS; }
    const TZaptoConfig *Config() const override { return FConfig; }

    void SetStatus(TStatusType value) { FStatus = value; }
    TZaptoConfig *MutableConfig() { return FConfig; }

    // Installs the recording notification handler on the console.
    void Watch(TFrmConsole *console)
    {
        FConsole = console;
        console->OnNotificationCenter = [this](TTypeHeader type, const QString &value, TZaptoObject *record) {
            Seen.push_back({type, value});
            if (ActLikeFacade && FConsole) {
                if (type == Th_Connected) {
                    FStatus = Server_Connected;
                } else if (type == Th_Initializing) {
                    FConsole->GetMyNumber();
                    FConsole->GetAllContacts(true);
                } else if (type == Th_Initialized) {
                    FStatus = Zapto_Initialized;
                }
            }
            if (OnRecord)
                OnRecord(type, value, record);
        };
    }

    int Count(TTypeHeader type) const
    {
        int count = 0;
        for (const TSeenNotification &seen : Seen)
            count += seen.Type == type ? 1 : 0;
        return count;
    }

    // The notification types seen, in order, keeping only those listed.
    std::vector<TTypeHeader> Sequence(std::initializer_list<TTypeHeader> kept) const
    {
        std::vector<TTypeHeader> out;
        for (const TSeenNotification &seen : Seen)
            for (TTypeHeader type : kept)
                if (seen.Type == type)
                    out.push_back(type);
        return out;
    }

    bool ActLikeFacade = true;
    std::vector<TSeenNotification> Seen;
    // Sees every notification with its value, during the call.
    std::function<void(TTypeHeader, const QString &, TZaptoObject *)> OnRecord;

private:
    TStatusType FStatus = Server_Disconnected;
    TZaptoConfig *FConfig;
    TZaptoJS *FZaptoJS;
    QPointer<TFrmConsole> FConsole;
};

// A program folder with the engine configuration and the stand-in automation script, an owner and a
// console window opening the stand-in page.
class BridgeTestFixture : public ZaptoEngineFixture
{
protected:
    void SetUp() override
    {
        ZaptoEngineFixture::SetUp();
        // Qt WebEngine sets its named profile up in the default data folder first.
        dataHome.emplace("XDG_DATA_HOME", folder + QStringLiteral("data home"));
        startEngine();
        prepareScript();
        owner = std::make_unique<TTestOwner>();
        ASSERT_TRUE(owner->ZaptoJS()->Ready());
    }

    void TearDown() override
    {
        // Handlers of the test body refer to its locals, which are gone by now.
        owner->OnRecord = nullptr;
        owner->OnGetQrCode = nullptr;
        owner->OnAfterZaptoJS = nullptr;
        owner->OnGetAllContactList = nullptr;
        owner->OnGetInviteGroup = nullptr;
        owner->OnGetChatList = nullptr;
        owner->OnGetUnReadMessages = nullptr;
        owner->OnGetAllGroupList = nullptr;
        owner->OnGetAllGroupAdmins = nullptr;
        owner->OnGetAllGroupContacts = nullptr;
        owner->OnGetStatusMessage = nullptr;
        owner->OnGetMe = nullptr;
        owner->OnNewGetNumber = nullptr;
        owner->OnHumanMessage = nullptr;
        owner->OnIsConnected = nullptr;
        owner->OnGetCheckIsValidNumber = nullptr;
        owner->OnGetProfilePicThumb = nullptr;
        if (console) {
            console->OnErrorInternal = nullptr;
            if (console->Browser()->Page())
                console->Browser()->Page()->OnOpenExternal = nullptr;
        }
        delete console.data();
        owner.reset();
        // Pages deleted later must be gone before the profile goes with the engine configuration.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The automation script beside the program: the stand-in of the tests' own page.
    virtual void prepareScript() { writeScript(QStringLiteral(PAKUMO_TEST_DATA_DIR "/bridge/wapi.js")); }

    // The script file beside the program: the two version lines, the body, then filler lines up to
    // the length a real script has.
    void writeScript(const QString &bodyFile)
    {
        QFile body(bodyFile);
        ASSERT_TRUE(body.open(QIODevice::ReadOnly));
        QString text =
            QStringLiteral("//Version_JS;Version_TZaptoMin;Version_CEF4Min\n//1.0.0;3.2.0.0;78.3.0\n") +
            QString::fromUtf8(body.readAll());
        qsizetype lines = text.count(u'\n');
        while (lines++ < 1500)
            text += QStringLiteral("// \n");
        QFile script(folder + QStringLiteral("js.abr"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(text.toUtf8());
    }

    static QUrl pageUrl()
    {
        return QUrl::fromLocalFile(QStringLiteral(PAKUMO_TEST_DATA_DIR "/bridge/page.html"));
    }

    // A console owned by the test owner, watched, not yet connected.
    TFrmConsole *newConsole(const QUrl &url = pageUrl())
    {
        console = new TFrmConsole;
        console->SetOwnerForm(owner.get());
        owner->Watch(console);
        console->SetWhatsAppUrl(url);
        return console;
    }

    TConsolePage *page() const { return console->Browser()->Page(); }

    // Connects and waits until the page has loaded and defines readyGlobal.
    void connectAndLoad(const QString &readyGlobal = QStringLiteral("FIXTURE"))
    {
        if (!console)
            newConsole();
        console->Connect();
        ASSERT_TRUE(waitFor([this] {
            return page() && evalJs(page(), QStringLiteral("document.readyState")).toString() ==
                                 QStringLiteral("complete");
        }));
        ASSERT_TRUE(waitFor([this, &readyGlobal] {
            return evalJs(page(), QStringLiteral("typeof ") + readyGlobal).toString() ==
                   QStringLiteral("object");
        }));
    }

    // Logs the page in and waits until the console reports the script running (Th_Initialized).
    void login()
    {
        connectAndLoad();
        evalJs(page(), QStringLiteral("login()"));
        ASSERT_TRUE(waitFor([this] { return owner->Count(Th_Initialized) > 0; }));
        ASSERT_TRUE(waitFor([this] {
            return evalJs(page(), QStringLiteral("typeof window.WAPI")).toString() ==
                   QStringLiteral("object");
        }));
        // The account's number is the last answer a login brings; records come 10 ms apart.
        ASSERT_TRUE(waitFor([this] { return owner->Count(Th_GetMyNumber) > 0; }));
    }

    std::optional<ScopedEnvironment> dataHome;
    std::unique_ptr<TTestOwner> owner;
    QPointer<TFrmConsole> console;
};
