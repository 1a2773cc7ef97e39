#pragma once

#include <QHash>
#include <QString>

class TBotDAO;

// Who is behind a WhatsApp id. A phone id ("5581998765432@c.us") is its own number; a private id
// ("...@lid") has one only when the page gave it beside the id, once is enough: the pair is kept
// here and in the ERP (tbl_contato_fone), so the contact's later messages are recognised without
// it. Customers are looked up by this number; nobody is ever asked to type one.
class TTelefonesContato final
{
public:
    // Without a data module the pairs are kept in memory only.
    explicit TTelefonesContato(TBotDAO *dao = nullptr);
    TTelefonesContato(const TTelefonesContato &) = delete;
    TTelefonesContato &operator=(const TTelefonesContato &) = delete;

    // The number of id: its own for a phone id; otherwise fone when it is one (kept, also in the
    // ERP), else the one kept for id; empty when none is known.
    QString Telefone(const QString &id, const QString &fone = {});
    // The number as known in memory, without asking the ERP.
    QString Conhecido(const QString &id) const;

    // A phone id: "<digits>@c.us".
    static bool IdDeTelefone(const QString &id);
    // Digits with the country code, 10 to 15 of them; anything else is no number (empty).
    static QString Numero(const QString &fone);

private:
    TBotDAO *FDao;
    QHash<QString, QString> FTelefones; // private id -> number
    bool FFalhando = false;             // the last ERP access failed (logged once)
};
