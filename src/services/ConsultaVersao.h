#pragma once

#include "AtualizaVersaoSettings.h"

#include <QString>

// Asks the version service (operation ConsultaVersao, one SOAP 1.1 envelope) which version of the
// module is current for the company; the answer's text as sent. Raises EPakumoError when there is no
// usable answer (no connection, time-out, a SOAP fault, a reply that is not the expected envelope).
QString ConsultaVersao(const TAtualizaVersaoSettings &settings, const QString &cnpj, const QString &modulo);
