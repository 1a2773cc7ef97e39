#pragma once

#include <QNetworkReply>
#include <QString>

// What a network failure means, in Portuguese for the operator, with the technical detail (the
// library's own text, the address) after it: "O servidor recusou a conexão (Connection refused)".
QString TextoErroRede(QNetworkReply::NetworkError erro, const QString &detalhe);
