#pragma once

#include "whatsapp/ZaptoTypes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

// Records filled from JSON and written back by one naming rule: the field F<X> holds the JSON member X
// with its first letter in lower case ("FisGroup" <-> "isGroup", "F_serialized" <-> "_serialized",
// "Ft" <-> "t"). Reading matches member names ignoring case, so "ISGROUP" also fills FisGroup.
//
// How a record is declared (see ChatRecords.h for complete examples):
//
//   class TFooClass final : public TClassPadrao
//   {
//       PAKUMO_JSON_RECORD(TFooClass)        // class name and member table hooks
//   public:
//       TFooClass();                         // empty record
//       explicit TFooClass(const QString &text);
//       PAKUMO_MEMBER(QString, id);          // private Fid, public id()
//       PAKUMO_MEMBER_RECORD(TBarClass, bar); // std::unique_ptr<TBarClass> Fbar, bar() -> const TBarClass *
//       PAKUMO_MEMBER_ARRAY(TBarClass, bars); // TRecordArray<TBarClass> Fbars
//   };
//
//   // in the .cpp, members in declaration order; the base's members come first:
//   const TJsonMemberTable &TFooClass::StaticJsonMembers()
//   {
//       static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(), {
//           PAKUMO_JSON_MEMBER(TFooClass, id),
//           PAKUMO_JSON_MEMBER(TFooClass, bar),
//           PAKUMO_JSON_MEMBER(TFooClass, bars),
//       });
//       return table;
//   }
//
// Field types the mapper knows: QString, bool, double, qint32, enums with TJsonEnumNames, QStringList
// (array of text), std::unique_ptr<R> (nested record) and TRecordArray<R> (array of records), R being a
// TJsonRecord with a public default constructor. A member declared again in a derived table (same name,
// any case) replaces the base's.
//
// Reading a member: null keeps the field as it is; a nested object fills the existing nested record or
// creates an empty one first; an array replaces the field's content. A value of the wrong kind is a
// mapping error: it is reported and the field keeps its value; reading goes on with the other members.

template <class T> using TRecordArray = std::vector<std::unique_ptr<T>>;

// Destroys the records of an array from the last to the first, each slot emptied before its record goes.
template <class T> void ClearRecordArray(TRecordArray<T> &array)
{
    for (auto i = array.size(); i-- > 0;) {
        std::unique_ptr<T> record = std::move(array[i]);
        record.reset();
    }
    array.clear();
}

// Where a value sits in the text being read, for error messages ("result[0].contact").
struct TJsonPath
{
    const TJsonPath *Parent = nullptr;
    QStringView Member;
    qsizetype Index = -1;

    QString ToString() const;
};

// Mapping errors gathered while reading.
using TJsonErrors = QStringList;

class TJsonRecord;

struct TJsonMember
{
    QString Name; // JSON member name
    void (*Read)(TJsonRecord &record, const QJsonValue &value, const TJsonPath &path, TJsonErrors &errors);
    QJsonValue (*Write)(const TJsonRecord &record);
};

// The members of one record class, in declaration order, with a case-insensitive index by name.
class TJsonMemberTable final
{
public:
    TJsonMemberTable(std::initializer_list<TJsonMember> members);
    TJsonMemberTable(const TJsonMemberTable &base, std::initializer_list<TJsonMember> members);

    const TJsonMember *Find(QStringView name) const;
    const std::vector<TJsonMember> &Members() const { return FMembers; }

private:
    void Add(const TJsonMember &member);
    void BuildIndex();

    std::vector<TJsonMember> FMembers;
    std::vector<int> FSlots;          // open addressing over FMembers; -1 is a free slot
    std::vector<std::size_t> FHashes; // case-folded hash of each member's name
};

// Root of every record the mapper fills.
class TJsonRecord : public TZaptoObject
{
public:
    ~TJsonRecord() override;
    TJsonRecord(const TJsonRecord &) = delete;
    TJsonRecord &operator=(const TJsonRecord &) = delete;

    virtual QString ClassName() const = 0;
    virtual const TJsonMemberTable &JsonMembers() const = 0;

