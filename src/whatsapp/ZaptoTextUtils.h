#pragma once

#include <QString>

// Small text helpers of the driver.

// The characters "0" to "9" of PValor, in order; everything else is dropped.
QString TrazApenasNumeros(const QString &PValor);

// Warning box (OK button) for the developer: the developer-notice text, a carriage return, Pvalor.
void WarningDesenv(const QString &Pvalor);
