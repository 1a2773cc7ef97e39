/*
 * Runs the self-update's downloads and shows their progress in a fixed-size window. Download
 * builds the file list for a version, gets the signed manifest first through BaixarManifesto and
 * BaixarPequeno, then streams each file through Baixar, which checks its size and SHA-256 against
 * the manifest while writing it to a QSaveFile. Every request is built by Pedido, so all transfers
 * share the window's network manager, headers and silence deadline. Baixar keeps the live reply in
 * FReply so that closing or destroying the window can abort it, and it feeds the Transferencia
 * methods that move the bar and the status label.
 */
#include "desktop/Form_AtualizaVersao.h"

#include "services/AssinaturaDestacada.h"
#include "services/FormatSettings.h"
#include "services/HttpExchange.h"
#include "services/MessageBoxHook.h"
#include "services/TextoErroRede.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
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

// Repaints the window and lets pending events run while leaving keyboard and mouse input queued,
// so the operator cannot act on anything while the update is running.
void AtualizarTela()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A manifest and its signature are a few lines: anything longer is not one.
constexpr qint64 kLimiteManifesto = 64 * 1024;

// These are the same headers for every update request, manifests and packages alike.
THttpHeaders Cabecalhos()
{
    return {
        {QByteArrayLiteral("Accept"),
         QByteArrayLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8")},
        {QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)")},
    };
}

} // namespace

// The comparison ignores case, so "pakumo" and "PAKUMO" both map to this folder. Any other module
// gets an empty folder, and Download then returns false without fetching anything or showing a
// message.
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

    // The window is centred once, at construction, on the primary screen; nothing moves it later.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

TForm_AtualizaVersao::~TForm_AtualizaVersao()
{
    // FReply is a QPointer, so it is null once the reply object is gone and only a live transfer
    // is aborted.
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
    // The browser engine's package is fetched only when cef.pak is missing beside the executable,
    // and it always comes last in the list.
    if (!QFileInfo::exists(QDir(PastaExecutavel).filePath(QStringLiteral("cef.pak"))))
        lista.append({arquivos, QStringLiteral("chromium.zip")});

    QUrl base = FSettings.ServidorArquivosUrl;
    if (!base.path().endsWith(u'/'))
        base.setPath(base.path() + u'/');
    pbProgresso->setVisible(true);
    lblStatus->setVisible(true);
    AtualizarTela();
    // The signed manifest first: it says which version this is and what every file must be.
    const std::optional<TManifestoVersao> manifesto = BaixarManifesto(base, pastaVersao, versao);
    if (!manifesto)
        return false;
    // Files are fetched one at a time in list order, and the first failure returns at once. Files
    // fetched before that failure stay in destino.
    for (const auto &[pasta, arquivo] : lista) {
        pbProgresso->setVisible(true);
        lblStatus->setVisible(true);
        AtualizarTela();
        // A listed file with no manifest entry stops the update before that file is requested.
        const TManifestoVersao::TArquivo *esperado = manifesto->Arquivo(arquivo);
        if (!esperado) {
            ShowError(QStringLiteral("O arquivo %1 não consta do manifesto assinado da versão %2; nada foi "
                                     "instalado.")
                          .arg(arquivo, versao));
            return false;
        }
        if (!Baixar(base.resolved(QUrl(pasta + arquivo)), QDir(destino).filePath(arquivo), *esperado))
            return false;
    }
    return true;
}

