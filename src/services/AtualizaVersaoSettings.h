#pragma once

#include <QString>
#include <QUrl>

// Where the self-update finds the version service and the update files, and how long it waits.
// The defaults are this project's own servers.
struct TAtualizaVersaoSettings final
{
    // SOAP 1.1 endpoint of the version service and the namespace of its operation.
    QUrl ServicoVersaoUrl = QUrl(QStringLiteral("https://pakumo.example/versao/ws"));
    QString ServicoVersaoNamespace = QStringLiteral("urn:pakumo:versao");
    // Base address of the update file server; folders and file names are appended to it.
    QUrl ServidorArquivosUrl = QUrl(QStringLiteral("https://pakumo.example/atualizacoes/"));
    // Machines whose address starts with this (our own network) never update themselves.
    QString RedeInterna = QStringLiteral("10.213.47.");
    // Longest wait for the whole version answer.
    int ServicoVersaoTimeoutMs = 15000;
    // A download gives up when no data arrives for this long.
    int DownloadTimeoutMs = 60000;
    // The pause between the visible steps of the update.
    int PausaMs = 3000;
    // Base64 of the raw Ed25519 public key the update's manifest must be signed with (ERP.INI
    // [ATUALIZADOR] CHAVE PUBLICA); empty: nothing is installed.
    QString ChavePublica;
    // No file of an update may be larger, whatever its manifest says.
    qint64 TamanhoMaximoBytes = qint64(512) * 1024 * 1024;
};
