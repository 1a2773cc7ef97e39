#pragma once

#include "whatsapp/ClassPadrao.h"

// Profile picture addresses of a contact or sender.
class TProfilePicThumbObjClass final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TProfilePicThumbObjClass)

public:
    TProfilePicThumbObjClass();
    explicit TProfilePicThumbObjClass(const QString &pAJsonString);
    ~TProfilePicThumbObjClass() override;

    PAKUMO_MEMBER(QString, eurl);
    PAKUMO_MEMBER(QString, id);
    PAKUMO_MEMBER(QString, img);
    PAKUMO_MEMBER(QString, imgFull);
    PAKUMO_MEMBER(QString, tag);
};

// A WhatsApp contact as the page lists it.
class TContactClass final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TContactClass)

public:
    TContactClass();
    // Built from text, with an empty profile picture record when the text has none.
    explicit TContactClass(const QString &pAJsonString);
    ~TContactClass() override;

    PAKUMO_MEMBER(QString, id);
    PAKUMO_MEMBER(QString, name);
    PAKUMO_MEMBER(QString, pushname);
    PAKUMO_MEMBER(QString, type);
    PAKUMO_MEMBER(QString, verifiedName);
    PAKUMO_MEMBER(QString, msgs);
    PAKUMO_MEMBER(bool, statusMute);
    PAKUMO_MEMBER(QString, sectionHeader);
    PAKUMO_MEMBER(QStringList, labels);
    PAKUMO_MEMBER(QString, formattedName);
    PAKUMO_MEMBER(bool, isMe);
    PAKUMO_MEMBER(bool, isMyContact);
    PAKUMO_MEMBER(bool, isPSA);
    PAKUMO_MEMBER(bool, isUser);
    PAKUMO_MEMBER(bool, isWAContact);
    PAKUMO_MEMBER_RECORD(TProfilePicThumbObjClass, profilePicThumbObj);
};

// Who wrote a message; id is the sender's WhatsApp id (number + "@c.us").
class TSenderClass final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TSenderClass)

public:
    TSenderClass();
    // Built from text, with an empty profile picture record when the text has none.
    explicit TSenderClass(const QString &pAJsonString);
    ~TSenderClass() override;

    PAKUMO_MEMBER(QString, formattedName);
    PAKUMO_MEMBER(QString, id);
    PAKUMO_MEMBER(bool, isBusiness);
    PAKUMO_MEMBER(bool, isEnterprise);
    PAKUMO_MEMBER(bool, isMe);
    PAKUMO_MEMBER(bool, isMyContact);
    PAKUMO_MEMBER(bool, isPSA);
    PAKUMO_MEMBER(bool, isUser);
    PAKUMO_MEMBER(bool, isWAContact);
    PAKUMO_MEMBER(QStringList, labels);
    PAKUMO_MEMBER_RECORD(TProfilePicThumbObjClass, profilePicThumbObj);
    PAKUMO_MEMBER(QString, pushname);
    PAKUMO_MEMBER(bool, statusMute);
    PAKUMO_MEMBER(QString, type);
    PAKUMO_MEMBER(QString, name);
    PAKUMO_MEMBER(QString, verifiedName);
};
