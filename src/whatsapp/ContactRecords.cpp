/*
 * Member tables and text constructors for the profile-picture, contact and sender records. Each
 * table is the TClassPadrao table extended with the record's own members, built once as a
 * function-local static. Names in a table match ignoring case, and a member named like a base
 * member replaces it where it stands. Contact and sender each hold a profile-picture record
 * through profilePicThumbObj. Their text constructors create that record before Construir reads
 * the text.
 */
#include "whatsapp/ContactRecords.h"

const TJsonMemberTable &TProfilePicThumbObjClass::StaticJsonMembers()
{
    // Adds five text members to the base table. Their order here has no effect on reading, since
    // lookups go through the hash index that BuildIndex makes.
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {
                                            PAKUMO_JSON_MEMBER(TProfilePicThumbObjClass, eurl),
                                            PAKUMO_JSON_MEMBER(TProfilePicThumbObjClass, id),
                                            PAKUMO_JSON_MEMBER(TProfilePicThumbObjClass, img),
                                            PAKUMO_JSON_MEMBER(TProfilePicThumbObjClass, imgFull),
                                            PAKUMO_JSON_MEMBER(TProfilePicThumbObjClass, tag),
                                        });
    return table;
}

// The default constructor does nothing beyond the base and member defaults.
TProfilePicThumbObjClass::TProfilePicThumbObjClass() = default;

TProfilePicThumbObjClass::TProfilePicThumbObjClass(const QString &pAJsonString)
{
    // Reads the text with the record's ConstructionOptions. Members the text does not name keep
    // their defaults.
    Construir(pAJsonString, ConstructionOptions);
}

TProfilePicThumbObjClass::~TProfilePicThumbObjClass() = default;

// The contact table: the base members plus sixteen of the contact's own. profilePicThumbObj is the
// one nested record among them.
const TJsonMemberTable &TContactClass::StaticJsonMembers()
{
    // Every name listed here must match a member declared in the header through PAKUMO_MEMBER or
    // PAKUMO_MEMBER_RECORD.
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {
                                            PAKUMO_JSON_MEMBER(TContactClass, id),
                                            PAKUMO_JSON_MEMBER(TContactClass, name),
                                            PAKUMO_JSON_MEMBER(TContactClass, pushname),
                                            PAKUMO_JSON_MEMBER(TContactClass, type),
                                            PAKUMO_JSON_MEMBER(TContactClass, verifiedName),
                                            PAKUMO_JSON_MEMBER(TContactClass, msgs),
                                            PAKUMO_JSON_MEMBER(TContactClass, statusMute),
                                            PAKUMO_JSON_MEMBER(TContactClass, sectionHeader),
                                            PAKUMO_JSON_MEMBER(TContactClass, labels),
                                            PAKUMO_JSON_MEMBER(TContactClass, formattedName),
                                            PAKUMO_JSON_MEMBER(TContactClass, isMe),
                                            PAKUMO_JSON_MEMBER(TContactClass, isMyContact),
                                            PAKUMO_JSON_MEMBER(TContactClass, isPSA),
                                            PAKUMO_JSON_MEMBER(TContactClass, isUser),
                                            PAKUMO_JSON_MEMBER(TContactClass, isWAContact),
                                            PAKUMO_JSON_MEMBER(TContactClass, profilePicThumbObj),
                                        });
    return table;
}

TContactClass::TContactClass() = default;

TContactClass::TContactClass(const QString &pAJsonString)
{
    // The record is created from an empty text first, so it exists before the contact's own text
    // is read.
    FprofilePicThumbObj = std::make_unique<TProfilePicThumbObjClass>(QString());
    // Construir runs last, after the nested record is in place.
    Construir(pAJsonString, ConstructionOptions);
}

TContactClass::~TContactClass() = default;

// The sender table: the same base plus sixteen members. It differs from the contact by isBusiness
// and isEnterprise and has no msgs or sectionHeader.
const TJsonMemberTable &TSenderClass::StaticJsonMembers()
{
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {
                                            PAKUMO_JSON_MEMBER(TSenderClass, formattedName),
                                            PAKUMO_JSON_MEMBER(TSenderClass, id),
                                            PAKUMO_JSON_MEMBER(TSenderClass, isBusiness),
                                            PAKUMO_JSON_MEMBER(TSenderClass, isEnterprise),
                                            PAKUMO_JSON_MEMBER(TSenderClass, isMe),
                                            PAKUMO_JSON_MEMBER(TSenderClass, isMyContact),
                                            PAKUMO_JSON_MEMBER(TSenderClass, isPSA),
                                            PAKUMO_JSON_MEMBER(TSenderClass, isUser),
                                            PAKUMO_JSON_MEMBER(TSenderClass, isWAContact),
                                            PAKUMO_JSON_MEMBER(TSenderClass, labels),
                                            PAKUMO_JSON_MEMBER(TSenderClass, profilePicThumbObj),
                                            PAKUMO_JSON_MEMBER(TSenderClass, pushname),
                                            PAKUMO_JSON_MEMBER(TSenderClass, statusMute),
                                            PAKUMO_JSON_MEMBER(TSenderClass, type),
                                            PAKUMO_JSON_MEMBER(TSenderClass, name),
                                            PAKUMO_JSON_MEMBER(TSenderClass, verifiedName),
                                        });
    return table;
}

TSenderClass::TSenderClass() = default;

TSenderClass::TSenderClass(const QString &pAJsonString)
{
    // As for the contact, the nested profile-picture record is made before reading.
    FprofilePicThumbObj = std::make_unique<TProfilePicThumbObjClass>(QString());
    // Reading the sender's text starts only after the nested record exists.
    Construir(pAJsonString, ConstructionOptions);
}

TSenderClass::~TSenderClass() = default;
