/*
 * Base construction of records from JSON text. Construir resets the working flag, turns away empty
 * text and hands the rest to ConstruirRegistro. ConstruirRegistro parses, fills the members from
 * the class's member table, and runs the keep-text and type-header callbacks around the log of the
 * text. It then gathers every mapping error into one log entry.
 */
#include "whatsapp/ClassPadrao.h"

#include "services/PakumoError.h"
#include "whatsapp/ZaptoLog.h"
#include "whatsapp/ZaptoUtils.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

const TJsonMemberTable &TClassPadrao::StaticJsonMembers()
{
    static const TJsonMemberTable table({PAKUMO_JSON_MEMBER(TClassPadrao, name)});
    return table;
}

TClassPadrao::TClassPadrao() = default;

TClassPadrao::TClassPadrao(const QString &pAJsonString, TJsonOptions PJsonOption)
{
    // Inside a base constructor the virtual class name and member table resolve to TClassPadrao's,
    // so only "name" is read here.
    Construir(pAJsonString, PJsonOption);
}

TClassPadrao::~TClassPadrao() = default;

QString TClassPadrao::ToJsonString() const
{
    return QString::fromUtf8(QJsonDocument(ToJsonObject()).toJson(QJsonDocument::Compact));
}

bool ConstruirRegistro(TJsonRecord &record, const QString &pAJsonString, const std::function<void()> &kept,
                       const std::function<void()> &finished)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(pAJsonString.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return false;

    TJsonErrors errors;
    const QString className = record.ClassName();
    try {
        // A valid array or scalar still counts as JSON: the error is logged and true is returned.
        if (doc.isObject())
            record.FromJsonObject(doc.object(), errors);
        else
            errors.append(u"the JSON text is not an object"_s);
        if (kept)
            kept();
        // Pretty-printing a long list costs more than filling it: only for a log that is written.
        if (className.compare(u"TResponseConsoleMessage"_s, Qt::CaseInsensitive) != 0 &&
            !LogFileName(QDateTime::currentDateTime()).isEmpty())
            LogAdd(PrettyJSON(pAJsonString), className);
        if (finished)
            finished();
    } catch (const EPakumoError &error) {
        errors.append(error.text());
    } catch (const std::exception &error) {
        errors.append(QString::fromUtf8(error.what()));
    }
    if (!errors.isEmpty())
        LogAdd(errors.join(u'\n'), u"ERROR "_s + className);
    // True whenever the text parsed, even with mapping errors.
    return true;
}

bool TClassPadrao::Construir(const QString &pAJsonString, TJsonOptions PJsonOption)
{
    // No member holds a date, so the options change nothing in reading.
    Q_UNUSED(PJsonOption);
    // Cleared on every call, empty text included.
    FZaptoWorking = false;
    if (pAJsonString.isEmpty())
        return false;
    // Both lambdas run inside ConstruirRegistro before it returns, so capturing by reference stays
    // valid.
    return ConstruirRegistro(
        *this, pAJsonString, [&] { FJsonString = pAJsonString; },
        [this] { FTypeHeader = StrToTypeHeader(Fname); });
}
