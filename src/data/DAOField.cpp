/*
 * Turns one column's QVariant into the ERP's way of reading fields. Every As method first asks
 * IsNull and gives an empty, zero or midnight default, and otherwise converts by the type the
 * variant holds. AsInteger reuses AsLargeInt, so both read the same values.
 */
#include "DAOField.h"

#include "services/FormatSettings.h"

TDAOField::TDAOField(QString name, QVariant value)
    : FName(std::move(name))
    , FValue(std::move(value))
{}

bool TDAOField::IsNull() const
{
    // A default-constructed field holds an invalid variant, and it counts as NULL just like a
    // typed null from the driver.
    return !FValue.isValid() || FValue.isNull();
}

QString TDAOField::AsString() const
{
    if (IsNull())
        return {};
    // The variant's stored type picks the format, so a DATE column and a DATETIME column give
    // different text. Byte arrays are decoded as UTF-8. Any other type falls back to QVariant's
    // own text.
    switch (FValue.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(FValue.toDouble());
    case QMetaType::QDate:
        return FormatDateTime(QStringLiteral("dd/mm/yyyy"), FValue.toDate());
    case QMetaType::QTime:
        return FormatDateTime(QStringLiteral("hh:nn:ss"), FValue.toTime());
    case QMetaType::QDateTime:
        return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), FValue.toDateTime());
    case QMetaType::QByteArray:
        return QString::fromUtf8(FValue.toByteArray());
    default:
        return FValue.toString();
    }
}

qint32 TDAOField::AsInteger() const
{
    // Follows AsLargeInt for NULL and decimal text. The plain cast narrows without clamping.
    return static_cast<qint32>(AsLargeInt());
}

qint64 TDAOField::AsLargeInt() const
{
    if (IsNull())
        return 0;
    bool ok = false;
    const qint64 value = FValue.toLongLong(&ok);
    // When the value is not an integer, it is read as a double and truncated toward zero. Text
    // "12.7" gives 12, and text that is no number gives 0.
    return ok ? value : static_cast<qint64>(FValue.toDouble());
}

double TDAOField::AsFloat() const
{
    return IsNull() ? 0.0 : FValue.toDouble();
}

QDate TDAOField::AsDate() const
{
    if (IsNull())
        return {};
    // A DATETIME value keeps only its date part.
    if (FValue.typeId() == QMetaType::QDateTime)
        return FValue.toDateTime().date();
    return FValue.toDate();
}

QTime TDAOField::AsTime() const
{
    if (IsNull())
        return QTime(0, 0);
    const QTime time = FValue.typeId() == QMetaType::QDateTime ? FValue.toDateTime().time() : FValue.toTime();
    // A value that gives no valid time, such as unparsable text, reads as midnight, the same as
    // NULL.
    return time.isValid() ? time : QTime(0, 0);
}

QDateTime TDAOField::AsDateTime() const
{
    if (IsNull())
        return {};
    switch (FValue.typeId()) {
    case QMetaType::QDate:
        // A DATE-only value becomes the start of that day.
        return FValue.toDate().startOfDay();
    case QMetaType::QTime:
        // A time with no date is placed on the fixed date 30/12/1899, so its time part is kept.
        return QDateTime(QDate(1899, 12, 30), FValue.toTime());
    default:
        return FValue.toDateTime();
    }
}

QByteArray TDAOField::AsBytes() const
{
    return IsNull() ? QByteArray() : FValue.toByteArray();
}
