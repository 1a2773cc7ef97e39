/*
 * Reads the page's list answers. Contacts go through the generic list record of TContactClass.
 * Groups and group admins let Construir store the answer text, then take that text apart with
 * plain replacements into one identifier per line. Group participants skip the TClassPadrao base
 * and keep only "result" as JSON text.
 */
#include "whatsapp/ContactListRecords.h"

#include "whatsapp/ZaptoTextUtils.h"

#include <QJsonDocument>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A text list's text: every line followed by a line break.
QString listText(const QStringList &lines)
{
    // The list is joined back with CR LF so that a later replacement can match across what were
    // separate lines.
    QString text;
    for (const QString &line : lines)
        text += line + u"\r\n"_s;
    return text;
}

// The identifiers of a list answer: the JSON text taken apart by plain text replacements, the list
// re-read after each one.
QStringList identifiersOf(const QString &jsonText, const std::vector<std::pair<QString, QString>> &steps)
{
    // TextListLines runs again after each replacement. A replacement that inserts CR LF therefore
    // splits one line into several entries.
    QStringList lines = TextListLines(jsonText);
    // The steps apply in the given order, and each one sees the text left by the step before.
    for (const auto &[from, to] : steps)
        lines = TextListLines(listText(lines).replace(from, to));
    return lines;
}

} // namespace

const TJsonMemberTable &TRetornoAllContacts::StaticJsonMembers()
{
    return TClassPadraoList<TContactClass>::StaticJsonMembers();
}

TRetornoAllContacts::TRetornoAllContacts() = default;

TRetornoAllContacts::TRetornoAllContacts(const QString &pAJsonString)
{
    Construir(pAJsonString, ConstructionOptions);
}

TRetornoAllContacts::~TRetornoAllContacts() = default;

const TJsonMemberTable &TRetornoAllGroups::StaticJsonMembers()
{
    return TClassPadrao::StaticJsonMembers();
}

TRetornoAllGroups::TRetornoAllGroups() = default;

TRetornoAllGroups::TRetornoAllGroups(const QString &pAJsonString)
{
    Construir(pAJsonString, ConstructionOptions);
    FNumbers = identifiersOf(JsonString(), {
                                               {u"\","_s, u"\r\n"_s},
                                               {u"\""_s, QString()},
                                               {u"{result:["_s, QString()},
                                               {u"]}"_s, QString()},
                                           });
}

TRetornoAllGroups::~TRetornoAllGroups() = default;

const TJsonMemberTable &TRetornoAllGroupAdmins::StaticJsonMembers()
{
    return TClassPadrao::StaticJsonMembers();
}

TRetornoAllGroupAdmins::TRetornoAllGroupAdmins() = default;

TRetornoAllGroupAdmins::TRetornoAllGroupAdmins(const QString &pAJsonString)
{
    Construir(pAJsonString, ConstructionOptions);
    // Same steps as for groups, except that brackets and braces are removed one character at a
    // time. Any [, ] or } left anywhere in the text disappears, not only the outer ones.
    FNumbers = identifiersOf(JsonString(), {
                                               {u"\","_s, u"\r\n"_s},
                                               {u"\""_s, QString()},
                                               {u"{result:["_s, QString()},
                                               {u"["_s, QString()},
                                               {u"]"_s, QString()},
                                               {u"}"_s, QString()},
                                           });
}

TRetornoAllGroupAdmins::~TRetornoAllGroupAdmins() = default;

const TJsonMemberTable &TClassAllGroupContacts::StaticJsonMembers()
{
    // Holds only "result", with no base members, because this record derives straight from
    // TJsonRecord.
    static const TJsonMemberTable table({PAKUMO_JSON_MEMBER(TClassAllGroupContacts, result)});
    return table;
}

TClassAllGroupContacts::TClassAllGroupContacts() = default;

TClassAllGroupContacts::TClassAllGroupContacts(const QString &pAJsonString, TJsonOptions PJsonOption)
{
    // No member holds a date: the options change nothing in reading.
    Q_UNUSED(PJsonOption);
    ConstruirRegistro(*this, pAJsonString);
}

TClassAllGroupContacts::~TClassAllGroupContacts() = default;

std::unique_ptr<TClassAllGroupContacts> TClassAllGroupContacts::FromJsonString(const QString &pAJsonString)
{
    // The date options passed here have no effect, since the constructor ignores them.
    return std::make_unique<TClassAllGroupContacts>(pAJsonString, joDateIsUTC | joDateFormatISO8601);
}

QString TClassAllGroupContacts::ToJsonString() const
{
    // Gives the record's members as one compact JSON object, for example {"result":"..."}.
    return QString::fromUtf8(QJsonDocument(ToJsonObject()).toJson(QJsonDocument::Compact));
}
