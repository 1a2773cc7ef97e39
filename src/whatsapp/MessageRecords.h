#pragma once

#include "whatsapp/ClassPadrao.h"
#include "whatsapp/ContactRecords.h"

#include <memory>

class TChatClass;

// Preview of a media attachment.
class TMediaDataPreviewClass final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TMediaDataPreviewClass)

public:
    TMediaDataPreviewClass();
    explicit TMediaDataPreviewClass(const QString &pAJsonString);
    ~TMediaDataPreviewClass() override;

    PAKUMO_MEMBER(qint32, _retainCount);
    PAKUMO_MEMBER(bool, _inAutoreleasePool);
    PAKUMO_MEMBER(bool, released);
    PAKUMO_MEMBER(QString, body);
    PAKUMO_MEMBER(QString, _b64);
};

// Media attachment of a message.
class TMediaDataClass final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TMediaDataClass)

public:
    TMediaDataClass();
    // Built from text, with an empty preview record when the text has none.
    explicit TMediaDataClass(const QString &pAJsonString);
    ~TMediaDataClass() override;

    PAKUMO_MEMBER(QString, type);
    PAKUMO_MEMBER(QString, mediaStage);
    PAKUMO_MEMBER(double, size);
    PAKUMO_MEMBER(QString, filehash);
    PAKUMO_MEMBER(QString, mimetype);
    PAKUMO_MEMBER(QString, mediaBlob);
    PAKUMO_MEMBER(qint32, fullHeight);
    PAKUMO_MEMBER(qint32, fullWidth);
    PAKUMO_MEMBER(double, aspectRatio);
    PAKUMO_MEMBER(double, animationDuration);
    PAKUMO_MEMBER(bool, animatedAsNewMsg);
    PAKUMO_MEMBER(bool, _swStreamingSupported);
    PAKUMO_MEMBER(bool, _listeningToSwSupport);
    PAKUMO_MEMBER_RECORD(TMediaDataPreviewClass, preview);
};

// A reply button of a message.
class TButtonsClass final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TButtonsClass)

public:
    TButtonsClass();
    explicit TButtonsClass(const QString &pAJsonString);
    ~TButtonsClass() override;

    PAKUMO_MEMBER(QString, id);
    PAKUMO_MEMBER(QString, displayText);
    PAKUMO_MEMBER(QString, subtype);
    PAKUMO_MEMBER(QString, selectionId);
};

// One WhatsApp message. t is its timestamp in seconds; lat and lng are 0 unless it is a location.
class TMessagesClass final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TMessagesClass)

public:
    TMessagesClass();
    // Built from text, with empty sender, chat and media records when the text has none.
    explicit TMessagesClass(const QString &pAJsonString);
    ~TMessagesClass() override;

    PAKUMO_MEMBER(QString, id);
    PAKUMO_MEMBER(QString, body);
    PAKUMO_MEMBER(QString, type);
    PAKUMO_MEMBER(double, t);
    PAKUMO_MEMBER(QString, notifyName);
    PAKUMO_MEMBER(QString, from);
    PAKUMO_MEMBER(QString, to);
    PAKUMO_MEMBER(QString, self);
    PAKUMO_MEMBER(double, ack);
    PAKUMO_MEMBER(bool, invis);
    PAKUMO_MEMBER(bool, isNewMsg);
    PAKUMO_MEMBER(bool, star);
    PAKUMO_MEMBER(bool, recvFresh);
    PAKUMO_MEMBER(double, lat);
    PAKUMO_MEMBER(double, lng);
    PAKUMO_MEMBER(QString, subType);
    PAKUMO_MEMBER(QString, caption);
    PAKUMO_MEMBER(QString, clientUrl);
    PAKUMO_MEMBER(QString, directPath);
    PAKUMO_MEMBER(QString, mimetype);
    PAKUMO_MEMBER(QString, filehash);
    PAKUMO_MEMBER(QString, uploadhash);
    PAKUMO_MEMBER(double, size);
    PAKUMO_MEMBER(QString, filename);
    PAKUMO_MEMBER(QString, mediaKey);
    PAKUMO_MEMBER(double, mediaKeyTimestamp);
    PAKUMO_MEMBER(double, pageCount);
    PAKUMO_MEMBER(bool, broadcast);
    PAKUMO_MEMBER(QStringList, mentionedJidList);
    PAKUMO_MEMBER_ARRAY(TButtonsClass, buttons);
    PAKUMO_MEMBER(bool, isForwarded);
    PAKUMO_MEMBER(QStringList, labels);
    PAKUMO_MEMBER_RECORD(TSenderClass, sender);
    PAKUMO_MEMBER(double, timestamp);
    PAKUMO_MEMBER(QString, content);
    PAKUMO_MEMBER(bool, isGroupMsg);
    PAKUMO_MEMBER(bool, isMMS);
    PAKUMO_MEMBER(bool, isMedia);
    PAKUMO_MEMBER(bool, isNotification);
    PAKUMO_MEMBER(bool, isPSA);
    PAKUMO_MEMBER_RECORD(TChatClass, chat);
    PAKUMO_MEMBER(QString, chatId);
    // The sender's phone number (digits, country code first) when the page knows it; a sender
    // whose id is no phone number ("...@lid") may carry it here.
    PAKUMO_MEMBER(QString, phone);
    PAKUMO_MEMBER(QString, quotedMsgObj);
    PAKUMO_MEMBER_RECORD(TMediaDataClass, mediaData);
};

// A message handed on as it is, read-only and shared (for one of a chat list, it keeps the list alive).
using TMessagePtr = std::shared_ptr<const TMessagesClass>;
