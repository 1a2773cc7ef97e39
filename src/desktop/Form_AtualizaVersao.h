#pragma once

#include "services/AtualizaVersaoSettings.h"
#include "services/ManifestoVersao.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <optional>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
struct THttpRequest;

// The self-update's progress window and its downloads from the update file server.
class TForm_AtualizaVersao final : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_AtualizaVersao(const TAtualizaVersaoSettings &settings, QWidget *parent = nullptr);
    ~TForm_AtualizaVersao() override;

    // Module whose files Download fetches (its folder on the server comes from this name).
    QString nomeExe;
    // Folder of the running program: the browser engine's files are fetched only when missing there.
    QString PastaExecutavel;

    // Fetches the update files of version versao into destino, in order, stopping at the first failure
    // (shown in a message box). First comes the version's manifest (versao + ".manifest" beside the
    // package, and its ".sig"), which must verify against the public key and name this module and
    // this version; then each file, which must be in the manifest, stops at the size the manifest
    // gives (and at TamanhoMaximoBytes) and must match its SHA-256. True when every file attempted
    // arrived whole and as signed; a file that failed leaves nothing behind.
    bool Download(const QString &versao, const QString &destino);

    // Progress of one transfer: total is 0 when the server does not announce the size.
    void TransferenciaIniciada(qint64 total);
    void TransferenciaProgresso(qint64 recebidos);
    void TransferenciaFinalizada();

    QLabel *Banner;
    QLabel *lblStatus;
    QProgressBar *pbProgresso;
    QLabel *Label2;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::optional<TManifestoVersao> BaixarManifesto(const QUrl &base, const QString &pasta,
                                                    const QString &versao);
    // A small file into memory (at most 64 KiB); false with erro saying why.
    THttpRequest Pedido(const QUrl &url) const;
    bool BaixarPequeno(const QUrl &url, QByteArray &corpo, QString &erro);
    bool Baixar(const QUrl &url, const QString &arquivo, const TManifestoVersao::TArquivo &esperado);

    TAtualizaVersaoSettings FSettings;
    QNetworkAccessManager *FHttp;
    QPointer<QNetworkReply> FReply;
    qint64 FTotal = 0;
    // Sizes beyond the progress bar's int range are shown in larger units.
    qint64 FEscala = 1;
};

// The server folder of a module's version packages; empty for a module the server does not keep.
QString PastaVersoesDoModulo(const QString &modulo);
