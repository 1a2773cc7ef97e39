/*
 * Member tables, constructors and destructors of the records that make up one chat. Each
 * StaticJsonMembers builds its table once, chaining the base's table (TClassPadrao's "name", or a
 * list base that also reads "result") with the class's own members. Each text constructor calls
 * Construir and, only when the text was JSON, completes what parsing cannot: TPresenceClass points
 * its result at chatstates, and TChatClass derives kindTypeNumber from kind. Destructors clear the
 * arrays and nested records the class owns; the list base then clears its own result array.
 */
#include "whatsapp/ChatRecords.h"

using namespace Qt::StringLiterals;

// Names in the order of the TTypeNumber values; the static list is built on the first call and
// shared after that.
const QStringList &TJsonEnumNames<TTypeNumber>::Names()
{
    static const QStringList names{u"TypUndefined"_s, u"TypContact"_s, u"TypGroup"_s, u"TypList"_s};
    return names;
}

TTypeNumber KindTypeNumberOf(const QString &kind)
{
    if (kind.compare(u"chat"_s, Qt::CaseInsensitive) == 0)
        return TypContact;
    if (kind.compare(u"group"_s, Qt::CaseInsensitive) == 0)
        return TypGroup;
    // Any other text, the empty one included, counts as a list: "GROUP" gives TypGroup, "" gives
    // TypList.
    return TypList;
}

const TJsonMemberTable &TLastReceivedKeyClass::StaticJsonMembers()
{
    // Built once on first use: the base table supplies "name", followed by this record's four
    // members.
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {
                                            PAKUMO_JSON_MEMBER(TLastReceivedKeyClass, _serialized),
                                            PAKUMO_JSON_MEMBER(TLastReceivedKeyClass, fromMe),
                                            PAKUMO_JSON_MEMBER(TLastReceivedKeyClass, id),
                                            PAKUMO_JSON_MEMBER(TLastReceivedKeyClass, remote),
                                        });
    return table;
}

TLastReceivedKeyClass::TLastReceivedKeyClass() = default;

TLastReceivedKeyClass::TLastReceivedKeyClass(const QString &pAJsonString)
{
    // Called here rather than through the base constructor, because inside a base constructor the
    // virtual class name and member table would resolve to the base's.
    Construir(pAJsonString, ConstructionOptions);
}

TLastReceivedKeyClass::~TLastReceivedKeyClass() = default;

const TJsonMemberTable &TChatStatesClass::StaticJsonMembers()
{
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {PAKUMO_JSON_MEMBER(TChatStatesClass, teste)});
    return table;
}

TChatStatesClass::TChatStatesClass() = default;

TChatStatesClass::TChatStatesClass(const QString &pAJsonString)
{
    Construir(pAJsonString, ConstructionOptions);
}

TChatStatesClass::~TChatStatesClass() = default;

const TJsonMemberTable &TPresenceClass::StaticJsonMembers()
{
    // Chained on the list base's table, so parsing also reads any "result" member into the
    // inherited array, which the constructor then drops.
    static const TJsonMemberTable table(TClassPadraoList<TChatStatesClass>::StaticJsonMembers(),
                                        {
                                            PAKUMO_JSON_MEMBER(TPresenceClass, chatstates),
                                            PAKUMO_JSON_MEMBER(TPresenceClass, id),
                                        });
    return table;
}

TPresenceClass::TPresenceClass() = default;

TPresenceClass::TPresenceClass(const QString &pAJsonString)
{
    // Runs only for JSON text: ShareResult empties whatever "result" gave and makes result()
    // return chatstates. For text that is not JSON, result stays the record's own empty array.
    if (Construir(pAJsonString, ConstructionOptions))
        ShareResult(Fchatstates);
}

// The list base's destructor then clears Fresult, the array it owns, not the one result() points
// to, so chatstates is not cleared twice.
TPresenceClass::~TPresenceClass()
{
    // "result" may be this same array: it is destroyed here, once.
    ClearArray(Fchatstates);
}

const TJsonMemberTable &TParticipantsClass::StaticJsonMembers()
{
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {
                                            PAKUMO_JSON_MEMBER(TParticipantsClass, id),
                                            PAKUMO_JSON_MEMBER(TParticipantsClass, isAdmin),
                                            PAKUMO_JSON_MEMBER(TParticipantsClass, isSuperAdmin),
                                        });
    return table;
}

TParticipantsClass::TParticipantsClass() = default;

TParticipantsClass::TParticipantsClass(const QString &pAJsonString)
{
    Construir(pAJsonString, ConstructionOptions);
}

TParticipantsClass::~TParticipantsClass() = default;