    // Fills the fields from the object's members by the naming rule; errors are appended, never thrown.
    void FromJsonObject(const QJsonObject &object, TJsonErrors &errors, const TJsonPath *path = nullptr);
    // Every member in declaration order; a missing nested record is written as null.
    QJsonObject ToJsonObject() const;

    // Records alive in the process (leak checks in tests).
    static qint64 LiveCount();

protected:
    TJsonRecord();
};

// The JSON member name of a field name: without the leading "F", first letter in lower case.
QString JsonNameOfField(QStringView fieldName);

// Names of an enum's members in value order; enum fields are written as these names and read from
// a name (any case) or a number.
template <class E> struct TJsonEnumNames;

namespace JsonFields {

void Mismatch(const TJsonPath &path, QStringView expected, const QJsonValue &value, TJsonErrors &errors);
void ReadText(QString &field, const QJsonValue &value, const TJsonPath &path, TJsonErrors &errors);
void ReadFlag(bool &field, const QJsonValue &value, const TJsonPath &path, TJsonErrors &errors);
void ReadReal(double &field, const QJsonValue &value, const TJsonPath &path, TJsonErrors &errors);
void ReadInt32(qint32 &field, const QJsonValue &value, const TJsonPath &path, TJsonErrors &errors);
void ReadTextArray(QStringList &field, const QJsonValue &value, const TJsonPath &path, TJsonErrors &errors);
void ReadEnum(int &field, const QStringList &names, const QJsonValue &value, const TJsonPath &path,
              TJsonErrors &errors);
QJsonValue WriteTextArray(const QStringList &field);
QJsonValue WriteEnum(int field, const QStringList &names);

} // namespace JsonFields

template <class F> struct TJsonField;

template <> struct TJsonField<QString>
{
    static void Read(QString &f, const QJsonValue &v, const TJsonPath &p, TJsonErrors &e)
    {
        JsonFields::ReadText(f, v, p, e);
    }
    static QJsonValue Write(const QString &f) { return f; }
};

template <> struct TJsonField<bool>
{
    static void Read(bool &f, const QJsonValue &v, const TJsonPath &p, TJsonErrors &e)
    {
        JsonFields::ReadFlag(f, v, p, e);
    }
    static QJsonValue Write(bool f) { return f; }
};

template <> struct TJsonField<double>
{
    static void Read(double &f, const QJsonValue &v, const TJsonPath &p, TJsonErrors &e)
    {
        JsonFields::ReadReal(f, v, p, e);
    }
    static QJsonValue Write(double f) { return f; }
};

template <> struct TJsonField<qint32>
{
    static void Read(qint32 &f, const QJsonValue &v, const TJsonPath &p, TJsonErrors &e)
    {
        JsonFields::ReadInt32(f, v, p, e);
    }
    static QJsonValue Write(qint32 f) { return f; }
};

template <> struct TJsonField<QStringList>
{
    static void Read(QStringList &f, const QJsonValue &v, const TJsonPath &p, TJsonErrors &e)
    {
        JsonFields::ReadTextArray(f, v, p, e);
    }
    static QJsonValue Write(const QStringList &f) { return JsonFields::WriteTextArray(f); }
};

template <class E>
requires std::is_enum_v<E>
struct TJsonField<E>
{
    static void Read(E &f, const QJsonValue &v, const TJsonPath &p, TJsonErrors &e)
    {
        int value = static_cast<int>(f);
        JsonFields::ReadEnum(value, TJsonEnumNames<E>::Names(), v, p, e);
        f = static_cast<E>(value);
    }
    static QJsonValue Write(E f)
    {
        return JsonFields::WriteEnum(static_cast<int>(f), TJsonEnumNames<E>::Names());
    }
};