std::optional<TManifestoVersao> TForm_AtualizaVersao::BaixarManifesto(const QUrl &base, const QString &pasta,
                                                                      const QString &versao)
{
    const QString nome = TManifestoVersao::NomeDoManifesto(versao);
    // The lambda shows the reason and returns std::nullopt, which converts to the function's empty
    // optional.
    const auto recusado = [&versao](const QString &motivo) {
        ShowError(QStringLiteral("O manifesto da versão %1 não foi aceito: %2; nada foi instalado.")
                      .arg(versao, motivo));
        return std::nullopt;
    };
    QByteArray texto;
    QByteArray assinatura;
    QString erro;
    // The signature is requested only when the manifest text arrived, so erro holds the first
    // failure.
    if (!BaixarPequeno(base.resolved(QUrl(pasta + nome)), texto, erro) ||
        !BaixarPequeno(base.resolved(QUrl(pasta + nome + QStringLiteral(".sig"))), assinatura, erro))
        return recusado(erro);
    const TAssinaturaDestacada chave(FSettings.ChavePublica);
    QString motivo;
    // The signature is checked over the raw bytes before parsing, so Ler only ever reads text the
    // key has vouched for.
    if (!chave.Confere(texto, assinatura, &motivo))
        return recusado(motivo);
    std::optional<TManifestoVersao> manifesto = TManifestoVersao::Ler(texto, &motivo);
    if (!manifesto)
        return recusado(motivo);
    // A signed manifest of another version or another module is no manifest of this update.
    if (manifesto->Versao() != versao)
        return recusado(QStringLiteral("ele é da versão %1").arg(manifesto->Versao()));
    if (manifesto->Modulo().compare(nomeExe, Qt::CaseInsensitive) != 0)
        return recusado(QStringLiteral("ele é do módulo %1").arg(manifesto->Modulo()));
    return manifesto;
}

THttpRequest TForm_AtualizaVersao::Pedido(const QUrl &url) const
{
    // Every download of an update: the window's headers and manager, a deadline that counts silence.
    THttpRequest request;
    request.Url = url;
    request.Headers = Cabecalhos();
    request.TimeoutMs = FSettings.DownloadTimeoutMs;
    request.TimeoutOnSilence = true;
    request.FollowRedirects = true;
    request.HoldUserInput = true;
    request.Manager = FHttp;
    return request;
}

bool TForm_AtualizaVersao::BaixarPequeno(const QUrl &url, QByteArray &corpo, QString &erro)
{
    THttpRequest request = Pedido(url);
    request.MaxBodyBytes = kLimiteManifesto;
    const THttpReply reply = httpExchange(request);
    if (reply.TimedOut)
        erro = QStringLiteral("tempo de espera esgotado (%1 ms) sem dados de %2")
                   .arg(FSettings.DownloadTimeoutMs)
                   .arg(url.toDisplayString());
    else if (!reply.ErrorText.isEmpty())
        erro = reply.ErrorText;
    else if (!reply.Succeeded() || reply.NetworkError != QNetworkReply::NoError)
        erro = TextoErroRede(reply.NetworkError, reply.NetworkErrorString);
    else
        corpo = reply.Body;
    // Success is judged by erro alone, so the caller must pass it in empty. BaixarManifesto reuses
    // one erro for both calls; the second call runs only after the first has left it empty.
    return erro.isEmpty();
}

