/*
 * Test double for IZaptoSender that records driver commands instead of sending them, so tests can
 * read back, in call order, which IDs were read and what was sent.
 */
#pragma once

#include "whatsapp/ZaptoSender.h"

#include <QString>
#include <QStringList>

// Keeps every driver command it is given, in order.
class RecordingSender final : public IZaptoSender
{
public:
    void ReadMessages(const QString &vID) override { Reads.append(vID); }
    void Send(const QString &PNumberPhone, const QString &PMessage, const QString &PEtapa) override
    {
        // Each send is flattened into one pipe-joined line. Send and SendFile both yield three
        // fields, so their entries can be told apart only by content.
        Sent.append(PNumberPhone + u'|' + PMessage + u'|' + PEtapa);
    }
    void SendFile(const QString &PNumberPhone, const QString &PFileName, const QString &PMessage) override
    {
        Sent.append(PNumberPhone + u'|' + PFileName + u'|' + PMessage);
    }
    void SendBase64(const QString &vBase64, const QString &vNum, const QString &vFileName,
                    const QString &vMess) override
    {
        Sent.append(vNum + u'|' + vFileName + u'|' + vMess + u'|' + vBase64);
    }

    QStringList Reads;
    QStringList Sent;
};