template <class R> struct TJsonField<std::unique_ptr<R>>
{
    static void Read(std::unique_ptr<R> &f, const QJsonValue &v, const TJsonPath &p, TJsonErrors &e)
    {
        if (!v.isObject()) {
            JsonFields::Mismatch(p, u"an object", v, e);
            return;
        }
        if (!f)
            f = std::make_unique<R>();
        f->FromJsonObject(v.toObject(), e, &p);
    }
    static QJsonValue Write(const std::unique_ptr<R> &f)
    {
        return f ? QJsonValue(f->ToJsonObject()) : QJsonValue(QJsonValue::Null);
    }
};

template <class R> struct TJsonField<TRecordArray<R>>
{
    static void Read(TRecordArray<R> &f, const QJsonValue &v, const TJsonPath &p, TJsonErrors &e)
    {
        if (!v.isArray()) {
            JsonFields::Mismatch(p, u"an array", v, e);
            return;
        }
        const QJsonArray array = v.toArray();
        ClearRecordArray(f);
        f.reserve(static_cast<std::size_t>(array.size()));
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QJsonValue element = array.at(i);
            if (element.isNull())
                continue;
            const TJsonPath at{&p, {}, i};
            if (!element.isObject()) {
                JsonFields::Mismatch(at, u"an object", element, e);
                continue;
            }
            auto record = std::make_unique<R>();
            record->FromJsonObject(element.toObject(), e, &at);
            f.push_back(std::move(record));
        }
    }
    static QJsonValue Write(const TRecordArray<R> &f)
    {
        QJsonArray array;
        for (const auto &record : f)
            array.append(record ? QJsonValue(record->ToJsonObject()) : QJsonValue(QJsonValue::Null));
        return array;
    }
};

template <class M> struct TJsonMemberClass;
template <class C, class F> struct TJsonMemberClass<F C::*>
{
    using Class = C;
};

// One table entry for a field (data member pointer) or for an accessor returning a reference to the
// field (member function pointer, for storage that is not a plain member).
template <auto PM> TJsonMember JsonMember(QStringView fieldName)
{
    using C = typename TJsonMemberClass<decltype(PM)>::Class;
    using F = std::remove_cvref_t<std::invoke_result_t<decltype(PM), C &>>;
    return TJsonMember{
        JsonNameOfField(fieldName),
        [](TJsonRecord &record, const QJsonValue &value, const TJsonPath &path, TJsonErrors &errors) {
            TJsonField<F>::Read(std::invoke(PM, static_cast<C &>(record)), value, path, errors);
        },
        [](const TJsonRecord &record) -> QJsonValue {
            // Accessors are non-const; writing only reads through them.
            return TJsonField<F>::Write(std::invoke(PM, const_cast<C &>(static_cast<const C &>(record))));
        }};
}

// clang-format off
#define PAKUMO_JSON_MEMBER(Class, X) JsonMember<&Class::F##X>(u"F" #X)

// Class name and member-table hooks of a record class; leaves the class in private access.
#define PAKUMO_JSON_RECORD(Class)                                                              \
public:                                                                                        \
    static QString StaticClassName() { return QStringLiteral(#Class); }                        \
    QString ClassName() const override { return StaticClassName(); }                           \
    static const TJsonMemberTable &StaticJsonMembers();                                        \
    const TJsonMemberTable &JsonMembers() const override { return StaticJsonMembers(); }       \
                                                                                               \
private:

// A member X held in the private field FX, read through the public accessor X(); these leave the
// class in private access.
#define PAKUMO_MEMBER(Type, X)                                                                 \
public:                                                                                        \
    const Type &X() const { return F##X; }                                                     \
                                                                                               \
private:                                                                                       \
    Type F##X {}

// A nested record X, owned; X() is the record or nullptr.
#define PAKUMO_MEMBER_RECORD(Type, X)                                                          \
public:                                                                                        \
    const Type *X() const { return F##X.get(); }                                               \
                                                                                               \
private:                                                                                       \
    std::unique_ptr<Type> F##X

// An array of records X, owned.
#define PAKUMO_MEMBER_ARRAY(Type, X)                                                           \
public:                                                                                        \
    const TRecordArray<Type> &X() const { return F##X; }                                       \
                                                                                               \
private:                                                                                       \
    TRecordArray<Type> F##X
// clang-format on
