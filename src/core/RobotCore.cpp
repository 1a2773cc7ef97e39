#include "core/RobotCore.h"

#include "core/CoreLogging.h"
#include "core/EnvioEnfileirado.h"
#include "bot/BotManager.h"
#include "bot/ConversasGravadas.h"
#include "bot/Dialogo.h"
#include "bot/SerialQueue.h"
#include "bot/TelefonesContato.h"
#include "data/BotDAO.h"
#include "data/EsperaErp.h"
#include "data/SondaErp.h"
#include "services/FormatSettings.h"
#include "services/MessageBoxHook.h"
#include "services/PakumoError.h"
#include "whatsapp/ChatList.h"
#include "whatsapp/MessageRecords.h"

#include <QDateTime>

#include <exception>

using namespace Qt::StringLiterals;

TRobotCore::TRobotCore(IZaptoSender &driver, QObject *contexto, const TRobotCoreOptions &opcoes, QObject *parent)
    : QObject(parent)
    , FOpcoes(opcoes)
    , FContexto(std::make_unique<QObject>())
    , FEnvio(std::make_unique<TEnvioEnfileirado>(driver, contexto))
{
    FLinha.setObjectName(u"robo"_s);
    FContexto->moveToThread(&FLinha);
    FLinha.start();
}

TRobotCore::~TRobotCore()
{
    if (FLinha.isRunning()) {
        NaLinha([this] { Encerrar(); });
        FLinha.quit();
        FLinha.wait();
    }
}

void TRobotCore::Encerrar()
{
    FEspera.reset();
    FGestor.reset();
    FDialogo.reset();
    FGravadas.reset();
    FTelefones.reset();
    FFila.reset();
    FDao.reset();
    FSonda.reset();
}

void TRobotCore::Executar(std::function<void()> f)
{
    QMetaObject::invokeMethod(FContexto.get(), std::move(f), Qt::QueuedConnection);
}

