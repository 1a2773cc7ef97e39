#pragma once

#include "whatsapp/ZaptoTypes.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TChatList;
class TClassAllGroupContacts;
class TGetMeClass;
class TMessagesClass;
class TResponseStatusMessage;
class TResultQRCodeClass;
class TRetornoAllContacts;
class TRetornoAllGroupAdmins;
class TRetornoAllGroups;
class TReturnCheckNumber;
class TZaptoConfig;
class TZaptoJS;

// What the console window reads from, and calls on, the driver component that owns it (TZapto
// derives from this). The events are called by the console only when assigned; the record passed
// is valid only during the call. Each answer of the page that carries a record reaches its own
// typed event here, straight from the console's routing table; state changes go through the
// console's OnNotificationCenter.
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
    // The full chat list and the unread chats.
    std::function<void(const TChatList &Chats)> OnGetChatList;
    // The unread chats; the list is the receiver's to keep, and read-only.
    std::function<void(const std::shared_ptr<const TChatList> &Chats)> OnGetUnReadMessages;
    std::function<void(const TRetornoAllGroups &AllGroups)> OnGetAllGroupList;
    std::function<void(const TRetornoAllGroupAdmins &AllGroups)> OnGetAllGroupAdmins;
    std::function<void(const TClassAllGroupContacts &Contacts)> OnGetAllGroupContacts;
    std::function<void(const TResponseStatusMessage &Result)> OnGetStatusMessage;
    std::function<void(const TGetMeClass &vMe)> OnGetMe;
    std::function<void(const TReturnCheckNumber &vCheckNumber)> OnNewGetNumber;
    // The account wrote in a chat without this driver: a person of the company took over there.
    // The message is the receiver's to keep, and read-only.
    std::function<void(const std::shared_ptr<const TMessagesClass> &Message)> OnHumanMessage;
    // Answers to a question asked through the console; Sender is this owner.
    std::function<void(QObject *Sender, bool Connected)> OnIsConnected;
    std::function<void(QObject *Sender, const QString &Number, bool IsValid)> OnGetCheckIsValidNumber;
    std::function<void(QObject *Sender, const QString &Base64)> OnGetProfilePicThumb;
    // The application's say on when the page may be reloaded for its memory (for instance: no
    // conversation between two steps); unset means at any time. The grace time bounds the wait.
    std::function<bool()> MayReloadNow;

    // The console is reloading the page for PCause (the login is kept, the script comes back).
    virtual void PageReloading(const QString &PCause);
    // Whether a reload for memory may happen now: MayReloadNow, when set.
    virtual bool ReloadAllowed() const;

    // Counts the console's calls into this owner under way (see Delivering).
    class TDelivery
    {
    public:
        explicit TDelivery(TFrmConsoleOwner &POwner)
            : FOwner(POwner)
        {
            ++FOwner.FDelivering;
        }
        ~TDelivery() { --FOwner.FDelivering; }
        TDelivery(const TDelivery &) = delete;
        TDelivery &operator=(const TDelivery &) = delete;

    private:
        TFrmConsoleOwner &FOwner;
    };

protected:
    explicit TFrmConsoleOwner(QObject *AOwner = nullptr);
    // The console is inside a call into this owner: it must not be closed under its own feet.
    bool Delivering() const { return FDelivering > 0; }

private:
    int FDelivering = 0;
};
