/*
 * Keeps and reads the phone number stored for a contact id in tbl_contato_fone, on the shared
 * qconversas dataset.
 */
#include "BotDAO.h"

using namespace Qt::StringLiterals;

void TBotDAO::GravarTelefoneContato(const QString &contato, const QString &fone)
{
    qconversas.Close();
    // REPLACE keeps one row per contact id, so a second call for the same id overwrites the
    // number.
    qconversas.SetSQL(u"REPLACE INTO tbl_contato_fone (contato_id, contato_fone) VALUES (:contato, :fone)"_s);
    qconversas.ParamByName(u"contato"_s, contato);
    qconversas.ParamByName(u"fone"_s, fone);
    qconversas.ExecSQL();
    qconversas.Close();
}

QString TBotDAO::TelefoneContato(const QString &contato)
{
    qconversas.Close();
    qconversas.SetSQL(u"SELECT contato_fone FROM tbl_contato_fone WHERE contato_id = :contato"_s);
    qconversas.ParamByName(u"contato"_s, contato);
    qconversas.Open();
    // An unknown contact yields a null QString.
    const QString fone = qconversas.Eof() ? QString() : qconversas.Field(0).AsString();
    qconversas.Close();
    return fone;
}
