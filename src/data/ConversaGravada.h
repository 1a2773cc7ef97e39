#pragma once

#include <QByteArray>
#include <QString>

// One conversation in progress as the ERP keeps it (tbl_conversa), so that a restart of the program
// carries on with it.
struct TConversaGravada final
{
    QString Contato; // "number@c.us", the key
    QString Nome;
    qint32 Situacao = 0;
    qint32 Etapa = 0;
    qint64 Ordem = 0; // creation order: waiting contacts are served in it
    qint64 Prazo = 0; // the moment it expires, ms since the epoch; 0 when no countdown runs
    QByteArray Dados; // every other field, as JSON
};
