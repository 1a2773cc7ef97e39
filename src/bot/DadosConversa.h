#pragma once

#include "whatsapp/JsonRecord.h"

class TBotConversa;

// The fields of a conversation the ERP keeps as JSON in tbl_conversa.conversa_dados, as one member
// table of the JSON record mapper over the conversation itself: written and read through the same
// lines, so a new field is one line there. The member names are those the rows already in the ERP
// carry.
//
// Reading is stricter than for the page's records: text must be text and a date must be a date, so a
// damaged row is reported instead of read as something else.
class TDadosConversa final : public TJsonRecord
{
    PAKUMO_JSON_RECORD(TDadosConversa)

public:
    // Reads and writes the fields of conversa, which must outlive the record. Writing only reads it.
    explicit TDadosConversa(TBotConversa &conversa);
    explicit TDadosConversa(const TBotConversa &conversa);

    TBotConversa &Conversa() const { return *FConversa; }

private:
    TBotConversa *FConversa;
};
