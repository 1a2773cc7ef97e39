/*
 * Maps WhatsApp ids to phone numbers, keeping pairs for non-phone ids in a hash and, given a data
 * module, in the ERP. Telefone writes a new or changed number through. It asks the ERP only when
 * neither the page nor memory knows one. After a failed ERP access, FFalhando makes the next
 * number given be written again even if unchanged.
 */
#include "bot/TelefonesContato.h"

#include "bot/BotLogging.h"
#include "data/BotDAO.h"

#include <exception>

using namespace Qt::StringLiterals;

TTelefonesContato::TTelefonesContato(TBotDAO *dao)
    : FDao(dao)
{}

bool TTelefonesContato::IdDeTelefone(const QString &id)
{
    return id.endsWith(u"@c.us"_s);
}

QString TTelefonesContato::Numero(const QString &fone)
{
    QString digitos;
    for (const QChar c : fone) {
        if (c >= u'0' && c <= u'9')
            digitos.append(c);
    }
    // Example: "+55 (81) 99876-5432" keeps 13 digits and passes; 9 or 16 digits give an empty
    // text.
    return digitos.size() >= 10 && digitos.size() <= 15 ? digitos : QString();
}

QString TTelefonesContato::Conhecido(const QString &id) const
{
    if (IdDeTelefone(id))
        return id.section(u'@', 0, 0);
    return FTelefones.value(id);
}

QString TTelefonesContato::Telefone(const QString &id, const QString &fone)
{
    if (id.isEmpty() || IdDeTelefone(id))
        return Conhecido(id);
    const QString numero = Numero(fone);
    const QString conhecido = FTelefones.value(id);
    // An ERP that cannot be reached loses nothing in memory; the pair is written again the next
    // time the page gives it.
    const auto erp = [this, &id](const char *acao, const auto &sql) {
        if (!FDao)
            return;
        try {
            sql();
            FFalhando = false;
        } catch (const std::exception &e) {
            // Logged only on the first failure in a row; a success resets the flag.
            if (!FFalhando)
                qCWarning(lcBot).noquote() << "phone of" << id << "not" << acao << "in the ERP:" << e.what();
            FFalhando = true;
        }
    };
    if (!numero.isEmpty()) {
        if (numero != conhecido || FFalhando) {
            FTelefones.insert(id, numero);
            erp("written", [&] { FDao->GravarTelefoneContato(id, numero); });
        }
        return numero;
    }
    if (!conhecido.isEmpty())
        return conhecido;
    QString lido;
    // A value read from the ERP passes through Numero too, so a malformed stored one counts as
    // unknown.
    erp("read", [&] { lido = Numero(FDao->TelefoneContato(id)); });
    if (!lido.isEmpty())
        FTelefones.insert(id, lido);
    return lido;
}
