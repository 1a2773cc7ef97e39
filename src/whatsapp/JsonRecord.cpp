/*
 * The JSON reading and writing behind the records. Each record type exposes a TJsonMemberTable:
 * its members in order, plus an open-addressing hash index keyed on names ignoring case.
 * FromJsonObject looks up each key of an object in that table and hands the value to the member's
 * reader. The JsonFields readers convert loosely typed page values and add a path-tagged message
 * to the errors list instead of stopping. ToJsonObject writes every member back. A global counter
 * tracks how many records are alive.
 */
#include "whatsapp/JsonRecord.h"

#include <QJsonDocument>

#include <atomic>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Counts the records alive across all threads.
std::atomic<qint64> liveRecords{0};

// Hash that ignores case, matching QStringView::compare(..., Qt::CaseInsensitive).
std::size_t foldedHash(QStringView text)
{
    // Each UTF-16 unit is XORed in and then multiplied. Names that differ only in case give the
    // same hash, which Find needs.
    std::size_t hash = 1469598103934665603ULL;
    for (const QChar ch : text) {
        char16_t unit = ch.unicode();
        // ASCII letters are lowered directly. Other units are case-folded one unit at a time.
        if (unit < 0x80) {
            if (unit >= u'A' && unit <= u'Z')
                unit = static_cast<char16_t>(unit + (u'a' - u'A'));
        } else {
            unit = ch.toCaseFolded().unicode();
        }
        hash = (hash ^ unit) * 1099511628211ULL;
    }
    return hash;
}

QString kindOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return u"a flag"_s;
    case QJsonValue::Double:
        return u"a number"_s;
    case QJsonValue::String:
        return u"a string"_s;
    case QJsonValue::Array:
        return u"an array"_s;
    case QJsonValue::Object:
        return u"an object"_s;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return u"null"_s;
}

QString compactJson(const QJsonValue &value)
{
    // Only called for objects and arrays. Any other value would become an empty array.
    const QJsonDocument doc =
        value.isObject() ? QJsonDocument(value.toObject()) : QJsonDocument(value.toArray());
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

} // namespace

// Walks up the Parent chain. Member "result" with a child at index 2, which holds member "id",
// gives "result[2].id".
QString TJsonPath::ToString() const
{
    QString text = Parent ? Parent->ToString() : QString();
    // An array element adds "[n]" without a dot.
    if (Index >= 0)
        return text + u'[' + QString::number(Index) + u']';
    if (!text.isEmpty())
        text += u'.';
    text += Member;
    return text;
}

// "FprofilePicThumbObj" gives "profilePicThumbObj" and "Id" gives "id". A plain "F" gives an empty
// name.
QString JsonNameOfField(QStringView fieldName)
{
    QString name = fieldName.startsWith(u'F') ? fieldName.mid(1).toString() : fieldName.toString();
    if (!name.isEmpty())
        name[0] = name[0].toLower();
    return name;
}

TJsonMemberTable::TJsonMemberTable(std::initializer_list<TJsonMember> members)
{
    FMembers.reserve(members.size());
    for (const TJsonMember &member : members)
        Add(member);
    BuildIndex();
}

// The base members are copied first, so a derived member can replace one of them in place.
TJsonMemberTable::TJsonMemberTable(const TJsonMemberTable &base, std::initializer_list<TJsonMember> members)
    : FMembers(base.FMembers)
{
    FMembers.reserve(FMembers.size() + members.size());
    for (const TJsonMember &member : members)
        Add(member);
    BuildIndex();
}

// Names are compared ignoring case, so "ID" and "id" count as the same member.
void TJsonMemberTable::Add(const TJsonMember &member)
{
    // A derived record's member hides the base's member of the same name.
    for (TJsonMember &existing : FMembers) {
        if (QStringView(existing.Name).compare(member.Name, Qt::CaseInsensitive) == 0) {
            existing = member;
            return;
        }
    }
    FMembers.push_back(member);
}

