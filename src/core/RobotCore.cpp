#include "core/RobotCore.h"

#include "core/CoreLogging.h"
#include "core/EnvioEnfileirado.h"
#include "bot/BotManager.h"
#include "bot/ConversasGravadas.h"
#include "bot/Dialogo.h"
#include "bot/SerialQueue.h"
#include "data/BotDAO.h"
#include "services/FormatSettings.h"
#include "services/MessageBoxHook.h"
#include "services/PakumoError.h"
#include "whatsapp/ChatList.h"
#include "whatsapp/MessageRecords.h"

#include <QDateTime>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// An error escaping a start-up step ends that step; the operator sees its text, as with any other
// failed action of the window.
template <typename F> void Protegido(const char *onde, F &&acao)
{
    try {
        acao();
    } catch (const EPakumoAbort &) {
    } catch (const EPakumoError &e) {
        qCWarning(lcCore).noquote() << onde << e.text();
        ShowError(e.text());
    } catch (const std::exception &e) {
        qCWarning(lcCore).noquote() << onde << e.what();
        ShowError(QString::fromUtf8(e.what()));
    }
}

} // namespace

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
    FGestor.reset();
    FDialogo.reset();
    FGravadas.reset();
    FFila.reset();
    FDao.reset();
}

void TRobotCore::Executar(std::function<void()> f)
{
    QMetaObject::invokeMethod(FContexto.get(), std::move(f), Qt::QueuedConnection);
}

void TRobotCore::NaPrincipal(std::function<void()> f)
{
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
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
        NaPrincipal([this] { Q_EMIT Pronto(); });
    });
}

void TRobotCore::IniciarServico()
{
    Executar([this] {
        Protegido("Iniciar serviço:", [this] {
            const QString chave = FDao ? FDao->qparametros.FieldByName(u"google_chave"_s).AsString() : QString();
            if (chave.isEmpty()) {
                ShowMessage(u"Chave credencial do Google não configurada no sistema."_s);
                return;
            }
            // One service at a time: a second manager would greet customers in the middle of a
            // request anew and expire them twice. A start while one runs only logs in again.
            if (!FGestor)
                CriarServico();
            Publicar();
            NaPrincipal([this] { Q_EMIT ServicoPronto(); });
        });
    });
}

void TRobotCore::CriarServico()
{
    FDialogo = std::make_unique<TDialogo>(*FDao, *FEnvio);
    FDialogo->OnLog = [this](const QString &linha) { AdicionarLog(linha); };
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
    // Conversations in progress when the program last stopped carry on where they were.
    FGravadas = std::make_unique<TConversasGravadas>(*FDao);
    FGestor->Gravacao = FGravadas.get();
    if (const qsizetype retomadas = FGestor->Restaurar())
        LogServico(u"Conversas retomadas: %1"_s.arg(retomadas));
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
