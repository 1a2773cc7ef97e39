#include "whatsapp/ContactListRecords.h"

#include "services/PakumoError.h"
#include "whatsapp/ZaptoLog.h"
#include "whatsapp/ZaptoTextUtils.h"
#include "whatsapp/ZaptoUtils.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A text list's text: every line followed by a line break.
QString listText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + u"\r\n"_s;
    return text;
}

// The identifiers of a list answer: the JSON text taken apart by plain text replacements, the list
// re-read after each one.
QStringList identifiersOf(const QString &jsonText, const std::vector<std::pair<QString, QString>> &steps)
{
    QStringList lines = TextListLines(jsonText);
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
    static const TJsonMemberTable table({PAKUMO_JSON_MEMBER(TClassAllGroupContacts, result)});
    return table;
}

TClassAllGroupContacts::TClassAllGroupContacts() = default;

TClassAllGroupContacts::TClassAllGroupContacts(const QString &pAJsonString, TJsonOptions PJsonOption)
{
    // No member holds a date: the options change nothing in reading.
    Q_UNUSED(PJsonOption);
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(pAJsonString.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return;
    TJsonErrors errors;
    try {
        if (doc.isObject())
            FromJsonObject(doc.object(), errors);
        else
            errors.append(u"the JSON text is not an object"_s);
        SleepNoFreeze(10);
        LogAdd(PrettyJSON(pAJsonString), ClassName());
    } catch (const EPakumoError &error) {
        errors.append(error.text());
    } catch (const std::exception &error) {
        errors.append(QString::fromUtf8(error.what()));
    }
    if (!errors.isEmpty())
        LogAdd(errors.join(u'\n'), u"ERROR "_s + ClassName());
}

TClassAllGroupContacts::~TClassAllGroupContacts() = default;

std::unique_ptr<TClassAllGroupContacts> TClassAllGroupContacts::FromJsonString(const QString &pAJsonString)
{
    return std::make_unique<TClassAllGroupContacts>(pAJsonString, joDateIsUTC | joDateFormatISO8601);
}

QString TClassAllGroupContacts::ToJsonString() const
{
    return QString::fromUtf8(QJsonDocument(ToJsonObject()).toJson(QJsonDocument::Compact));
}