// The slot count is the smallest power of two, at least 8, that is no less than twice the member
// count. With 20 members that is 64. The table stays at most half full, so probing always reaches
// an empty slot.
void TJsonMemberTable::BuildIndex()
{
    std::size_t size = 8;
    while (size < FMembers.size() * 2)
        size *= 2;
    FSlots.assign(size, -1);
    FHashes.resize(FMembers.size());
    // A power-of-two size lets masking replace the modulo.
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < FMembers.size(); ++i) {
        FHashes[i] = foldedHash(FMembers[i].Name);
        std::size_t slot = FHashes[i] & mask;
        // Collisions move on to the next free slot, wrapping around at the end.
        while (FSlots[slot] >= 0)
            slot = (slot + 1) & mask;
        FSlots[slot] = static_cast<int>(i);
    }
}

// Probes from the name's slot until it reaches an empty one. A missing name, or an empty table,
// returns nullptr.
const TJsonMember *TJsonMemberTable::Find(QStringView name) const
{
    const std::size_t hash = foldedHash(name);
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t slot = hash & mask; FSlots[slot] >= 0; slot = (slot + 1) & mask) {
        const auto index = static_cast<std::size_t>(FSlots[slot]);
        // The stored hash is compared before the names, so most wrong slots cost no string
        // comparison.
        if (FHashes[index] != hash)
            continue;
        const TJsonMember &member = FMembers[index];
        // The page almost always spells members exactly as the records do.
        if (name == member.Name || name.compare(member.Name, Qt::CaseInsensitive) == 0)
            return &member;
    }
    return nullptr;
}

TJsonRecord::TJsonRecord()
{
    // Relaxed ordering is used because only the running total matters, not its order relative to
    // other memory.
    liveRecords.fetch_add(1, std::memory_order_relaxed);
}

TJsonRecord::~TJsonRecord()
{
    liveRecords.fetch_sub(1, std::memory_order_relaxed);
}

qint64 TJsonRecord::LiveCount()
{
    return liveRecords.load(std::memory_order_relaxed);
}

// Keys with no matching member are skipped. Null values are skipped too, so the field keeps its
// previous value. Errors are collected, and reading goes on to the next key.
void TJsonRecord::FromJsonObject(const QJsonObject &object, TJsonErrors &errors, const TJsonPath *path)
{
    const TJsonMemberTable &table = JsonMembers();
    for (auto it = object.constBegin(), end = object.constEnd(); it != end; ++it) {
        const QString key = it.key();
        const TJsonMember *member = table.Find(key);
        if (!member)
            continue;
        const QJsonValue value = it.value();
        if (value.isNull() || value.isUndefined())
            continue;
        // The member's path is this key below the caller's path, which is what error messages
        // show.
        member->Read(*this, value, TJsonPath{path, key}, errors);
    }
}

// Every member is written, including ones never read. Keys come from the table names.
QJsonObject TJsonRecord::ToJsonObject() const
{
    QJsonObject object;
    for (const TJsonMember &member : JsonMembers().Members())
        object.insert(member.Name, member.Write(*this));
    return object;
}

