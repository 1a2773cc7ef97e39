#pragma once

#include "whatsapp/ZaptoTypes.h"

#include <QObject>
#include <QString>

#include <functional>

class TResultQRCodeClass;
class TRetornoAllContacts;
class TZaptoConfig;
class TZaptoJS;

// What the console window reads from, and calls on, the driver component that owns it (TZapto
// derives from this). The events are called by the console only when assigned; the record passed
// is valid only during the call.
class TFrmConsoleOwner : public QObject
{
    Q_OBJECT

public:
    ~TFrmConsoleOwner() override;

    // Server_Connected starts the script loading; Zapto_Initialized enables the battery and
    // logged-in polling.
    virtual TStatusType Status() const = 0;
    // The automation script loaded into the page (its lines and Ready flag).
    virtual const TZaptoJS *ZaptoJS() const = 0;
    // SecondsMonitor (the page monitor's interval) and Zoom.
    virtual const TZaptoConfig *Config() const = 0;

    // Each new QR code; Sender is the console window.
    std::function<void(QObject *Sender, const TResultQRCodeClass &QrCode)> OnGetQrCode;
    // Right after the script was loaded into the page; Sender is this owner.
    std::function<void(QObject *Sender)> OnAfterZaptoJS;
    // A contact-list answer.
    std::function<void(const TRetornoAllContacts &AllContacts)> OnGetAllContactList;
    // A group invitation-link answer (the payload text itself).
    std::function<void(const QString &Invite)> OnGetInviteGroup;
    // The application's say on when the page may be reloaded for its memory (for instance: no
    // conversation between two steps); unset means at any time. The grace time bounds the wait.
    std::function<bool()> MayReloadNow;

    // The console is reloading the page for PCause (the login is kept, the script comes back).
    virtual void PageReloading(const QString &PCause);
    // Whether a reload for memory may happen now: MayReloadNow, when set.
    virtual bool ReloadAllowed() const;

protected:
    explicit TFrmConsoleOwner(QObject *AOwner = nullptr);
};
