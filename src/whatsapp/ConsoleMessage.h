#pragma once

#include "whatsapp/ClassPadrao.h"

// A record whose answer is one text, "result".
class TClassPadraoString : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TClassPadraoString)

public:
    TClassPadraoString(const QString &pAJsonString, TJsonOptions PJsonOption);
    ~TClassPadraoString() override;

    const QString &result() const { return Fresult; }

protected:
    TClassPadraoString();

    QString Fresult;
};

// One console line of the page: {"name": answer type, "result": payload}. The payload is a JSON
// string holding {"result": value}, except for the QR-code answers, whose result is an object (then
// result holds that object as JSON text and the whole line is what counts). A line that is not
// JSON gives an empty envelope (type Th_None).
class TResponseConsoleMessage final : public TClassPadraoString
{
    PAKUMO_JSON_RECORD(TResponseConsoleMessage)

public:
    TResponseConsoleMessage();
    explicit TResponseConsoleMessage(const QString &pAJsonString);
    ~TResponseConsoleMessage() override;
};

// The value inside a payload {"result": value}: the text without its first 10 characters
// ({"result":) and its last one.
QString UnwrapResult(const QString &PPayload);
