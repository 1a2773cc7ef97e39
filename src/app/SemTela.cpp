#include "SemTela.h"

#include "AppLogging.h"
#include "Programa.h"
#include "core/RobotCore.h"
#include "browser/FrmConsole.h" // Zapto.h returns the console through a QPointer
#include "whatsapp/QrCodeRecords.h"
#include "browser/Zapto.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The signal handler only writes the signal's number here; the program reads it in its event loop.
int gSinais[2] = {-1, -1};

void AoSinal(int sinal)
{
    const char byte = static_cast<char>(sinal);
    [[maybe_unused]] const ssize_t n = ::write(gSinais[1], &byte, 1);
}

void Saida(const QString &texto)
{
    std::fputs(texto.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void Tratar(int sinal, void (*tratador)(int))
{
    struct sigaction acao = {};
    acao.sa_handler = tratador;
    ::sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    ::sigaction(sinal, &acao, nullptr);
}

} // namespace

TSemTela::TSemTela(TPrograma &programa, const QString &arquivoQrCode)
    : FPrograma(programa)
    , FQrCode(arquivoQrCode)
{
    // Every line, also those written before a signal, reaches the journal in order.
    connect(&FPrograma.Nucleo(), &TRobotCore::LinhaLog, this, [](const QString &linha) { Saida(linha + u'\n'); });
    FPrograma.Zapto().OnGetQrCode = [this](QObject *, const TResultQRCodeClass &codigo) {
        CodigoDeLogin(codigo);
    };

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSinais) == 0) {
        FAviso = std::make_unique<QSocketNotifier>(gSinais[0], QSocketNotifier::Read);
        connect(FAviso.get(), &QSocketNotifier::activated, this, [this] { Sinal(); });
        Tratar(SIGTERM, AoSinal);
        Tratar(SIGINT, AoSinal);
    } else {
        qCWarning(lcApp) << "sem aviso de SIGTERM/SIGINT: o programa termina sem o encerramento";
    }
}

TSemTela::~TSemTela()
{
    if (FAviso) {
        Tratar(SIGTERM, SIG_DFL);
        Tratar(SIGINT, SIG_DFL);
        FAviso.reset();
        ::close(gSinais[0]);
        ::close(gSinais[1]);
        gSinais[0] = gSinais[1] = -1;
    }
    FPrograma.Zapto().OnGetQrCode = nullptr;
    FQrCode.Remover();
}

void TSemTela::Sinal()
{
    char sinal = 0;
    if (::read(gSinais[0], &sinal, 1) != 1)
        return;
    // The close runs once; a signal during it is noted and changes nothing.
    const QString nome = sinal == SIGINT ? u"SIGINT"_s : u"SIGTERM"_s;
    if (FEncerrando) {
        FPrograma.Nucleo().LogServico(nome + u" recebido: o encerramento já está em curso"_s);
        return;
    }
    FEncerrando = true;
    FPrograma.Nucleo().LogServico(nome + u" recebido: encerrando"_s);
    // The close of "Sair": the driver shuts the browser down before it returns. There is no window,
    // so nothing else ends the message loop.
    if (FPrograma.Encerrar())
        QCoreApplication::exit(0);
    else
        FEncerrando = false;
}

void TSemTela::CodigoDeLogin(const TResultQRCodeClass &codigo)
{
    if (codigo.AQrCodeImageStream().isEmpty()) {
        // Logged in or disconnected: the code on disk could no longer be used.
        FQrCode.Remover();
        return;
    }
    const QString blocos = FQrCode.Mostrar(codigo.AQrCodeImageStream());
    if (blocos.isEmpty()) {
        FPrograma.Nucleo().LogServico(u"QR code de login em "_s + FQrCode.ArquivoPng() +
                             u" (não foi possível lê-lo para o terminal)"_s);
        return;
    }
    FPrograma.Nucleo().LogServico(u"Leia o QR code de login com o WhatsApp do celular (também em "_s +
                         FQrCode.ArquivoPng() + u"):"_s);
    Saida(blocos);
}
