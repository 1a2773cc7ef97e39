#include "Programa.h"

#include "AppLogging.h"
#include "FrmPrincipal.h"
#include "SemTela.h"
#include "bot/BotManager.h"
#include "data/BotDAO.h"
#include "desktop/AtualizaVersao.h"
#include "desktop/MessageBoxDialog.h"
#include "services/IniFile.h"
#include "services/MessageBoxHook.h"
#include "services/PakumoError.h"
#include "services/TraducoesQt.h"
#include "browser/CEFConfig.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

TBotDAOOptions OpcoesDataModule(const TOpcoesPrograma &opcoes)
{
    TBotDAOOptions dao;
    dao.ProgramDir = opcoes.PastaPrograma;
    dao.AtualizaVersao = [servico = opcoes.SemTela](TBotDAO &modulo, const QString &cnpj) {
        TAtualizaVersaoEntrada entrada;
        entrada.CNPJ = cnpj;
        entrada.Servico = servico;
        entrada.Settings.ChavePublica =
            TIniFile(modulo.IniFileName())
                .ReadString(QStringLiteral("ATUALIZADOR"), QStringLiteral("CHAVE PUBLICA"));
        // The new version runs in this one's place: leave once start-up is over, without the
        // close question of the main window.
        entrada.OnEncerrar = [] {
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        };
        modulo._versao = entrada.VersaoAtual;
        modulo._novaversao = atualizaVersao(entrada).NovaVersao;
    };
    return dao;
}

bool PlataformaSemTela(const QStringList &args)
{
    QString plataforma = qEnvironmentVariable("QT_QPA_PLATFORM");
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == u"-platform"_s || args.at(i) == u"--platform"_s)
            plataforma = args.at(i + 1);
    }
    return plataforma.startsWith(u"offscreen"_s) || plataforma.startsWith(u"minimal"_s);
}

// Settings the browser engine reads from the environment when it starts.
void PrepararMotor(bool semTela)
{
    // Chromium's sandbox refuses to run as root.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (semTela) {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--disable-gpu"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --disable-gpu").trimmed());
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

TModalResult CaixaNoLog(const TMessageBoxRequest &caixa)
{
    qCWarning(lcApp).noquote() << "mensagem:" << caixa.Text;
    return caixa.Buttons == TMsgDlgButtons::mbYesNo ? TModalResult::mrYes : TModalResult::mrOk;
}

// kill -USR1 <pid> writes one line with the live conversations to standard error: operators see what
// a headless robot holds, the soak bench checks that ended conversations go.
int gPedidoEstado[2] = {-1, -1};

void PedirEstado(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gPedidoEstado[1], &byte, 1);
}

std::unique_ptr<QSocketNotifier> EstadoNoSinal(const TfrmPrincipal &janela)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gPedidoEstado) != 0)
        return nullptr;
    auto aviso = std::make_unique<QSocketNotifier>(gPedidoEstado[0], QSocketNotifier::Read);
    QObject::connect(aviso.get(), &QSocketNotifier::activated, aviso.get(), [&janela] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(gPedidoEstado[0], &byte, 1);
        qsizetype conversas = 0;
        qsizetype espera = 0;
        for (const auto &gestor : janela.Gestores()) {
            conversas += static_cast<qsizetype>(gestor->Conversas().size());
            for (const auto &conversa : gestor->Conversas())
                espera += conversa->Situacao() == saEmEspera ? 1 : 0;
        }
        std::fprintf(stderr, "pakumo: conversas %lld, em espera %lld\n", static_cast<long long>(conversas),
                     static_cast<long long>(espera));
        std::fflush(stderr);
    });
    std::signal(SIGUSR1, PedirEstado);
    return aviso;
}

void Escrever(FILE *saida, const QString &texto)
{
    std::fputs(texto.toLocal8Bit().constData(), saida);
    std::fflush(saida);
}

} // namespace

TPrograma::TPrograma(const TOpcoesPrograma &opcoes)
    : FJanela(std::make_unique<TfrmPrincipal>(opcoes))
    , FDao(std::make_unique<TBotDAO>(OpcoesDataModule(opcoes)))
{
    FJanela->SetDataModule(FDao.get());
}

TPrograma::~TPrograma()
{
    FJanela.reset();
}

int ExecutarPrograma(int argc, char *argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const TOpcoesPrograma opcoes = LerOpcoesPrograma(args);
    if (opcoes.Ajuda) {
        Escrever(stdout, AjudaOpcoesPrograma());
        return 0;
    }
    if (!opcoes.Erros.isEmpty()) {
        Escrever(stderr, opcoes.Erros.join(u'\n') + u"\n\n"_s + AjudaOpcoesPrograma());
        return 2;
    }

    // Before anything reads the platform: the application object and the engine's flags.
    if (opcoes.SemTela)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool semTela = PlataformaSemTela(args);
    PrepararMotor(semTela);

    // The browser engine's process check comes before anything else.
    const QString arquivoPrograma =
        opcoes.ArquivoPrograma(QFileInfo(u"/proc/self/exe"_s).canonicalFilePath());
    std::unique_ptr<TCEFConfig> motor;
    try {
        motor = std::make_unique<TCEFConfig>(arquivoPrograma);
        if (!opcoes.JSUrl.isEmpty())
            motor->SetJSUrl(opcoes.JSUrl);
        if (!motor->StartMainProcess())
            return 0;
    } catch (const std::exception &e) {
        Escrever(stderr, QString::fromUtf8(e.what()) + u'\n');
        return 1;
    }

    int resultado = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(u"Pakumo"_s);
        QApplication::setApplicationVersion(QStringLiteral(PAKUMO_VERSION_TEXT));
        CarregarTraducoesQt();
        InstallMessageBoxDialogs();

        const bool invisivel = semTela || QGuiApplication::platformName() == u"offscreen"_s;
        const bool sair = opcoes.SairAposIniciar || (invisivel && !opcoes.IniciarServico);
        // A run that leaves by itself has nobody to answer a message box.
        std::unique_ptr<TMessageBoxRecorder> caixas;
        if (sair)
            caixas = std::make_unique<TMessageBoxRecorder>();
        // Nor has a service running without a display: its boxes go to the log as they come.
        const bool caixasNoLog = !sair && invisivel;
        if (caixasNoLog)
            SetMessageBoxHandler(CaixaNoLog);

        {
            TPrograma programa(opcoes);
            const auto estado = EstadoNoSinal(programa.Janela());
            std::unique_ptr<TSemTela> servico;
            if (opcoes.SemTela)
                servico = std::make_unique<TSemTela>(
                    programa.Janela(), QFileInfo(arquivoPrograma).dir().filePath(u"qrcode-login.png"_s));
            else
                programa.Janela().show();
            // exit() rather than quit(): quit() would ask the window to close, which asks the operator.
            if (sair)
                QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
            else if (opcoes.IniciarServico)
                QTimer::singleShot(0, &programa.Janela(),
                                   [&programa] { programa.Janela().SpeedButton1Click(); });
            resultado = app.exec();
        }
        if (caixasNoLog)
            SetMessageBoxHandler({});
        if (caixas) {
            for (const QString &texto : caixas->Texts())
                qCWarning(lcApp).noquote() << "mensagem:" << texto;
        }
        // The engine's profile goes while the application still exists.
        motor.reset();
    }
    return resultado;
}
