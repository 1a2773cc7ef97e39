/*
 * Gives each message record class its member table and constructors. Each StaticJsonMembers joins
 * the TClassPadrao table with the class's own entries, and the mapper walks that table to read and
 * write the fields. The text constructors create the nested records before calling Construir, so
 * reading fills records that already exist instead of making new ones. Default-constructed records
 * leave those pointers null, and ToJsonObject writes them as null.
 */
#include "whatsapp/MessageRecords.h"

#include "whatsapp/ChatRecords.h"

const TJsonMemberTable &TMediaDataPreviewClass::StaticJsonMembers()
{
    // A static local, so the table is built once, on the first call: base members first, then
    // these. Entry names come from the field names, so F_retainCount maps to "_retainCount" and
    // Freleased to "released".
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {
                                            PAKUMO_JSON_MEMBER(TMediaDataPreviewClass, _retainCount),
                                            PAKUMO_JSON_MEMBER(TMediaDataPreviewClass, _inAutoreleasePool),
                                            PAKUMO_JSON_MEMBER(TMediaDataPreviewClass, released),
                                            PAKUMO_JSON_MEMBER(TMediaDataPreviewClass, body),
                                            PAKUMO_JSON_MEMBER(TMediaDataPreviewClass, _b64),
                                        });
    return table;
}

TMediaDataPreviewClass::TMediaDataPreviewClass() = default;

TMediaDataPreviewClass::TMediaDataPreviewClass(const QString &pAJsonString)
{
    // PAKUMO_MEMBER value-initialises each field (0, false, empty text) before Construir fills it
    // from the text with the class's fixed ConstructionOptions.
    Construir(pAJsonString, ConstructionOptions);
}

TMediaDataPreviewClass::~TMediaDataPreviewClass() = default;

const TJsonMemberTable &TMediaDataClass::StaticJsonMembers()
{
    // Entries follow declaration order. preview comes last and follows the nested-record rule: an
    // object fills the record made in the text constructor, and any other non-null value is
    // reported as a mapping error while the record stays as it is.
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {
                                            PAKUMO_JSON_MEMBER(TMediaDataClass, type),
                                            PAKUMO_JSON_MEMBER(TMediaDataClass, mediaStage),
                                            PAKUMO_JSON_MEMBER(TMediaDataClass, size),
                                            PAKUMO_JSON_MEMBER(TMediaDataClass, filehash),
                                            PAKUMO_JSON_MEMBER(TMediaDataClass, mimetype),
                                            PAKUMO_JSON_MEMBER(TMediaDataClass, mediaBlob),
                                            PAKUMO_JSON_MEMBER(TMediaDataClass, fullHeight),
                                            PAKUMO_JSON_MEMBER(TMediaDataClass, fullWidth),
                                            PAKUMO_JSON_MEMBER(TMediaDataClass, aspectRatio),
                                            PAKUMO_JSON_MEMBER(TMediaDataClass, animationDuration),
                                            PAKUMO_JSON_MEMBER(TMediaDataClass, animatedAsNewMsg),
                                            PAKUMO_JSON_MEMBER(TMediaDataClass, _swStreamingSupported),
                                            PAKUMO_JSON_MEMBER(TMediaDataClass, _listeningToSwSupport),
                                            PAKUMO_JSON_MEMBER(TMediaDataClass, preview),
                                        });
    return table;
}

TMediaDataClass::TMediaDataClass() = default;

TMediaDataClass::TMediaDataClass(const QString &pAJsonString)
{
    // Made before reading so that a preview object in the text fills this record. When the text
    // has none, preview() still returns an empty record rather than nullptr.
    Fpreview = std::make_unique<TMediaDataPreviewClass>(QString());
    Construir(pAJsonString, ConstructionOptions);
}

TMediaDataClass::~TMediaDataClass() = default;

const TJsonMemberTable &TButtonsClass::StaticJsonMembers()
{
    // All four members are text; a member that is null or absent in the JSON keeps its empty
    // default.
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {
                                            PAKUMO_JSON_MEMBER(TButtonsClass, id),
                                            PAKUMO_JSON_MEMBER(TButtonsClass, displayText),
                                            PAKUMO_JSON_MEMBER(TButtonsClass, subtype),
                                            PAKUMO_JSON_MEMBER(TButtonsClass, selectionId),
                                        });
    return table;
}

TButtonsClass::TButtonsClass() = default;

TButtonsClass::TButtonsClass(const QString &pAJsonString)
{
    Construir(pAJsonString, ConstructionOptions);
}

TButtonsClass::~TButtonsClass() = default;

const TJsonMemberTable &TMessagesClass::StaticJsonMembers()
{
    // Lookups go through the table's case-insensitive index, so "CHATID" fills FchatId.
    // quotedMsgObj is a text field, so a JSON object there is a mapping error that leaves it
    // unchanged. buttons follows the array rule: the JSON array replaces Fbuttons, null elements
    // are skipped and non-objects are reported, so [{...}, null, 5] yields one button and one
    // error.
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {
                                            PAKUMO_JSON_MEMBER(TMessagesClass, id),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, body),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, type),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, t),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, notifyName),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, from),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, to),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, self),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, ack),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, invis),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, isNewMsg),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, star),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, recvFresh),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, lat),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, lng),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, subType),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, caption),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, clientUrl),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, directPath),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, mimetype),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, filehash),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, uploadhash),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, size),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, filename),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, mediaKey),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, mediaKeyTimestamp),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, pageCount),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, broadcast),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, mentionedJidList),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, buttons),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, isForwarded),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, labels),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, sender),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, timestamp),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, content),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, isGroupMsg),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, isMMS),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, isMedia),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, isNotification),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, isPSA),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, chat),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, chatId),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, phone),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, quotedMsgObj),
                                            PAKUMO_JSON_MEMBER(TMessagesClass, mediaData),
                                        });
    return table;
}

// With no text, sender, chat and media data stay null: their accessors return nullptr and
// ToJsonObject writes null for them.
TMessagesClass::TMessagesClass() = default;

TMessagesClass::TMessagesClass(const QString &pAJsonString)
{
    // All three nested records exist before Construir runs, so the text's sender, chat and
    // mediaData objects fill them. The media record makes its own preview as well, so a message
    // built from text carries a message, media and preview chain even when the text has no media.
    Fsender = std::make_unique<TSenderClass>(QString());
    Fchat = std::make_unique<TChatClass>(QString());
    FmediaData = std::make_unique<TMediaDataClass>(QString());
    // The fields listed in the table, nested records included, are filled from this one call; lat,
    // lng and the other numbers keep 0 when the text leaves them out.
    Construir(pAJsonString, ConstructionOptions);
}

// Defined here, where ChatRecords.h makes TChatClass complete, so the unique_ptr can delete it.
// Members not emptied in the body are destroyed after it, in reverse declaration order.
TMessagesClass::~TMessagesClass()
{
    // Sender, chat, then media data.
    Fsender.reset();
    // The chat record is deleted before media data, after the sender, per the order stated above;
    // a null pointer here makes reset do nothing.
    Fchat.reset();
    FmediaData.reset();
    ClearArray(Fbuttons);
}
