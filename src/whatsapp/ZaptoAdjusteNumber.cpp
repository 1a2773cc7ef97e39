#include "whatsapp/ZaptoAdjusteNumber.h"

#include "services/PakumoError.h"
#include "whatsapp/ZaptoText.h"
#include "whatsapp/ZaptoTextUtils.h"

using namespace Qt::StringLiterals;

namespace {

const QString kContactSuffix = u"@c.us"_s;
const QString kGroupSuffix = u"@g.us"_s;

// Lays the characters into the pattern ("#" takes one character, anything else is a separator);
// a text shorter than the pattern ends where its characters end.
QString layOut(const QString &pattern, const QString &text)
{
    QString out;
    qsizetype next = 0;
    for (const QChar slot : pattern) {
        if (next >= text.size())
            break;
        out.append(slot == u'#' ? text.at(next++) : slot);
    }
    return out;
}

} // namespace

TZaptoAdjusteNumber::TZaptoAdjusteNumber(QObject *AOwner)
    : QObject(AOwner)
{}

QString TZaptoAdjusteNumber::FormatIn(const QString &PNum)
{
    QString result = PNum;
    if (FAutoAdjust) {
        QString digits = TrazApenasNumeros(PNum);
        const qsizetype minimum = FLengthDDD + FLengthPhone;
        const qsizetype maximum = minimum + (FAllowOneDigitMore ? 1 : 0);
        if (digits.size() < minimum) {
            result.clear();
        } else if (digits.size() <= maximum && !PNum.contains(u'@')) {
            // An id with its suffix ("...@lid", say) is an address already, however few its
            // digits: a short private id must not be turned into a phone number.
            const QString ddi = QString::number(FDDIDefault);
            if (digits.left(FLengthDDI) != ddi)
                digits.prepend(ddi);
            result = digits + kContactSuffix;
        }
        // Longer texts are ids already (or something the caller judges): left as they are.
    }
    if (result.isEmpty())
        throw EPakumoError(TZaptoText::Text(Tx_InvalidNumber));
    SetPhone(result);
    return result;
}

QString TZaptoAdjusteNumber::FormatOut(const QString &PNum) const
{
    const QString ddi = PNum.mid(0, FLengthDDI);
    const QString ddd = PNum.mid(FLengthDDI, FLengthDDD);
    const QString rest = PNum.mid(FLengthDDI + FLengthDDD);
    const QString local = rest.size() > 8 ? layOut(u"#.####-####"_s, rest) : layOut(u"####-####"_s, rest);
    return u"+"_s + ddi + u" ("_s + ddd + u") "_s + local;
}

void TZaptoAdjusteNumber::SetPhone(const QString &PNumber)
{
    FLastType = TypUndefined;
    FLastDDI.clear();
    FLastDDD.clear();
    FLastNumber.clear();
    FLastAdjustDt = QDateTime::currentDateTime();
    FLastAdjuste = PNumber;
    FLastNumberFormat = PNumber;
    if (PNumber.contains(kGroupSuffix)) {
        FLastType = TypGroup;
        return;
    }
    // Only a twelve-digit id (country, area, eight digits) counts as a contact here.
    if (PNumber.size() != FLengthDDI + FLengthDDD + FLengthPhone + kContactSuffix.size())
        return;
    FLastType = TypContact;
    FLastDDI = PNumber.mid(0, FLengthDDI);
    FLastDDD = PNumber.mid(FLengthDDI, FLengthDDD);
    FLastNumber = PNumber.mid(FLengthDDI + FLengthDDD, FLengthPhone);
    FLastNumberFormat = FormatOut(FLastDDI + FLastDDD + FLastNumber);
}
