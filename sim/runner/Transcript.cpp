/*
 * Writes transcript lines as hand-built JSON, so keys keep the order written here: one line per
 * TReply and one per new rota row read from the ERP. Text escapes a string by letting
 * QJsonDocument encode a one-element array and stripping the brackets. Value maps SQL values to
 * JSON numbers, null or strings.
 */
#include "Transcript.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

QByteArray Text(const QString &text)
{
    // Example: for ab the compact array is ["ab"], and dropping the first and last byte leaves
    // "ab" with its quotes and any escapes.
    return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

QByteArray Value(const QVariant &value)
{
    if (value.isNull())
        return "null";
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QByteArray::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Infinity and NaN have no JSON form, so they become null; otherwise up to 15 significant
        // digits are written.
        return std::isfinite(d) ? QByteArray::number(d, 'g', 15) : QByteArray("null");
    }
    case QMetaType::QDate:
        return Text(value.toDate().toString(Qt::ISODate));
    case QMetaType::QTime:
        return Text(value.toTime().toString(u"HH:mm:ss"_s));
    case QMetaType::QDateTime:
        return Text(value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s));
    default:
        return Text(value.toString());
    }
}

} // namespace

QByteArray TranscriptLine(const TReply &reply)
{
    // Markers are tested in this order, so a reply with both Restart and Break set is written as a
    // restart.
    if (!reply.Restart.isEmpty())
        return "{\"restart\": " + Text(reply.Restart) + "}";
    if (!reply.Break.isEmpty())
        return "{\"break\": " + Text(reply.Break) + "}";
    if (!reply.Log.isEmpty())
        return "{\"log\": " + Text(reply.Log) + "}";
    return "{\"to\": " + Text(reply.To) + ", \"kind\": " + Text(reply.Kind) +
           ", \"text\": " + Text(reply.Text) + ", \"file\": " + Text(reply.File) +
           ", \"ms\": " + (reply.Ms >= 0 ? QByteArray::number(reply.Ms) : QByteArray("null")) + "}";
}

qint64 LastRota(const QSqlDatabase &erp)
{
    QSqlQuery query(erp);
    // COALESCE makes an empty table give 0, so a later RotaLines with that key returns every row
    // with a positive key.
    if (!query.exec(u"SELECT COALESCE(MAX(codigo), 0) FROM rota"_s) || !query.next())
        throw std::runtime_error(("rota: " + query.lastError().text()).toStdString());
    return query.value(0).toLongLong();
}

QList<QByteArray> RotaLines(const QSqlDatabase &erp, qint64 after)
{
    QSqlQuery query(erp);
    // Low precision fetches numeric columns as doubles, so Value writes them as JSON numbers.
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    query.prepare(u"SELECT * FROM rota WHERE codigo > ? ORDER BY codigo"_s);
    query.addBindValue(after);
    if (!query.exec())
        throw std::runtime_error(("rota: " + query.lastError().text()).toStdString());
    QList<QByteArray> lines;
    while (query.next()) {
        const QSqlRecord record = query.record();
        QByteArray line = "{\"rota\": {";
        for (int i = 0; i < record.count(); ++i) {
            if (i > 0)
                line += ", ";
            // Columns come in the table's own order, each name escaped like any other text.
            line += Text(record.fieldName(i)) + ": " + Value(record.value(i));
        }
        lines << line + "}}";
    }
    return lines;
}
