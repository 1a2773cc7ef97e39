#pragma once

#include "whatsapp/ClassPadrao.h"
#include "whatsapp/ContactRecords.h"
#include "whatsapp/MessageRecords.h"

// Kind of a chat, derived from its "kind" text.
enum TTypeNumber : int
{
    TypUndefined,
    TypContact,
    TypGroup,
    TypList
};

template <> struct TJsonEnumNames<TTypeNumber>
{
    static const QStringList &Names();
};

// Key of the last message a chat received.
class TLastReceivedKeyClass final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TLastReceivedKeyClass)

public:
    TLastReceivedKeyClass();
    explicit TLastReceivedKeyClass(const QString &pAJsonString);
    ~TLastReceivedKeyClass() override;

    PAKUMO_MEMBER(QString, _serialized);
    PAKUMO_MEMBER(bool, fromMe);
    PAKUMO_MEMBER(QString, id);
    PAKUMO_MEMBER(QString, remote);
};

class TChatStatesClass final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TChatStatesClass)

public:
    TChatStatesClass();
    explicit TChatStatesClass(const QString &pAJsonString);
    ~TChatStatesClass() override;

    PAKUMO_MEMBER(QString, teste);
};

// Presence of a chat. Built by its own constructor, its "result" is the chatstates array itself.
class TPresenceClass final : public TClassPadraoList<TChatStatesClass>
{
    PAKUMO_JSON_RECORD(TPresenceClass)

public:
    TPresenceClass();
    explicit TPresenceClass(const QString &pAJsonString);
    ~TPresenceClass() override;

    PAKUMO_MEMBER_ARRAY(TChatStatesClass, chatstates);
    PAKUMO_MEMBER(QString, id);
};

class TParticipantsClass final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TParticipantsClass)

public:
    TParticipantsClass();
    explicit TParticipantsClass(const QString &pAJsonString);
    ~TParticipantsClass() override;

    PAKUMO_MEMBER(QString, id);
    PAKUMO_MEMBER(bool, isAdmin);
    PAKUMO_MEMBER(bool, isSuperAdmin);
};

// Data of a group chat.
class TGroupMetadataClass final : public TClassPadraoList<TParticipantsClass>
{
    PAKUMO_JSON_RECORD(TGroupMetadataClass)

public:
    TGroupMetadataClass();
    explicit TGroupMetadataClass(const QString &pAJsonString);
    ~TGroupMetadataClass() override;

    PAKUMO_MEMBER(double, creation);
    PAKUMO_MEMBER(QString, desc);
    PAKUMO_MEMBER(QString, descId);
    PAKUMO_MEMBER(QString, descOwner);
    PAKUMO_MEMBER(double, descTime);
    PAKUMO_MEMBER(QString, id);
    PAKUMO_MEMBER(QString, owner);
    PAKUMO_MEMBER_ARRAY(TParticipantsClass, participants);
    PAKUMO_MEMBER_ARRAY(TParticipantsClass, pendingParticipants);
    PAKUMO_MEMBER(bool, restrict);
};

// One chat with the messages the page sent along in "messages"; the inherited "result" is filled
// only when the text has a "result" member.
class TChatClass final : public TClassPadraoList<TMessagesClass>
{
    PAKUMO_JSON_RECORD(TChatClass)

public:
    // An empty chat, as created for an element of a chat list: no nested records, kind undefined.
    TChatClass();
    // Built from text: lastReceivedKey, contact and groupMetadata always exist, and kindTypeNumber
    // follows kind.
    explicit TChatClass(const QString &pAJsonString);
    ~TChatClass() override;

    PAKUMO_MEMBER(QString, id);
    PAKUMO_MEMBER(bool, pendingMsgs);
    PAKUMO_MEMBER_RECORD(TLastReceivedKeyClass, lastReceivedKey);
    PAKUMO_MEMBER(double, t);
    PAKUMO_MEMBER(double, unreadCount);
    PAKUMO_MEMBER(bool, archive);
    PAKUMO_MEMBER(bool, isReadOnly);
    PAKUMO_MEMBER(double, modifyTag);
    PAKUMO_MEMBER(double, muteExpiration);
    PAKUMO_MEMBER(bool, notSpam);
    PAKUMO_MEMBER(double, pin);
    PAKUMO_MEMBER(QString, msgs);
    PAKUMO_MEMBER(QString, kind);
    PAKUMO_MEMBER(TTypeNumber, kindTypeNumber);
    PAKUMO_MEMBER(bool, isGroup);
    PAKUMO_MEMBER_RECORD(TContactClass, contact);
    PAKUMO_MEMBER_RECORD(TGroupMetadataClass, groupMetadata);
    PAKUMO_MEMBER_RECORD(TPresenceClass, presence);
    PAKUMO_MEMBER_ARRAY(TMessagesClass, messages);
    PAKUMO_MEMBER(bool, isAnnounceGrpRestrict);
    // The contact's phone number (digits, country code first) when the page knows it and the id
    // is no phone number.
    PAKUMO_MEMBER(QString, phone);
};

// "chat" gives TypContact, "group" TypGroup (any case), anything else TypList.
TTypeNumber KindTypeNumberOf(const QString &kind);