void TRobotCore::NaPrincipal(std::function<void()> f)
{
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

void TRobotCore::Pulsar(std::function<void()> pulso)
{
    Executar(std::move(pulso));
}

void TRobotCore::NaLinha(const std::function<void()> &f)
{
    if (QThread::currentThread() == &FLinha) {
        f();
        return;
    }
    QMetaObject::invokeMethod(FContexto.get(), f, Qt::BlockingQueuedConnection);
}

void TRobotCore::Iniciar()
{
    Executar([this] {
        // The connection is opened here, so it belongs to this thread; the update check ran before,
        // with its window, on the main one.
        FDao = std::make_unique<TBotDAO>(TBotDAOOptions{FOpcoes.PastaPrograma, {}});
        FFila = std::make_unique<TSerialQueue>();
        FFila->OnIdle = [this] { Publicar(); };
        const TFalhaInicio falha = FDao->FalhaInicio();
        if (falha.Tipo == TFalhaErp::Inalcancavel)
            EsperarErp();
        else if (falha.Tipo == TFalhaErp::Configuracao)
            NaPrincipal([this, texto = falha.Texto] { Q_EMIT FalhaConfiguracao(texto); });
        NaPrincipal([this] { Q_EMIT Pronto(); });
    });
}

void TRobotCore::EsperarErp()
{
    // After a power cut the ERP's server often comes up after the robot: wait for it rather than
    // stay up doing nothing.
    FEspera = std::make_unique<TEsperaErp>(*FDao);
    QObject::connect(FEspera.get(), &TEsperaErp::AindaInacessivel, FEspera.get(),
                     [this](const QString &motivo, int proximaMs) {
                         LogServico(u"%1; nova tentativa em %2 s"_s.arg(motivo).arg((proximaMs + 999) / 1000));
                         NaPrincipal([this, motivo, proximaMs] { Q_EMIT ErpEsperando(motivo, proximaMs); });
                     });
    QObject::connect(FEspera.get(), &TEsperaErp::Disponivel, FEspera.get(), [this] {
        FEspera.release()->deleteLater();
        LogServico(u"ERP conectado"_s);
        NaPrincipal([this] { Q_EMIT ErpDisponivel(); });
        if (FServicoPedido)
            IniciarServicoNaLinha();
    });
    QObject::connect(FEspera.get(), &TEsperaErp::ConfiguracaoErrada, FEspera.get(), [this](const QString &motivo) {
        FEspera.release()->deleteLater();
        LogServico(motivo);
        NaPrincipal([this, motivo] { Q_EMIT FalhaConfiguracao(motivo); });
    });
    const QString motivo = FDao->FalhaInicio().Texto;
    FEspera->Iniciar();
    const int primeira = FEspera->Pausas().value(0);
    LogServico(u"%1; nova tentativa em %2 s"_s.arg(motivo).arg((primeira + 999) / 1000));
    NaPrincipal([this, motivo, primeira] { Q_EMIT ErpEsperando(motivo, primeira); });
}

void TRobotCore::TentarErpAgora()
{
    Executar([this] {
        if (FEspera)
            FEspera->TentarAgora();
    });
}

void TRobotCore::IniciarServico()
{
    Executar([this] { IniciarServicoNaLinha(); });
}

void TRobotCore::IniciarServicoNaLinha()
{
    MostrarErros(lcCore(), "Iniciar serviço:", [this] {
        if (!FDao)
            return;
        if (FEspera) {
            // Started by itself once the ERP answers.
            if (!FServicoPedido)
                LogServico(u"O serviço começa assim que o ERP responder"_s);
            FServicoPedido = true;
            return;
        }
        FServicoPedido = false;
        if (const TFalhaInicio &falha = FDao->FalhaInicio()) {
            // The cause itself, never a line about something the failure hid.
            ShowMessage(falha.Texto);
            return;
        }
        const QString chave = FDao->qparametros.FieldByName(u"google_chave"_s).AsString();
        if (chave.isEmpty()) {
            const QString texto = u"Chave credencial do Google não configurada no sistema."_s;
            ShowMessage(texto);
            NaPrincipal([this, texto] { Q_EMIT FalhaConfiguracao(texto); });
            return;
        }
        // One service at a time: a second manager would greet customers in the middle of a
        // request anew and expire them twice. A start while one runs only logs in again.
        if (!FGestor)
            CriarServico();
        Publicar();
        NaPrincipal([this] { Q_EMIT ServicoPronto(); });
    });
}

void TRobotCore::CriarServico()
{
    FDialogo = std::make_unique<TDialogo>(*FDao, *FEnvio);
    FDialogo->OnLog = [this](const QString &linha) { AdicionarLog(linha); };
    FDialogo->AvisarPosicaoFila = FOpcoes.AvisoFila;
    if (FOpcoes.Relogio.isValid()) {
        // Today's date at the fixed time of day (--clock).
        FDialogo->Agora = [hora = FOpcoes.Relogio] { return QDateTime(QDate::currentDate(), hora); };
    }
    FDialogo->OnMostrarEndereco = [this](const QByteArray &imagem) {
        NaPrincipal([this, imagem] { Q_EMIT MostrarEndereco(imagem); });
    };

    FGestor = std::make_unique<TBotManager>(nullptr, FFila.get());
    FGestor->OnInteracao = [this](TBotConversa *conversa) {
        if (FDialogo)
            FDialogo->GestorInteracao(conversa);
    };
    FGestor->Simultaneos = FOpcoes.Simultaneos;
    FGestor->SenhaADM = u"QUV584"_s;
    FGestor->TempoInatividade = FOpcoes.TempoInatividade;
    FGestor->PausaHumano = FOpcoes.PausaHumano;
    FGestor->OnAtendimentoHumano = [this](const QString &id, const QString &nome) {
        LogAtendimentoHumano(id, nome);
    };
    FTelefones = std::make_unique<TTelefonesContato>(FDao.get());
    FGestor->Telefones = FTelefones.get();
    // Conversations in progress when the program last stopped carry on where they were.
    FGravadas = std::make_unique<TConversasGravadas>(*FDao);
    FGestor->Gravacao = FGravadas.get();
    if (const qsizetype retomadas = FGestor->Restaurar())
        LogServico(u"Conversas retomadas: %1"_s.arg(retomadas));
    LigarSonda();
    AgruparRodadas();
}

void TRobotCore::AgruparRodadas()
{
    // A round's conversation changes go to the ERP in one transaction, and its replies leave after
    // it: one commit per round instead of one per change, and still no question the ERP does not know.
    FGravadas->SetAgrupar(true);
    FEnvio->Reter = [this] { return FFila && FFila->IsRunning(); };
    FFila->OnFimDeRodada = [this] {
        if (FGravadas)
            FGravadas->FecharRodada();
        FEnvio->Liberar();
    };
}

void TRobotCore::LigarSonda()
{
    FSonda = std::make_unique<TSondaErp>(FDao->con.Settings());
    FDao->con.SetSonda(FSonda.get());
    connect(FSonda.get(), &TSondaErp::Voltou, FContexto.get(), [this] { ErpVoltou(); });
}

void TRobotCore::ErpVoltou()
{
    if (!FFila)
        return;
    // Behind the work already queued, like any other piece of the robot's work.
    FFila->Enqueue([this] {
        if (!FGestor || !FDialogo)
            return;
        std::vector<TBotConversa *> conversas;
        for (const auto &conversa : FGestor->Conversas())
            conversas.push_back(conversa.get());
        FDialogo->ErpVoltou(conversas);
        // What could not be written meanwhile.
        FGestor->GuardarTodas();
    });
}

void TRobotCore::TomarChatList(TChatListPtr chats)
{
    Executar([this, chats = std::move(chats)] {
        if (!FGestor || !FFila)
            return;
        FFila->Enqueue([this, chats] {
            if (FGestor)
                FGestor->AdministrarChatList(*FEnvio, chats);
        });
    });
}

void TRobotCore::TomarMensagemHumana(TMessagePtr mensagem)
{
    Executar([this, mensagem = std::move(mensagem)] {
        if (!FGestor || !FFila)
            return;
        FFila->Enqueue([this, mensagem] {
            if (FGestor)
                FGestor->AtendimentoHumano(*mensagem);
        });
    });
}

void TRobotCore::RegistrarImagem(void (TBotDAO::*registrar)(const QByteArray &), const QByteArray &imagem,
                                 std::function<void(const QString &erro)> feito)
{
    Executar([this, registrar, imagem, feito = std::move(feito)] {
        QString erro;
        try {
            if (!FDao)
                throw EPakumoError(u"Módulo de dados indisponível"_s);
            (FDao.get()->*registrar)(imagem);
        } catch (const EPakumoError &e) {
            erro = e.text();
        } catch (const std::exception &e) {
            erro = QString::fromUtf8(e.what());
        }
        NaPrincipal([feito, erro] {
            if (feito)
                feito(erro);
        });
    });
}

void TRobotCore::DefinirImpressora(const QString &impressora, const QString &tipo)
{
    Executar([this, impressora, tipo] {
        if (!FDao)
            return;
        FDao->impressora4 = impressora;
        FDao->tipoimpressora4 = tipo;
    });
}

void TRobotCore::Publicar()
{
    qsizetype conversas = 0;
    qsizetype espera = 0;
    if (FGestor) {
        for (const auto &conversa : FGestor->Conversas()) {
            ++conversas;
            espera += conversa->Situacao() == saEmEspera ? 1 : 0;
        }
    }
    FConversas = conversas;
    FEmEspera = espera;
    FOcioso = !FGestor || FGestor->Ocioso();
}

void TRobotCore::DriverConectado()
{
    Q_EMIT Status(u"ONLINE"_s);
    FOnline = true;
    FAnunciarConta = true;
}

void TRobotCore::DriverNumero(const QString &numero)
{
    // The number arrives once the page has started up after the login: one line per login.
    if (!FAnunciarConta)
        return;
    FAnunciarConta = false;
    LogServico(u"WhatsApp conectado: "_s + numero);
}

void TRobotCore::DriverStatus(TStatusType status)
{
    // A page reload keeps the login (Zapto_Initializing until the script is back).
    if (!FOnline || status == Server_Connected || status == Zapto_Initialized || status == Zapto_Initializing)
        return;
    // The status keeps ONLINE after the first connection; the log says the login is gone.
    FOnline = false;
    FAnunciarConta = false;
    LogServico(u"WhatsApp desconectado (OFFLINE)"_s);
}

void TRobotCore::PaginaRecarregada(const QString &causa)
{
    LogServico(u"Página recarregada: "_s + causa);
}

void TRobotCore::LogAtendimentoHumano(const QString &id, const QString &nome)
{
    const QString numero = id.section(u'@', 0, 0);
    const qint32 ms = FOpcoes.PausaHumano;
    const QString pausa = ms % 60000 == 0 ? QString::number(ms / 60000) + u" min"_s
                                          : QString::number((ms + 999) / 1000) + u" s"_s;
    LogServico(u"atendimento humano: "_s + (nome.isEmpty() ? numero : nome + u" ("_s + numero + u')') +
               u", robô em silêncio por "_s + pausa);
}

void TRobotCore::LogServico(const QString &texto)
{
    AdicionarLog(FormatDateTime(u"DD/MM/YYYY HH:NN:SS"_s, QDateTime::currentDateTime()) + u" - "_s + texto);
}

void TRobotCore::AdicionarLog(const QString &linha)
{
    // The dialogue ends the contact's line with a carriage return before the situation's name;
    // the log shows that as a line break.
    QString texto = linha;
    texto.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    {
        std::lock_guard trava(FLogTrava);
        FLogPendente << texto;
    }
    // Lines wait in call order until the main thread gives them out, so a line of the robot's
    // thread never lands after a later line of the main one.
    if (QThread::currentThread() == thread())
        DescarregarLog();
    else
        NaPrincipal([this] { DescarregarLog(); });
}

void TRobotCore::DescarregarLog()
{
    QStringList linhas;
    {
        std::lock_guard trava(FLogTrava);
        linhas.swap(FLogPendente);
    }
    for (const QString &linha : std::as_const(linhas))
        Q_EMIT LinhaLog(linha);
}
