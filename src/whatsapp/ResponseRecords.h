#pragma once

#include "whatsapp/ConsoleMessage.h"

// The page's short answers, each built from its payload {"result": value} unless noted.

// Phone battery level (the text of the value).
class TResponseBattery final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TResponseBattery)

public:
    TResponseBattery();
    explicit TResponseBattery(const QString &pAJsonString);
    ~TResponseBattery() override;

    PAKUMO_MEMBER(QString, result);
};

// The account's own number: the id up to its "@" ("5511987654321@c.us" gives the digits).
class TResponseMyNumber final : public TClassPadraoString
{
    PAKUMO_JSON_RECORD(TResponseMyNumber)

public:
    TResponseMyNumber();
    explicit TResponseMyNumber(const QString &pAJsonString);
    ~TResponseMyNumber() override;
};

// The page monitor's connection flag: false means the session ended.
class TOnChangeConnect final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TOnChangeConnect)

public:
    TOnChangeConnect();
    explicit TOnChangeConnect(const QString &pAJsonString);
    ~TOnChangeConnect() override;

    PAKUMO_MEMBER(bool, result);
};

class TResponseCheckIsConnected final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TResponseCheckIsConnected)

public:
    TResponseCheckIsConnected();
    explicit TResponseCheckIsConnected(const QString &pAJsonString);
    ~TResponseCheckIsConnected() override;

    PAKUMO_MEMBER(bool, result);
};

class TResponseCheckIsValidNumber final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TResponseCheckIsValidNumber)

public:
    TResponseCheckIsValidNumber();
    explicit TResponseCheckIsValidNumber(const QString &pAJsonString);
    ~TResponseCheckIsValidNumber() override;

    PAKUMO_MEMBER(bool, result);
    PAKUMO_MEMBER(QString, number);
};

// Status of a number; built from the unwrapped payload.
class TReturnCheckNumber final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TReturnCheckNumber)

public:
    TReturnCheckNumber();
    explicit TReturnCheckNumber(const QString &pAJsonString);
    ~TReturnCheckNumber() override;

    PAKUMO_MEMBER(QString, id);
    PAKUMO_MEMBER(bool, valid);
};

// A contact's status text; built from the unwrapped payload.
class TResponseStatusMessage final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TResponseStatusMessage)

public:
    TResponseStatusMessage();
    explicit TResponseStatusMessage(const QString &pAJsonString);
    ~TResponseStatusMessage() override;

    PAKUMO_MEMBER(QString, id);
    PAKUMO_MEMBER(QString, status);
};

// The phone behind the account.
class TPhoneClass final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TPhoneClass)

public:
    TPhoneClass();
    explicit TPhoneClass(const QString &pAJsonString);
    ~TPhoneClass() override;

    PAKUMO_MEMBER(QString, device_manufacturer);
    PAKUMO_MEMBER(QString, device_model);
    PAKUMO_MEMBER(QString, os_build_number);
    PAKUMO_MEMBER(QString, os_version);
    PAKUMO_MEMBER(QString, mnc);
    PAKUMO_MEMBER(QString, mcc);
    PAKUMO_MEMBER(QString, wa_version);
};

// The account's own data; built from the unwrapped payload. phone and status always exist.
class TGetMeClass final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TGetMeClass)

public:
    TGetMeClass();
    TGetMeClass(const QString &pAJsonString, TJsonOptions PJsonOption);
    ~TGetMeClass() override;

    PAKUMO_MEMBER(qint32, battery);
    PAKUMO_MEMBER(QString, locate);
    PAKUMO_MEMBER(QString, lc);
    PAKUMO_MEMBER(QString, serverToken);
    PAKUMO_MEMBER(bool, plugged);
    PAKUMO_MEMBER(QString, pushname);
    PAKUMO_MEMBER(QString, lg);
    PAKUMO_MEMBER(QString, me);
    PAKUMO_MEMBER_RECORD(TPhoneClass, phone);
    PAKUMO_MEMBER_RECORD(TResponseStatusMessage, status);
};

// A profile picture: Base64 is cut out of the payload {"result":"data:image/png;base64,..."}
// (its first 33 and last 2 characters dropped), not read as JSON; name and type stay empty.
class TResponseGetProfilePicThumb final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TResponseGetProfilePicThumb)

public:
    TResponseGetProfilePicThumb();
    explicit TResponseGetProfilePicThumb(const QString &pAJsonString);
    ~TResponseGetProfilePicThumb() override;

    PAKUMO_MEMBER(QString, Base64);
};
