#include "desktop/Form_AtualizaVersao.h"

#include "services/FormatSettings.h"
#include "services/HttpExchange.h"
#include "services/MessageBoxHook.h"
#include "services/TextoErroRede.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace {

QLabel *Negrito(const QString &texto, QWidget *parent)
{
    auto *label = new QLabel(texto, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

void AtualizarTela()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

QString PastaVersoesDoModulo(const QString &modulo)
{
    if (modulo.compare(u"Pakumo", Qt::CaseInsensitive) == 0)
        return QStringLiteral("versoes/pakumo/");
    return {};
}

TForm_AtualizaVersao::TForm_AtualizaVersao(const TAtualizaVersaoSettings &settings, QWidget *parent)
    // No system buttons: the window goes away when the update is over.
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , FSettings(settings)
    , FHttp(new QNetworkAccessManager(this))
{
    setWindowTitle(QStringLiteral("Atualização do Aplicativo"));
    // Redirects followed (never from https down to http); cookies kept in the manager's jar.
    FHttp->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);

    Banner = new QLabel(QStringLiteral("Pakumo"), this);
    Banner->setAlignment(Qt::AlignCenter);
    Banner->setMinimumSize(420, 64);
    Banner->setStyleSheet(
        QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0b5d3b, "
                       "stop:1 #25d366); color: white; font-size: 22pt; font-weight: bold;"));
    lblStatus = Negrito(QStringLiteral("Baixando módulo KESTRALNOVA..."), this);
    pbProgresso = new QProgressBar(this);
    pbProgresso->setVisible(false);
    Label2 = Negrito(QStringLiteral("Por favor aguarde..."), this);
    Label2->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(Banner);
    auto *corpo = new QVBoxLayout;
    corpo->setContentsMargins(12, 4, 12, 0);
    corpo->addWidget(lblStatus);
    corpo->addWidget(pbProgresso);
    corpo->addWidget(Label2);
    layout->addLayout(corpo);
    // Room for the progress bar from the start, so the window keeps its size.
    pbProgresso->setVisible(true);
    setFixedSize(sizeHint());
    pbProgresso->setVisible(false);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

TForm_AtualizaVersao::~TForm_AtualizaVersao()
{
    if (FReply)
        FReply->abort();
}

void TForm_AtualizaVersao::closeEvent(QCloseEvent *event)
{
    if (FReply)
        FReply->abort();
    QDialog::closeEvent(event);
}

bool TForm_AtualizaVersao::Download(const QString &versao, const QString &destino)
{
    const QString pastaVersao = PastaVersoesDoModulo(nomeExe);
    if (pastaVersao.isEmpty())
        return false;

    const QString arquivos = QStringLiteral("arquivos/");
    QList<QPair<QString, QString>> lista = {
        {pastaVersao, versao + QStringLiteral(".zip")},   {arquivos, QStringLiteral("SuporteVNC.zip")},
        {arquivos, QStringLiteral("dump.zip")},           {arquivos, QStringLiteral("dll.zip")},
        {arquivos, QStringLiteral("Schemas.zip")},        {arquivos, QStringLiteral("ArqINI.zip")},
        {arquivos, QStringLiteral("SchemasServico.zip")}, {arquivos, QStringLiteral("Carregando.gif")},
        {arquivos, QStringLiteral("toques.zip")},
    };
    if (!QFileInfo::exists(QDir(PastaExecutavel).filePath(QStringLiteral("cef.pak"))))
        lista.append({arquivos, QStringLiteral("chromium.zip")});
    const QString assinatura = versao + QStringLiteral(".zip.sig");
    if (!FSettings.ChavePublica.trimmed().isEmpty())
        lista.insert(1, {pastaVersao, assinatura});

    QUrl base = FSettings.ServidorArquivosUrl;
    if (!base.path().endsWith(u'/'))
        base.setPath(base.path() + u'/');
    for (const auto &[pasta, arquivo] : lista) {
        pbProgresso->setVisible(true);
        lblStatus->setVisible(true);
        AtualizarTela();
        const QString oQue =
            arquivo == assinatura
                ? QStringLiteral("A assinatura do pacote da versão %1 não foi obtida; nada foi "
                                 "instalado. ")
                      .arg(versao)
                : QString();
        if (!Baixar(base.resolved(QUrl(pasta + arquivo)), QDir(destino).filePath(arquivo), oQue))
            return false;
    }
    return true;
}

bool TForm_AtualizaVersao::Baixar(const QUrl &url, const QString &arquivo, const QString &oQue)
{
    // Written beside the target and renamed when whole: a broken transfer leaves nothing behind.
    QSaveFile destino(arquivo);
    if (!destino.open(QIODevice::WriteOnly)) {
        ShowError(QStringLiteral("Não foi possível criar %1: %2").arg(arquivo, destino.errorString()));
        return false;
    }

    THttpRequest request;
    request.Url = url;
    request.Headers = {
        {QByteArrayLiteral("Accept"),
         QByteArrayLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8")},
        {QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)")},
    };
    request.TimeoutMs = FSettings.DownloadTimeoutMs;
    request.TimeoutOnSilence = true;
    request.FollowRedirects = true;
    request.HoldUserInput = true;
    request.Manager = FHttp;
    request.OnStarted = [this](QNetworkReply *reply) { FReply = reply; };
    QString erroGravacao;
    request.OnData = [&destino, &erroGravacao](const QByteArray &bytes) {
        if (destino.write(bytes) == bytes.size())
            return true;
        erroGravacao = destino.errorString();
        return false;
    };
    bool iniciada = false;
    request.OnProgress = [this, &iniciada](qint64 recebidos, qint64 total) {
        if (!iniciada) {
            iniciada = true;
            TransferenciaIniciada(total > 0 ? total : 0);
        }
        TransferenciaProgresso(recebidos);
    };
    const THttpReply reply = httpExchange(request);
    TransferenciaFinalizada();

    QString erro;
    if (reply.TimedOut)
        erro = QStringLiteral("Tempo de espera esgotado (%1 ms) sem dados de %2")
                   .arg(FSettings.DownloadTimeoutMs)
                   .arg(url.toDisplayString());
    else if (!erroGravacao.isEmpty())
        erro = QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, erroGravacao);
    else if (reply.NetworkError != QNetworkReply::NoError)
        erro = TextoErroRede(reply.NetworkError, reply.NetworkErrorString);
    else if (!destino.commit())
        erro = QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, destino.errorString());
    if (!erro.isEmpty()) {
        destino.cancelWriting();
        ShowError(oQue + erro);
        return false;
    }
    return true;
}

void TForm_AtualizaVersao::TransferenciaIniciada(qint64 total)
{
    FTotal = total;
    FEscala = 1;
    while (FTotal / FEscala > std::numeric_limits<int>::max())
        FEscala *= 1024;
    pbProgresso->setMaximum(static_cast<int>(FTotal / FEscala));
}

void TForm_AtualizaVersao::TransferenciaProgresso(qint64 recebidos)
{
    QString texto = QStringLiteral("Download em ... ");
    if (FTotal > 0) {
        pbProgresso->setValue(static_cast<int>(std::min(recebidos, FTotal) / FEscala));
        texto += FormatFloat(QStringLiteral("0%"),
                             static_cast<double>(recebidos) * 100.0 / static_cast<double>(FTotal)) +
                 u' ';
    }
    // Without an announced size the bar just shows activity and the text gives the amount only.
    texto += u'(' + FormatFloat(QStringLiteral("0.000 KBs"), static_cast<double>(recebidos) / 1024.0) + u')';
    lblStatus->setText(texto);
}

void TForm_AtualizaVersao::TransferenciaFinalizada()
{
    pbProgresso->setValue(0);
    lblStatus->setText(QStringLiteral("Download Finalizado..."));
}
