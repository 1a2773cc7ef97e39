#include "funcoes.h"

#include "MemTable.h"
#include "PakumoError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace {

QJsonDocument Parse(const QString &json)
{
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw EPakumoError(
            QStringLiteral("JSON inválido na posição %1: %2").arg(error.offset).arg(error.errorString()));
    return document;
}

// A string without its quotes; anything else in its compact JSON form.
QString ValueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined:
        return {};
    default: {
        // Numbers, booleans and null: serialise inside an array and take the brackets off.
        const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(text.mid(1, text.size() - 2));
    }
    }
}

} // namespace

void loadDataset(TMemTable &aDataset, const QString &aJSON)
{
    if (aJSON.isEmpty())
        return;
    const QString text = aJSON.startsWith(u'[') ? aJSON : u'[' + aJSON + u']';
    const QJsonDocument document = Parse(text);
    if (!document.isArray())
        throw EPakumoError(QStringLiteral("JSON não é uma lista"));
    const QJsonArray elements = document.array();
    // Check everything before touching the table, so a bad reply leaves it as it was.
    for (const QJsonValue &element : elements) {
        if (!element.isObject())
            throw EPakumoError(QStringLiteral("Elemento da lista JSON não é um objeto"));
    }

    aDataset.EmptyDataSet();
    for (const QJsonValue &element : elements) {
        const QJsonObject object = element.toObject();
        // A member without a name has no column to go to.
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.key().isEmpty() && !aDataset.HasField(it.key()))
                aDataset.AddField(it.key());
        }
        const int row = aDataset.AppendRecord();
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!it.key().isEmpty())
                aDataset.SetValue(row, aDataset.FieldIndex(it.key()), ValueText(it.value()));
    }
    aDataset.First();
}

QString getValor(const QString &campo, const QString &json)
{
    const QJsonDocument document = Parse(json);
    if (!document.isObject())
        throw EPakumoError(QStringLiteral("JSON não é um objeto"));
    return ValueText(document.object().value(campo));
}
