#pragma once

#include "whatsapp/ZaptoTypes.h"

#include <QObject>
#include <QString>

// The driver component's own settings (its Config): send pacing, attachments, zoom, battery
// threshold and the page monitor's interval.
class TZaptoConfig final : public QObject
{
    Q_OBJECT

public:
    // Turns automatic attachment reception on, which creates the attachment folder below the
    // program folder and records it in the driver's settings file.
    explicit TZaptoConfig(QObject *AOwner = nullptr);

    bool ControlSend() const { return FControlSend; }
    void SetControlSend(bool Value) { FControlSend = Value; }
    // Seconds; values below 3 are stored as 3.
    int ControlSendTimeSec() const { return FControlSendTimeSec; }
    void SetControlSendTimeSec(int Value);
    // Start the login as soon as the stored settings are applied.
    bool AutoStart() const { return FAutoStart; }
    void SetAutoStart(bool Value) { FAutoStart = Value; }
    // Upper bound (exclusive, ms) of the random wait before an outgoing command; 0 or less: none.
    int AutoDelay() const { return FAutoDelay; }
    void SetAutoDelay(int Value) { FAutoDelay = Value; }
    // Marking a chat read also deletes its messages.
    bool AutoDelete() const { return FAutoDelete; }
    void SetAutoDelete(bool Value) { FAutoDelete = Value; }
    bool ReceiveAttachmentAuto() const { return FReceiveAttachmentAuto; }
    void SetReceiveAttachmentAuto(bool Value);
    // The attachment folder: the assigned folder + "TZaptoAnexos/"; raises EPakumoError when it
    // cannot be created.
    const QString &ReceiveAttachmentPath() const { return FReceiveAttachmentPath; }
    void SetReceiveAttachmentPath(const QString &Value);
    // Page zoom steps: stored as 0 or negative, never below -5; a change is announced as
    // Th_AlterConfig through OnNotificationCenter.
    int Zoom() const { return FZoom; }
    void SetZoom(int Value);
    // Percent, 5 to 90; raises EPakumoError ("O valor deve estar entre 5 e 90") otherwise.
    int LowBatteryIs() const { return FLowBatteryIs; }
    void SetLowBatteryIs(int Value);
    // Seconds between the page's unread-message checks; 0 or less is stored as 3.
    int SecondsMonitor() const { return FSecondsMonitor; }
    void SetSecondsMonitor(int Value);
    // The page is reloaded when its renderer's resident memory passes this many MB (0: never);
    // from ConfTZapto.ini ("Limite Memoria MB"), 1536 by default.
    int MemoryLimitMB() const { return FMemoryLimitMB; }
    void SetMemoryLimitMB(int Value) { FMemoryLimitMB = Value < 0 ? 0 : Value; }
    // Seconds a reload for memory waits for the owner's MayReloadNow before it happens anyway;
    // from ConfTZapto.ini ("Carencia Memoria Seg"), 600 by default.
    int MemoryGraceSec() const { return FMemoryGraceSec; }
    void SetMemoryGraceSec(int Value) { FMemoryGraceSec = Value < 0 ? 0 : Value; }
    // Seconds a reloaded page has to bring its login back; after that the login counts as lost
    // and the login code is shown as at a first login. 120 by default.
    int ReloadTimeoutSec() const { return FReloadTimeoutSec; }
    void SetReloadTimeoutSec(int Value) { FReloadTimeoutSec = Value < 1 ? 1 : Value; }
    bool SyncContacts() const { return FSyncContacts; }
    void SetSyncContacts(bool Value) { FSyncContacts = Value; }
    bool ShowRandom() const { return FShowRandom; }
    void SetShowRandom(bool Value) { FShowRandom = Value; }

    TNotificationCenter OnNotificationCenter;

private:
    bool FControlSend = true;
    int FControlSendTimeSec = 8;
    bool FAutoStart = false;
    int FAutoDelay = 2500;
    bool FAutoDelete = false;
    bool FReceiveAttachmentAuto = false;
    QString FReceiveAttachmentPath;
    int FZoom = -1;
    int FLowBatteryIs = 30;
    int FSecondsMonitor = 3;
    int FMemoryLimitMB = 1536;
    int FMemoryGraceSec = 600;
    int FReloadTimeoutSec = 120;
    bool FSyncContacts = true;
    bool FShowRandom = true;
};