bool TForm_AtualizaVersao::Baixar(const QUrl &url, const QString &arquivo,
                                  const TManifestoVersao::TArquivo &esperado)
{
    // No more than the manifest says, and never more than the cap whatever it says.
    if (esperado.Tamanho > FSettings.TamanhoMaximoBytes) {
        ShowError(QStringLiteral("%1 teria %2 bytes, acima do limite de %3; nada foi instalado.")
                      .arg(QFileInfo(arquivo).fileName())
                      .arg(esperado.Tamanho)
                      .arg(FSettings.TamanhoMaximoBytes));
        return false;
    }
    // Written beside the target and renamed when whole: a broken transfer leaves nothing behind.
    QSaveFile destino(arquivo);
    if (!destino.open(QIODevice::WriteOnly)) {
        ShowError(QStringLiteral("Não foi possível criar %1: %2").arg(arquivo, destino.errorString()));
        return false;
    }

    THttpRequest request = Pedido(url);
    // The reply is recorded so that closeEvent and the destructor can abort this transfer.
    request.OnStarted = [this](QNetworkReply *reply) { FReply = reply; };
    QString erroGravacao;
    qint64 recebidos = 0;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Bytes are counted before they are hashed or written, so a chunk that goes past the manifest
    // size is refused whole. With Tamanho 1000 and chunks of 600 and 500, the second chunk makes
    // 1100, and only 600 bytes reach the file.
    request.OnData = [&](const QByteArray &bytes) {
        recebidos += bytes.size();
        if (recebidos > esperado.Tamanho) {
            erroGravacao = QStringLiteral("%1 passou dos %2 bytes do manifesto")
                               .arg(url.toDisplayString())
                               .arg(esperado.Tamanho);
            return false;
        }
        hash.addData(bytes);
        if (destino.write(bytes) == bytes.size())
            return true;
        erroGravacao = QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, destino.errorString());
        return false;
    };
    bool iniciada = false;
    // The first progress report sets the bar's range, and an unknown or negative total becomes 0.
    // The lambda's recebidos is the transfer's own count, not the counter above.
    request.OnProgress = [this, &iniciada](qint64 recebidos, qint64 total) {
        if (!iniciada) {
            iniciada = true;
            TransferenciaIniciada(total > 0 ? total : 0);
        }
        TransferenciaProgresso(recebidos);
    };
    const THttpReply reply = httpExchange(request);
    // This runs whether or not the exchange succeeded, so the bar is reset for the next file or
    // the next message.
    TransferenciaFinalizada();

    QString erro;
    // The order of these checks sets which error is reported: a write or size error from OnData
    // comes first, then timeout, then network error, then the content check. commit, which renames
    // the file into place, is reached only when everything matched.
    if (!erroGravacao.isEmpty())
        erro = erroGravacao;
    else if (reply.TimedOut)
        erro = QStringLiteral("Tempo de espera esgotado (%1 ms) sem dados de %2")
                   .arg(FSettings.DownloadTimeoutMs)
                   .arg(url.toDisplayString());
    else if (reply.NetworkError != QNetworkReply::NoError)
        erro = TextoErroRede(reply.NetworkError, reply.NetworkErrorString);
    else if (recebidos != esperado.Tamanho || hash.result() != esperado.Sha256)
        erro = QStringLiteral(
                   "%1 não confere com o manifesto assinado (%2 bytes recebidos); nada foi instalado.")
                   .arg(url.toDisplayString())
                   .arg(recebidos);
    else if (!destino.commit())
        erro = QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, destino.errorString());
    if (!erro.isEmpty()) {
        // This discards the temporary file, so any file already at arquivo is left as it was.
        destino.cancelWriting();
        ShowError(erro);
        return false;
    }
    return true;
}

// FEscala becomes the smallest power of 1024 that brings the total within int. For 5,000,000,000
// bytes it is 1024, and the maximum is 4,882,812. A total of 0 gives a range of 0 to 0, which
// QProgressBar draws as a busy indicator.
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
        // The bar value is capped at FTotal, so a server sending more than it announced cannot
        // push the bar past its maximum.
        pbProgresso->setValue(static_cast<int>(std::min(recebidos, FTotal) / FEscala));
        // The percentage uses raw bytes, not scaled ones: 512 of 2048 bytes passes 25 here and 0.5
        // to the KB format.
        texto += FormatFloat(QStringLiteral("0%"),
                             static_cast<double>(recebidos) * 100.0 / static_cast<double>(FTotal)) +
                 u' ';
    }
    // Without an announced size the bar just shows activity and the text gives the amount only.
    texto += u'(' + FormatFloat(QStringLiteral("0.000 KBs"), static_cast<double>(recebidos) / 1024.0) + u')';
    lblStatus->setText(texto);
}

// The range is left as it is; the next TransferenciaIniciada sets a new one.
void TForm_AtualizaVersao::TransferenciaFinalizada()
{
    pbProgresso->setValue(0);
    lblStatus->setText(QStringLiteral("Download Finalizado..."));
}
