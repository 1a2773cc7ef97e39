// Polling: loading the script once logged in, monitoring, and the QR-code capture.

#include "browser/FrmConsole.h"

#include "browser/CEFConfig.h"
#include "browser/ConsoleBrowser.h"

#include "services/PakumoError.h"
#include "whatsapp/FrmConsoleJS.h"
#include "browser/FrmConsoleOwner.h"
#include "browser/FrmQRCode.h"
#include "browser/ZaptoConfig.h"
#include "browser/ZaptoJS.h"
#include "whatsapp/ZaptoText.h"
#include "whatsapp/ZaptoUtils.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

void TFrmConsole::OnTimerConnect()
{
    FTimerConnect->stop();
    bool again = true;
    try {
        // Until the owner reports the page logged in (after a reload: until the page's titles say
        // the kept login is back), test again every second.
        const bool loggedIn = FRecovering ? LPaginaId >= 4 : FOwner && FOwner->Status() == Server_Connected;
        if (!FOwner || !loggedIn) {
            FTimerConnect->start();
            return;
        }
        const TZaptoJS *script = FOwner->ZaptoJS();
        if (!script)
            throw EPakumoError(TZaptoText::Text(Tx_ConsoleWithoutScript));
        // The script speaks under a key of this injection only (TPageVoice).
        ExecuteJSDir(FVoice.Wrap(script->JSScript().join(u'\n')));
        SleepNoFreeze(40);
        if (FOwner && FOwner->OnAfterZaptoJS)
            FOwner->OnAfterZaptoJS(FOwner);
        StartMonitor(FOwner ? FOwner->Config()->SecondsMonitor() : 3);
        if (FRecovering) {
            FRecovering = false;
            RunHeldScripts();
        }
        SleepNoFreeze(40);
        again = false;
        // A reload that began during the wait starts over on its own.
        if (!FRecovering)
            SendNotificationCenterDirect(Th_Initializing);
    } catch (...) {
        ReportError(u"OnTimerConnect"_s);
    }
    // A failed load is tried again a second later.
    if (again)
        FTimerConnect->start();
}

void TFrmConsole::OnTimerMonitoring()
{
    if (QCoreApplication::closingDown())
        return;
    FTimerMonitoring->stop();
    try {
        if (FOwner && FOwner->Status() == Zapto_Initialized) {
            if (FMonitorLowBattry && GetAutoBatteryLeveL())
                GetBatteryLevel();
            ISLoggedin();
        }
    } catch (...) {
        ReportError(u"OnTimerMonitoring"_s);
    }
    if (FConectado)
        FTimerMonitoring->start();
}

bool TFrmConsole::GetAutoBatteryLeveL()
{
    if (!FConectado)
        return false;
    ++FCountBattery;
    if (FCountBattery > FCountBatteryMax) {
        FCountBattery = 0;
        return true;
    }
    return false;
}

void TFrmConsole::StartQrCode(TFormQrCodeType PQrCodeType, bool PViewForm)
{
    FFormType = PQrCodeType;
    if (PQrCodeType == Ft_Http) {
        // The code is scanned from the page in this window.
        HideQrWindow();
        SendNotificationCenterDirect(Th_ConnectingFt_HTTP);
        CaptureQrCode();
        if (PViewForm)
            show();
        return;
    }
    SleepNoFreeze(30);
    if (PQrCodeType == Ft_None && (!FOwner || !FOwner->OnGetQrCode))
        throw EPakumoError(TZaptoText::Text(Tx_OnGetQrCodeMissing));
    SendNotificationCenterDirect(Th_ConnectingFt_Desktop);
    if (!FrmQRCode->isVisible())
        FrmQRCode->ShowForm(PQrCodeType);
}

void TFrmConsole::CaptureQrCode()
{
    if (TCEFConfig *cef = GlobalCEFApp(); cef && cef->ErrorInt())
        return;
    CheckConnected();
    if (!Chromium1->Initialized() || FRecovering)
        return;
    // The capture runs apart from the page's code (which could fake a canvas or the console) and
    // hands its line back as its value: the page's console, which any frame can write, is not in it.
    const QStringView capture =
        FFormType == Ft_Http ? FrmConsoleJS::QRCodeWeb_Start : FrmConsoleJS::QRCodeForm_Start;
    const QString script =
        u"(function () {\nvar line = null;\nvar console = { log: function (text) { line = text; } };\n"_s +
        capture.toString() + u"\nreturn line;\n})()"_s;
    const QPointer<TFrmConsole> self(this);
    Chromium1->EvaluateIsolated(script, [self](const QVariant &value) {
        if (self && value.typeId() == QMetaType::QString)
            self->Guarded(u"CaptureQrCode"_s, [&] { self->OnOwnLine(value.toString()); });
    });
}

void TFrmConsole::StopQrCode(TFormQrCodeType PQrCodeType)
{
    HideQrWindow();
    if (PQrCodeType == Ft_Http)
        DisConnect();
}

void TFrmConsole::OnTimerGetQrCode()
{
    QTimer *timer = FrmQRCode->TimerGetQrCode();
    timer->stop();
    try {
        CaptureQrCode();
    } catch (...) {
        // The capture keeps trying every tick.
    }
    timer->start();
}

void TFrmConsole::Int_FrmQRCodeClose()
{
    if (FFormType == Ft_Desktop)
        StopWebBrowser();
}
