#pragma once

#include "whatsapp/JsonRecord.h"
#include "whatsapp/ZaptoTypes.h"

#include <QFlags>
#include <QString>

#include <functional>

// Mapping options of the JSON reader and writer. Reading is the same under every set: the options only
// concern dates (none of the records has one) and which empty values a writer may leave out.
enum TJsonOption : int
{
    joIgnoreEmptyStrings = 0x1,
    joIgnoreEmptyArrays = 0x2,
    joDateIsUTC = 0x4,
    joDateFormatISO8601 = 0x8,
};
Q_DECLARE_FLAGS(TJsonOptions, TJsonOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TJsonOptions)

// Base of the driver's result records: the JSON text it was built from, the answer name ("name") and
// the answer type derived from it.
//
// Building a record from text (Construir): parse; fill the members by the naming rule (JsonRecord.h);
// keep the text (the console's routing keeps the 10 ms the seed waited here); log the pretty-printed text under the
// class name (except for TResponseConsoleMessage, which the console logs itself); derive TypeHeader
// from Name. Text that is not JSON leaves the record empty and logs nothing. Mapping errors do not
// stop the filling: every member that could be read is filled, and the errors go to the log under
// "ERROR " + class name.
//
// ConstruirRegistro holds these steps for every record built from text; kept runs after the filling,
// finished after the log, both inside the error handling.
//
// A derived record defines two constructors: the default one gives an empty record (as the mapper
// creates for array elements and missing nested records), the one taking text prepares its nested
// records, calls Construir from its own body (so that its class name and member table apply) and then
// completes itself when Construir returned true.
class TClassPadrao : public TJsonRecord
{
    PAKUMO_JSON_RECORD(TClassPadrao)

public:
    // The option set the records' own constructors pass.
    static constexpr TJsonOptions ConstructionOptions =
        joIgnoreEmptyStrings | joIgnoreEmptyArrays | joDateIsUTC | joDateFormatISO8601;

    TClassPadrao(const QString &pAJsonString, TJsonOptions PJsonOption);
    ~TClassPadrao() override;

    const QString &JsonString() const { return FJsonString; }
    TJsonOptions JsonOption() const { return FJsonOption; }
    const QString &Name() const { return Fname; }
    TTypeHeader TypeHeader() const { return FTypeHeader; }
    bool ZaptoWorking() const { return FZaptoWorking; }

    // The record as compact JSON text, by the naming rule.
    QString ToJsonString() const;

    template <class T> static void ClearArray(TRecordArray<T> &array) { ClearRecordArray(array); }

protected:
    TClassPadrao();

    // Construction steps from parsing to the type header; true when the text was JSON.
    bool Construir(const QString &pAJsonString, TJsonOptions PJsonOption);

private:
    QString FJsonString;
    TJsonOptions FJsonOption;
    QString Fname;
    TTypeHeader FTypeHeader = Th_None;
    bool FZaptoWorking = false;
};

// The construction steps above for any record; false (and nothing logged) when the text is not JSON.
bool ConstruirRegistro(TJsonRecord &record, const QString &pAJsonString,
                       const std::function<void()> &kept = {}, const std::function<void()> &finished = {});

// A record whose "result" member is an array of records of type T, owned by it.
template <class T> class TClassPadraoList : public TClassPadrao
{
public:
    static QString StaticClassName()
    {
        return QStringLiteral("TClassPadraoList<") + T::StaticClassName() + QLatin1Char('>');
    }
    QString ClassName() const override { return StaticClassName(); }
    static const TJsonMemberTable &StaticJsonMembers()
    {
        static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                            {JsonMember<&TClassPadraoList::ResultArray>(u"Fresult")});
        return table;
    }
    const TJsonMemberTable &JsonMembers() const override { return StaticJsonMembers(); }

    TClassPadraoList(const QString &pAJsonString, TJsonOptions PJsonOption)
    {
        Construir(pAJsonString, PJsonOption);
    }
    ~TClassPadraoList() override { ClearArray(Fresult); }

    const TRecordArray<T> &result() const { return *FResultArray; }

protected:
    TClassPadraoList() = default;

    // Makes "result" the same array as another member of the derived record, which owns it.
    void ShareResult(TRecordArray<T> &array)
    {
        ClearArray(Fresult);
        FResultArray = &array;
    }

private:
    TRecordArray<T> &ResultArray() { return *FResultArray; }

    TRecordArray<T> Fresult;
    TRecordArray<T> *FResultArray = &Fresult;
};
