#pragma once

#include <QDate>
#include <QString>

// What a conversation has gathered for a delivery run, as recorded in the ERP's rota table.
struct TDadosEntrega final
{
    QString Apelido;
    QString Nome;
    QString Complemento;
    QString Responsavel;
    qint32 Cliente = 0;
    QDate Data;
    double Valor = 0;
    double Km = 0;
    QString EnderecoColeta;
    QString EnderecoEntrega;
    double LatOrigem = 0;
    double LngOrigem = 0;
    double LatDestino = 0;
    double LngDestino = 0;
    QString Forma_pagto;
};
