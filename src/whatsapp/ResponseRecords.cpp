/*
 * Implements the page's short answer records. Each StaticJsonMembers builds one static table, on
 * its first call, that joins the base record's members with the class's own. Each string
 * constructor hands the payload to Construir with ConstructionOptions. TResponseMyNumber trims its
 * result after Construir, and TGetMeClass creates its nested phone and status records before
 * calling Construir with the caller's options. TResponseGetProfilePicThumb never calls Construir
 * and slices its Base64 text out of the raw payload by fixed offsets.
 */
#include "whatsapp/ResponseRecords.h"

const TJsonMemberTable &TResponseBattery::StaticJsonMembers()
{
    // The function-local static is built once, with thread-safe initialisation as the language
    // guarantees, and every later call returns that same table; the base table is given first,
    // ahead of this class's result member.
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {PAKUMO_JSON_MEMBER(TResponseBattery, result)});
    return table;
}

TResponseBattery::TResponseBattery() = default;

TResponseBattery::TResponseBattery(const QString &pAJsonString)
{
    Construir(pAJsonString, ConstructionOptions);
}

TResponseBattery::~TResponseBattery() = default;

const TJsonMemberTable &TResponseMyNumber::StaticJsonMembers()
{
    // This record adds no members of its own and reuses its base's table unchanged, so its member
    // list is exactly TClassPadraoString's.
    return TClassPadraoString::StaticJsonMembers();
}

TResponseMyNumber::TResponseMyNumber() = default;

TResponseMyNumber::TResponseMyNumber(const QString &pAJsonString)
{
    Construir(pAJsonString, ConstructionOptions);
    const qsizetype at = Fresult.indexOf(u'@');
    // Without an "@" it is no WhatsApp id, and no number either.
    Fresult = at < 0 ? QString() : Fresult.left(at);
}

TResponseMyNumber::~TResponseMyNumber() = default;

const TJsonMemberTable &TOnChangeConnect::StaticJsonMembers()
{
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {PAKUMO_JSON_MEMBER(TOnChangeConnect, result)});
    return table;
}

TOnChangeConnect::TOnChangeConnect() = default;

TOnChangeConnect::TOnChangeConnect(const QString &pAJsonString)
{
    Construir(pAJsonString, ConstructionOptions);
}

TOnChangeConnect::~TOnChangeConnect() = default;

const TJsonMemberTable &TResponseCheckIsConnected::StaticJsonMembers()
{
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {PAKUMO_JSON_MEMBER(TResponseCheckIsConnected, result)});
    return table;
}

TResponseCheckIsConnected::TResponseCheckIsConnected() = default;

TResponseCheckIsConnected::TResponseCheckIsConnected(const QString &pAJsonString)
{
    Construir(pAJsonString, ConstructionOptions);
}

TResponseCheckIsConnected::~TResponseCheckIsConnected() = default;

const TJsonMemberTable &TResponseCheckIsValidNumber::StaticJsonMembers()
{
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {
                                            PAKUMO_JSON_MEMBER(TResponseCheckIsValidNumber, result),
                                            PAKUMO_JSON_MEMBER(TResponseCheckIsValidNumber, number),
                                        });
    return table;
}

TResponseCheckIsValidNumber::TResponseCheckIsValidNumber() = default;

TResponseCheckIsValidNumber::TResponseCheckIsValidNumber(const QString &pAJsonString)
{
    Construir(pAJsonString, ConstructionOptions);
}

TResponseCheckIsValidNumber::~TResponseCheckIsValidNumber() = default;

const TJsonMemberTable &TReturnCheckNumber::StaticJsonMembers()
{
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {
                                            PAKUMO_JSON_MEMBER(TReturnCheckNumber, id),
                                            PAKUMO_JSON_MEMBER(TReturnCheckNumber, valid),
                                        });
    return table;
}

TReturnCheckNumber::TReturnCheckNumber() = default;

