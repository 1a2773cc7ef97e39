/*
 * Records for console answers whose payload is one text. TClassPadraoString adds "result" to the
 * base member table, and TResponseConsoleMessage reads with that same table. UnwrapResult strips
 * the wrapper by position.
 */
#include "whatsapp/ConsoleMessage.h"

const TJsonMemberTable &TClassPadraoString::StaticJsonMembers()
{
    // Built once per process: the base TClassPadrao members plus "result".
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {PAKUMO_JSON_MEMBER(TClassPadraoString, result)});
    return table;
}

TClassPadraoString::TClassPadraoString() = default;

TClassPadraoString::TClassPadraoString(const QString &pAJsonString, TJsonOptions PJsonOption)
{
    Construir(pAJsonString, PJsonOption);
}

TClassPadraoString::~TClassPadraoString() = default;

const TJsonMemberTable &TResponseConsoleMessage::StaticJsonMembers()
{
    return TClassPadraoString::StaticJsonMembers();
}

TResponseConsoleMessage::TResponseConsoleMessage() = default;

TResponseConsoleMessage::TResponseConsoleMessage(const QString &pAJsonString)
{
    Construir(pAJsonString, ConstructionOptions);
}

TResponseConsoleMessage::~TResponseConsoleMessage() = default;

QString UnwrapResult(const QString &PPayload)
{
    // Cut by position, not parsed. {"result":5} (12 characters) gives "5}" after mid(10) and "5"
    // after the chop. Any text of 11 characters or fewer gives an empty value.
    return PPayload.mid(10).chopped(PPayload.size() > 10 ? 1 : 0);
}