const TJsonMemberTable &TGroupMetadataClass::StaticJsonMembers()
{
    // The list base's table comes first, so a "result" member is read into the inherited array,
    // separately from participants.
    static const TJsonMemberTable table(TClassPadraoList<TParticipantsClass>::StaticJsonMembers(),
                                        {
                                            PAKUMO_JSON_MEMBER(TGroupMetadataClass, creation),
                                            PAKUMO_JSON_MEMBER(TGroupMetadataClass, desc),
                                            PAKUMO_JSON_MEMBER(TGroupMetadataClass, descId),
                                            PAKUMO_JSON_MEMBER(TGroupMetadataClass, descOwner),
                                            PAKUMO_JSON_MEMBER(TGroupMetadataClass, descTime),
                                            PAKUMO_JSON_MEMBER(TGroupMetadataClass, id),
                                            PAKUMO_JSON_MEMBER(TGroupMetadataClass, owner),
                                            PAKUMO_JSON_MEMBER(TGroupMetadataClass, participants),
                                            PAKUMO_JSON_MEMBER(TGroupMetadataClass, pendingParticipants),
                                            PAKUMO_JSON_MEMBER(TGroupMetadataClass, restrict),
                                        });
    return table;
}

TGroupMetadataClass::TGroupMetadataClass() = default;

TGroupMetadataClass::TGroupMetadataClass(const QString &pAJsonString)
{
    Construir(pAJsonString, ConstructionOptions);
}

// Both member arrays are cleared here; the inherited result array is cleared afterwards by the
// list base's destructor.
TGroupMetadataClass::~TGroupMetadataClass()
{
    ClearArray(Fparticipants);
    ClearArray(FpendingParticipants);
}

const TJsonMemberTable &TChatClass::StaticJsonMembers()
{
    // The base is the message list, so "result" fills the inherited message array while "messages"
    // fills a separate one. kindTypeNumber is also read from the text, but the text constructor
    // overwrites it.
    static const TJsonMemberTable table(TClassPadraoList<TMessagesClass>::StaticJsonMembers(),
                                        {
                                            PAKUMO_JSON_MEMBER(TChatClass, id),
                                            PAKUMO_JSON_MEMBER(TChatClass, pendingMsgs),
                                            PAKUMO_JSON_MEMBER(TChatClass, lastReceivedKey),
                                            PAKUMO_JSON_MEMBER(TChatClass, t),
                                            PAKUMO_JSON_MEMBER(TChatClass, unreadCount),
                                            PAKUMO_JSON_MEMBER(TChatClass, archive),
                                            PAKUMO_JSON_MEMBER(TChatClass, isReadOnly),
                                            PAKUMO_JSON_MEMBER(TChatClass, modifyTag),
                                            PAKUMO_JSON_MEMBER(TChatClass, muteExpiration),
                                            PAKUMO_JSON_MEMBER(TChatClass, notSpam),
                                            PAKUMO_JSON_MEMBER(TChatClass, pin),
                                            PAKUMO_JSON_MEMBER(TChatClass, msgs),
                                            PAKUMO_JSON_MEMBER(TChatClass, kind),
                                            PAKUMO_JSON_MEMBER(TChatClass, kindTypeNumber),
                                            PAKUMO_JSON_MEMBER(TChatClass, isGroup),
                                            PAKUMO_JSON_MEMBER(TChatClass, contact),
                                            PAKUMO_JSON_MEMBER(TChatClass, groupMetadata),
                                            PAKUMO_JSON_MEMBER(TChatClass, presence),
                                            PAKUMO_JSON_MEMBER(TChatClass, messages),
                                            PAKUMO_JSON_MEMBER(TChatClass, isAnnounceGrpRestrict),
                                            PAKUMO_JSON_MEMBER(TChatClass, phone),
                                        });
    return table;
}

TChatClass::TChatClass() = default;

TChatClass::TChatClass(const QString &pAJsonString)
{
    // Made from empty text, so each is an empty record (Construir returns false and logs nothing
    // for ""), and it exists whatever the text holds; presence is not prepared here.
    FlastReceivedKey = std::make_unique<TLastReceivedKeyClass>(QString());
    Fcontact = std::make_unique<TContactClass>(QString());
    FgroupMetadata = std::make_unique<TGroupMetadataClass>(QString());
    // Set before parsing so that text which is not JSON leaves the kind undefined.
    FkindTypeNumber = TypUndefined;
    // For JSON text, kindTypeNumber follows kind and replaces any value the text gave for it; a
    // chat without kind gets TypList.
    if (Construir(pAJsonString, ConstructionOptions))
        FkindTypeNumber = KindTypeNumberOf(Fkind);
}

TChatClass::~TChatClass()
{
    // Messages, presence, lastReceivedKey, contact, groupMetadata; the inherited result goes last.
    ClearArray(Fmessages);
    // Resets run in this order inside the body, before any member destructor runs.
    Fpresence.reset();
    FlastReceivedKey.reset();
    Fcontact.reset();
    FgroupMetadata.reset();
}
