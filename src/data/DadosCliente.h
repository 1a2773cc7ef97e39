#pragma once

#include <QString>

// What the customer lookup by phone found. Not found: Codigo 0, Nome and Tipo_calculo empty,
// coordinates 0 and Forma_pagto "0"; CidadeOrigem is then empty and not meant to replace the
// conversation's own.
struct TDadosCliente final
{
    qint32 Codigo = 0;
    QString Nome;
    QString CidadeOrigem;
    double LatOrigem = 0;
    double LngOrigem = 0;
    QString Tipo_calculo;
    QString Forma_pagto = QStringLiteral("0");

    bool Encontrado() const { return Codigo != 0; }
};