TReturnCheckNumber::TReturnCheckNumber(const QString &pAJsonString)
{
    Construir(pAJsonString, ConstructionOptions);
}

TReturnCheckNumber::~TReturnCheckNumber() = default;

const TJsonMemberTable &TResponseStatusMessage::StaticJsonMembers()
{
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {
                                            PAKUMO_JSON_MEMBER(TResponseStatusMessage, id),
                                            PAKUMO_JSON_MEMBER(TResponseStatusMessage, status),
                                        });
    return table;
}

TResponseStatusMessage::TResponseStatusMessage() = default;

TResponseStatusMessage::TResponseStatusMessage(const QString &pAJsonString)
{
    Construir(pAJsonString, ConstructionOptions);
}

TResponseStatusMessage::~TResponseStatusMessage() = default;

const TJsonMemberTable &TPhoneClass::StaticJsonMembers()
{
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {
                                            PAKUMO_JSON_MEMBER(TPhoneClass, device_manufacturer),
                                            PAKUMO_JSON_MEMBER(TPhoneClass, device_model),
                                            PAKUMO_JSON_MEMBER(TPhoneClass, os_build_number),
                                            PAKUMO_JSON_MEMBER(TPhoneClass, os_version),
                                            PAKUMO_JSON_MEMBER(TPhoneClass, mnc),
                                            PAKUMO_JSON_MEMBER(TPhoneClass, mcc),
                                            PAKUMO_JSON_MEMBER(TPhoneClass, wa_version),
                                        });
    return table;
}

TPhoneClass::TPhoneClass() = default;

TPhoneClass::TPhoneClass(const QString &pAJsonString)
{
    Construir(pAJsonString, ConstructionOptions);
}

TPhoneClass::~TPhoneClass() = default;

const TJsonMemberTable &TGetMeClass::StaticJsonMembers()
{
    // phone and status are nested records listed alongside the plain members; their objects are
    // created by the string constructor below.
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {
                                            PAKUMO_JSON_MEMBER(TGetMeClass, battery),
                                            PAKUMO_JSON_MEMBER(TGetMeClass, locate),
                                            PAKUMO_JSON_MEMBER(TGetMeClass, lc),
                                            PAKUMO_JSON_MEMBER(TGetMeClass, serverToken),
                                            PAKUMO_JSON_MEMBER(TGetMeClass, plugged),
                                            PAKUMO_JSON_MEMBER(TGetMeClass, pushname),
                                            PAKUMO_JSON_MEMBER(TGetMeClass, lg),
                                            PAKUMO_JSON_MEMBER(TGetMeClass, me),
                                            PAKUMO_JSON_MEMBER(TGetMeClass, phone),
                                            PAKUMO_JSON_MEMBER(TGetMeClass, status),
                                        });
    return table;
}

TGetMeClass::TGetMeClass() = default;

TGetMeClass::TGetMeClass(const QString &pAJsonString, TJsonOptions PJsonOption)
    : Fphone(std::make_unique<TPhoneClass>(QString()))
    , Fstatus(std::make_unique<TResponseStatusMessage>(QString()))
{
    // This uses the options the caller passes, where the other records here use
    // ConstructionOptions.
    Construir(pAJsonString, PJsonOption);
}

TGetMeClass::~TGetMeClass() = default;

const TJsonMemberTable &TResponseGetProfilePicThumb::StaticJsonMembers()
{
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {PAKUMO_JSON_MEMBER(TResponseGetProfilePicThumb, Base64)});
    return table;
}

TResponseGetProfilePicThumb::TResponseGetProfilePicThumb() = default;

TResponseGetProfilePicThumb::TResponseGetProfilePicThumb(const QString &pAJsonString)
    : FBase64(pAJsonString.size() > 35 ? pAJsonString.mid(33, pAJsonString.size() - 35) : QString())
{}

TResponseGetProfilePicThumb::~TResponseGetProfilePicThumb() = default;
