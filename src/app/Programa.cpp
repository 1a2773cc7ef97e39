#include "Programa.h"

#include "AppLogging.h"
#include "FrmPrincipal.h"
#include "NotificaSistema.h"
#include "SemTela.h"
#include "VerificacaoInstalacao.h"
#include "browser/FrmConsole.h" // Zapto.h returns the console through a QPointer
#include "browser/Zapto.h"
#include "browser/ZaptoConfig.h"
#include "browser/ZaptoJS.h"
#include "core/RobotCore.h"
#include "desktop/AtualizaVersao.h"
#include "desktop/MessageBoxDialog.h"
#include "services/IniFile.h"
#include "services/MessageBoxHook.h"
#include "services/PakumoError.h"
#include "services/TraducoesQt.h"
#include "services/funcoes.h"
#include "whatsapp/ZaptoAdjusteNumber.h"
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

// sysexits' EX_CONFIG: the unit's RestartPreventExitStatus.
constexpr int kSaidaConfiguracao = 78;

TRobotCoreOptions OpcoesNucleo(const TOpcoesPrograma &opcoes)
{
    TRobotCoreOptions nucleo;
    nucleo.PastaPrograma = opcoes.PastaPrograma;
    nucleo.Simultaneos = opcoes.Simultaneos;
    nucleo.TempoInatividade = opcoes.TempoInatividade;
    nucleo.PausaHumano = opcoes.PausaHumano;
    nucleo.AvisoFila = opcoes.AvisoFila;
    nucleo.Relogio = opcoes.Relogio;
    return nucleo;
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

// Without a display the login code goes to OnGetQrCode alone (printed for a terminal); the desktop
// shows the page itself.
TFormQrCodeType TipoQrCode(const TOpcoesPrograma &opcoes)
{
    return opcoes.SemTela ? Ft_None : Ft_Http;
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

std::unique_ptr<QSocketNotifier> EstadoNoSinal(const TRobotCore &nucleo)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gPedidoEstado) != 0)
        return nullptr;
    auto aviso = std::make_unique<QSocketNotifier>(gPedidoEstado[0], QSocketNotifier::Read);
    // The counts the core published when its work last ran out: the line never waits for the robot.
    QObject::connect(aviso.get(), &QSocketNotifier::activated, aviso.get(), [&nucleo] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(gPedidoEstado[0], &byte, 1);
        std::fprintf(stderr, "pakumo: conversas %lld, em espera %lld\n", static_cast<long long>(nucleo.Conversas()),
                     static_cast<long long>(nucleo.EmEspera()));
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
    : FOpcoes(opcoes)
    , FVersao(VersaoExe())
{
    CriarZapto();
    VerificarAtualizacao();
    FNucleo = std::make_unique<TRobotCore>(*FZapto, FZapto.get(), OpcoesNucleo(opcoes));
    QObject::connect(FNucleo.get(), &TRobotCore::Pronto, FNucleo.get(), [this] { FPronto = true; });
    QObject::connect(FNucleo.get(), &TRobotCore::ServicoPronto, FNucleo.get(), [this] { ServicoPronto(); });
    QObject::connect(FNucleo.get(), &TRobotCore::FalhaConfiguracao, FNucleo.get(),
                     [this](const QString &motivo) { FalharConfiguracao(motivo); });
    LigarZapto();
    if (!opcoes.SemTela)
        FJanela = std::make_unique<TfrmPrincipal>(*this);
    FNucleo->Iniciar();
}

TPrograma::~TPrograma()
{
    FJanela.reset();
    // The driver's events no longer reach the core, which goes before it.
    FZapto->OnGetUnReadMessages = nullptr;
    FZapto->OnConnected = nullptr;
    FZapto->OnGetStatus = nullptr;
    FZapto->OnGetMyNumber = nullptr;
    FZapto->OnPageReload = nullptr;
    FZapto->OnHumanMessage = nullptr;
    FZapto->MayReloadNow = nullptr;
    FNucleo.reset();
    FZapto.reset();
}

QString TPrograma::ArquivoIni() const
{
    const QString pasta =
        FOpcoes.PastaPrograma.isEmpty() ? QCoreApplication::applicationDirPath() : FOpcoes.PastaPrograma;
    return pasta + u"/ERP.INI"_s;
}

void TPrograma::CriarZapto()
{
    FZapto = std::make_unique<TZapto>();
    FZapto->ZaptoJS()->SetAutoUpdateTimeOut(10);
    FZapto->Config()->SetAutoDelay(0);
    FZapto->AjustNumber()->SetLengthPhone(8);
    FZapto->AjustNumber()->SetDDIDefault(55);
    FZapto->SetFormQrCodeType(TipoQrCode(FOpcoes));
    if (!FOpcoes.WhatsAppUrl.isEmpty())
        FZapto->SetWhatsAppUrl(FOpcoes.WhatsAppUrl);
    FZapto->Loaded();
}

void TPrograma::LigarZapto()
{
    // What the page said goes to the core as it is (shared, read-only); the driver's state becomes
    // the operator's lines and status. Nothing here waits for the robot.
    TRobotCore *nucleo = FNucleo.get();
    FZapto->OnGetUnReadMessages = [nucleo](const TChatListPtr &Chats) { nucleo->TomarChatList(Chats); };
    FZapto->OnHumanMessage = [nucleo](const TMessagePtr &mensagem) { nucleo->TomarMensagemHumana(mensagem); };
    FZapto->OnConnected = [nucleo](QObject *) { nucleo->DriverConectado(); };
    FZapto->OnGetMyNumber = [this](QObject *) { FNucleo->DriverNumero(FZapto->MyNumber()); };
    FZapto->OnGetStatus = [this](QObject *) { FNucleo->DriverStatus(FZapto->Status()); };
    // The page heals itself; the operator reads why, and a reload for memory waits for a moment
    // when no conversation is between two steps (as the core last published it).
    FZapto->OnPageReload = [nucleo](QObject *, const QString &causa) { nucleo->PaginaRecarregada(causa); };
    FZapto->MayReloadNow = [nucleo] { return nucleo->Ocioso(); };
}

void TPrograma::VerificarAtualizacao()
{
    // Before the ERP connection, as the data module's start-up always did; it needs nothing of the
    // ERP, only the CNPJ kept in ERP.INI.
    const TIniFile ini(ArquivoIni());
    const QString cnpj = ini.ReadString(u"ATUALIZADOR"_s, u"CNPJ"_s);
    if (cnpj.isEmpty())
        return;
    try {
        TAtualizaVersaoEntrada entrada;
        entrada.CNPJ = cnpj;
        // The service is updated by the package manager, never by itself.
        entrada.Servico = FOpcoes.SemTela;
        entrada.Settings.ChavePublica = ini.ReadString(u"ATUALIZADOR"_s, u"CHAVE PUBLICA"_s);
        // The new version runs in this one's place: leave once start-up is over, without the
        // close question of the main window.
        entrada.OnEncerrar = [] {
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        };
        FVersao = entrada.VersaoAtual;
        atualizaVersao(entrada);
    } catch (const std::exception &e) {
        // The update check's own failure: the robot starts all the same, and the ERP is not blamed.
        qCWarning(lcApp).noquote() << "update check failed:" << e.what();
    }
}

void TPrograma::IniciarServico()
{
    FNucleo->IniciarServico();
}

void TPrograma::FalharConfiguracao(const QString &motivo)
{
    FFalhaConfiguracao = motivo;
    qCWarning(lcApp).noquote() << "configuração:" << motivo;
    if (OnFalhaConfiguracao)
        OnFalhaConfiguracao(motivo);
}

bool TPrograma::ScriptPronto()
{
    TZaptoJS *script = FZapto->ZaptoJS();
    // Read again: the administrator may have put the file in place since the program started.
    if (!script->Ready())
        script->UpdateNow();
    if (script->Ready())
        return true;
    const TCEFConfig *motor = GlobalCEFApp();
    const QString arquivo = motor ? motor->PathJs() : u"js.abr"_s;
    const QString texto =
        u"Script de automação %1 ausente ou recusado: ponha na pasta do programa o js.abr publicado pela "
        "empresa (ao menos 1400 linhas, com js.abr.sig quando ConfTZapto.ini tem Chave Publica JS), ou "
        "configure um endereço assinado (Caminho JS). O log do driver diz o motivo."_s.arg(arquivo);
    ShowMessage(texto);
    FalharConfiguracao(texto);
    return false;
}

void TPrograma::ServicoPronto()
{
    MostrarErros(lcApp(), "Iniciar serviço:", [this] {
        if (!ScriptPronto())
            return;
        if (!FZapto->Auth(false)) {
            FZapto->SetFormQrCodeType(TipoQrCode(FOpcoes));
            FZapto->FormQrCodeStart(true);
        }
        if (!FZapto->FormQrCodeShowing())
            FZapto->SetFormQrCodeShowing(true);
        FNucleo->LogServico(u"Serviço iniciado"_s);
    });
}

bool TPrograma::Encerrar()
{
    // The driver's shutdown asks the operator first; a No keeps the program running.
    try {
        FZapto->ShutDown(true);
        FNucleo->LogServico(u"Navegador encerrado; programa finalizando"_s);
        return true;
    } catch (const EPakumoAbort &) {
        return false;
    } catch (const std::exception &e) {
        qCWarning(lcApp).noquote() << "encerramento:" << e.what();
        return true;
    }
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

    if (opcoes.Verificar) {
        // Before the engine's configuration, which writes its settings file: the check writes nothing.
        QCoreApplication app(argc, argv);
        return VerificarInstalacao(opcoes.PastaPrograma.isEmpty() ? QCoreApplication::applicationDirPath()
                                                                  : opcoes.PastaPrograma);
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
            const TNotificaSistema sistema(programa);
            const auto estado = EstadoNoSinal(programa.Nucleo());
            std::unique_ptr<TSemTela> servico;
            if (opcoes.SemTela)
                servico = std::make_unique<TSemTela>(
                    programa, QFileInfo(arquivoPrograma).dir().filePath(u"qrcode-login.png"_s));
            else
                programa.Janela()->show();
            // Without a display nobody can fix a wrong set-up while the program waits: it leaves with
            // EX_CONFIG (78), which the unit does not restart, so the service shows the failure.
            int codigo = 0;
            if (invisivel) {
                programa.OnFalhaConfiguracao = [&codigo](const QString &motivo) {
                    if (codigo != 0)
                        return;
                    Escrever(stderr, u"pakumo: configuração incompleta: "_s + motivo + u'\n');
                    codigo = kSaidaConfiguracao;
                    QCoreApplication::exit(codigo);
                };
            }
            // exit() rather than quit(): quit() would ask the window to close, which asks the operator.
            // A run that leaves by itself leaves once the core's start-up is over.
            if (sair)
                QObject::connect(&programa.Nucleo(), &TRobotCore::Pronto, &app,
                                 [&codigo] { QCoreApplication::exit(codigo); });
            else if (opcoes.IniciarServico)
                programa.IniciarServico();
            resultado = app.exec();
            programa.OnFalhaConfiguracao = nullptr;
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