namespace JsonFields {

// Produces messages such as "isMe: expected a flag, found a number".
void Mismatch(const TJsonPath &path, QStringView expected, const QJsonValue &value, TJsonErrors &errors)
{
    QString message = path.ToString() + u": expected "_s;
    message += expected;
    message += u", found "_s + kindOf(value);
    errors.append(message);
}

void ReadText(QString &field, const QJsonValue &value, const TJsonPath &path, TJsonErrors &errors)
{
    switch (value.type()) {
    case QJsonValue::String:
        field = value.toString();
        return;
    case QJsonValue::Double:
        // Numbers are written in their shortest exact form: 5 gives "5" and 1.5 gives "1.5".
        field = QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        return;
    case QJsonValue::Bool:
        field = value.toBool() ? u"true"_s : u"false"_s;
        return;
    case QJsonValue::Object:
    case QJsonValue::Array:
        // The page sends some text members as objects (a quoted message); keep them as JSON text.
        field = compactJson(value);
        return;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // A null or undefined value leaves the field unchanged and records a mismatch.
    Mismatch(path, u"a string", value, errors);
}

// Accepts a real flag, or the text "true" or "false" in any case. "1" is a mismatch, and the field
// is left unchanged.
void ReadFlag(bool &field, const QJsonValue &value, const TJsonPath &path, TJsonErrors &errors)
{
    if (value.isBool()) {
        field = value.toBool();
        return;
    }
    if (value.isString()) {
        const QString text = value.toString();
        if (text.compare(u"true"_s, Qt::CaseInsensitive) == 0 ||
            text.compare(u"false"_s, Qt::CaseInsensitive) == 0) {
            field = text.compare(u"true"_s, Qt::CaseInsensitive) == 0;
            return;
        }
    }
    Mismatch(path, u"a flag", value, errors);
}

void ReadReal(double &field, const QJsonValue &value, const TJsonPath &path, TJsonErrors &errors)
{
    if (value.isDouble()) {
        field = value.toDouble();
        return;
    }
    if (value.isString()) {
        bool ok = false;
        // Parsed with the C locale after trimming, so "3.5" is read but "3,5" is not.
        const double number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        if (ok) {
            field = number;
            return;
        }
    }
    Mismatch(path, u"a number", value, errors);
}

void ReadInt32(qint32 &field, const QJsonValue &value, const TJsonPath &path, TJsonErrors &errors)
{
    double number = 0;
    bool ok = false;
    if (value.isDouble()) {
        number = value.toDouble();
        ok = true;
    } else if (value.isString()) {
        number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
    }
    // 12 and " 12 " are accepted. 12.5, 3e9 and NaN are rejected, because NaN never equals its own
    // trunc.
    if (ok && std::trunc(number) == number && number >= std::numeric_limits<qint32>::min() &&
        number <= std::numeric_limits<qint32>::max()) {
        field = static_cast<qint32>(number);
        return;
    }
    Mismatch(path, u"a 32-bit integer", value, errors);
}

void ReadTextArray(QStringList &field, const QJsonValue &value, const TJsonPath &path, TJsonErrors &errors)
{
    // A value that is not an array leaves the list unchanged. An array replaces the list
    // completely.
    if (!value.isArray()) {
        Mismatch(path, u"an array", value, errors);
        return;
    }
    const QJsonArray array = value.toArray();
    field.clear();
    field.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        // Null elements are dropped. Error paths still use the JSON array's positions, not the
        // list's.
        if (element.isNull())
            continue;
        QString text;
        ReadText(text, element, TJsonPath{&path, {}, i}, errors);
        // The text is appended even when ReadText reported an error for that element.
        field.append(text);
    }
}

// A value matches a name ignoring case after trimming, or a whole-number index. With names
// {"a","b"}: "B" gives 1, 1 gives 1, and 2 is a mismatch that leaves the field unchanged.
void ReadEnum(int &field, const QStringList &names, const QJsonValue &value, const TJsonPath &path,
              TJsonErrors &errors)
{
    if (value.isString()) {
        const QString name = value.toString().trimmed();
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names.at(i).compare(name, Qt::CaseInsensitive) == 0) {
                field = static_cast<int>(i);
                return;
            }
        }
    } else if (value.isDouble()) {
        const double number = value.toDouble();
        if (std::trunc(number) == number && number >= 0 && number < static_cast<double>(names.size())) {
            field = static_cast<int>(number);
            return;
        }
    }
    Mismatch(path, u"one of "_s + names.join(u", "_s), value, errors);
}

QJsonValue WriteTextArray(const QStringList &field)
{
    return QJsonArray::fromStringList(field);
}

QJsonValue WriteEnum(int field, const QStringList &names)
{
    // A value with a name is written as that name. An index with no name is written as the bare
    // number.
    if (field >= 0 && field < names.size())
        return names.at(field);
    return field;
}

} // namespace JsonFields
