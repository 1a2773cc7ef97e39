#pragma once

#include "services/AtualizaVersaoSettings.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;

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
    // (shown in a message box). With a public key configured the package's signature (package + ".sig")
    // follows the package. True when every file attempted arrived whole; a file that failed leaves
    // nothing behind.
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
    // oQue, when given, leads the error message.
    bool Baixar(const QUrl &url, const QString &arquivo, const QString &oQue = QString());

    TAtualizaVersaoSettings FSettings;
    QNetworkAccessManager *FHttp;
    QPointer<QNetworkReply> FReply;
    qint64 FTotal = 0;
    // Sizes beyond the progress bar's int range are shown in larger units.
    qint64 FEscala = 1;
};

// The server folder of a module's version packages; empty for a module the server does not keep.
QString PastaVersoesDoModulo(const QString &modulo);
