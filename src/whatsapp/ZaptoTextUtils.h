#pragma once

#include <QString>
#include <QStringList>

// Small text helpers of the driver.

// The characters "0" to "9" of PValor, in order; everything else is dropped (SoNumero).
QString TrazApenasNumeros(const QString &PValor);

// Warning box (OK button) for the developer: the developer-notice text, a carriage return, Pvalor.
void WarningDesenv(const QString &Pvalor);

// The lines of a text as a text list reads them: CR LF, LF or CR end a line, and the last line
// needs no break ("a\r\nb\r\n" and "a\nb" both give a, b; "\r\n" gives one empty line).
QStringList TextListLines(const QString &PText);
