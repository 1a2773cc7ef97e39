#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// What a conversation has gathered for a delivery run, as recorded in the ERP's rota table.
struct TDadosEntrega final
{
    QString Apelido;
    QString Nome;
    QString Complemento;
    QString Responsavel;
    qint32 Cliente = 0;
    QDate Data;
    // The moment of the request, to the second (hora_cadastro); invalid: when it is recorded. With
    // the rest, it finds the run again when its insert's outcome is unknown.
    QTime Hora;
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
