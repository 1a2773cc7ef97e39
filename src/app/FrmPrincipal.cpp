#include "FrmPrincipal.h"

#include "AppLogging.h"
#include "bot/BotManager.h"
#include "bot/ConversasGravadas.h"
#include "bot/Dialogo.h"
#include "bot/SerialQueue.h"
#include "data/BotDAO.h"
#include "desktop/CentrarNaTela.h"
#include "desktop/Form_impressora.h"
#include "services/FormatSettings.h"
#include "services/MessageBoxHook.h"
#include "services/PakumoError.h"
#include "services/funcoes.h"
#include "browser/FrmConsole.h" // Zapto.h returns the console through a QPointer
#include "browser/Zapto.h"
#include "whatsapp/ZaptoAdjusteNumber.h"
#include "browser/ZaptoConfig.h"
#include "browser/ZaptoJS.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

const QString kCaption = u"Chatbot KESTRALNOVA ++ WHATSAPP - ENTREGAS ++"_s;

// An error escaping a handler ends that action; the operator sees its text, as with any other
// failed action of the window.
template <typename F> void Protegido(const char *handler, F &&acao)
{
    try {
        acao();
    } catch (const EPakumoAbort &) {
    } catch (const EPakumoError &e) {
        qCWarning(lcApp).noquote() << handler << e.text();
        ShowError(e.text());
    } catch (const std::exception &e) {
        qCWarning(lcApp).noquote() << handler << e.what();
        ShowError(QString::fromUtf8(e.what()));
    }
}

} // namespace

TfrmPrincipal::TfrmPrincipal(const TOpcoesPrograma &opcoes, QWidget *parent)
    : QMainWindow(parent)
    , FOpcoes(opcoes)
    , FCaptionBase(kCaption)
    , FFila(std::make_unique<TSerialQueue>())
{
    CreateZapto();
    BuildLayout();

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(Impressora1, &QAction::triggered, this, [this] { Impressora1Click(); });
    connect(Sai1, &QAction::triggered, this, [this] { Sai1Click(); });
}

TfrmPrincipal::~TfrmPrincipal()
{
    // The driver is a child and outlives this body: its status reports no longer reach the log.
    Zapto1->OnGetStatus = nullptr;
    Zapto1->OnGetMyNumber = nullptr;
    Zapto1->OnPageReload = nullptr;
    Zapto1->OnHumanMessage = nullptr;
    Zapto1->MayReloadNow = nullptr;
}

void TfrmPrincipal::CreateZapto()
{
    Zapto1 = new TZapto(this);
    Zapto1->ZaptoJS()->SetAutoUpdateTimeOut(10);
    Zapto1->Config()->SetAutoDelay(0);
    Zapto1->AjustNumber()->SetLengthPhone(8);
    Zapto1->AjustNumber()->SetDDIDefault(55);
    Zapto1->SetFormQrCodeType(TipoQrCode());
    if (!FOpcoes.WhatsAppUrl.isEmpty())
        Zapto1->SetWhatsAppUrl(FOpcoes.WhatsAppUrl);
    Zapto1->OnGetUnReadMessages = [this](const TChatList &Chats) { Zapto1GetUnReadMessages(Chats); };
    Zapto1->OnConnected = [this](QObject *) { Zapto1Connected(); };
    Zapto1->OnGetMyNumber = [this](QObject *) { Zapto1GetMyNumber(); };
    Zapto1->OnGetStatus = [this](QObject *) { Zapto1GetStatus(); };
    Zapto1->OnHumanMessage = [this](const TMessagesClass &mensagem) {
        if (Fgestor)
            Fgestor->AtendimentoHumano(mensagem);
    };
    // The page heals itself; the operator reads why, and a reload for memory waits for a moment
    // when no conversation is between two steps.
    Zapto1->OnPageReload = [this](QObject *, const QString &causa) {
        LogServico(u"Página recarregada: "_s + causa);
    };
    Zapto1->MayReloadNow = [this] { return !Fgestor || Fgestor->Ocioso(); };
    Zapto1->Loaded();
}

TFormQrCodeType TfrmPrincipal::TipoQrCode() const
{
    // Without a display the login code goes to OnGetQrCode alone (printed for a terminal); the
    // desktop shows the page itself.
    return FOpcoes.SemTela ? Ft_None : Ft_Http;
}

void TfrmPrincipal::CreateDialogo()
{
    FDialogo = std::make_unique<TDialogo>(*FDao, *Zapto1);
    FDialogo->OnLog = [this](const QString &linha) { AdicionarLog(linha); };
    if (FOpcoes.Relogio.isValid()) {
        // Today's date at the fixed time of day (--clock).
        FDialogo->Agora = [hora = FOpcoes.Relogio] { return QDateTime(QDate::currentDate(), hora); };
    }
    FDialogo->OnMostrarEndereco = [this](const QByteArray &imagem) {
        // The picture may come from any thread; the window's controls belong to the main one.
        QMetaObject::invokeMethod(
            this, [this, imagem] { MostrarImagem(imagem); }, Qt::AutoConnection);
    };
}

void TfrmPrincipal::SetDataModule(TBotDAO *dao)
{
    FDao = dao;
}

TBotConversa *TfrmPrincipal::conversaAtual() const
{
    return FDialogo ? FDialogo->conversaAtual : nullptr;
}

void TfrmPrincipal::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    if (!FCentrada) {
        // Once: after that the window stays where the operator puts it.
        FCentrada = true;
        CentrarNaTela(*this);
    }
    FormShow();
}

void TfrmPrincipal::FormShow()
{
    // Built from the plain caption each time, so showing the window again does not repeat it.
    setWindowTitle(FCaptionBase + u" versão "_s + (FDao ? FDao->_versao : VersaoExe()));
}

void TfrmPrincipal::closeEvent(QCloseEvent *event)
{
    // The driver's shutdown asks the operator first; a No keeps the window open.
    try {
        Zapto1->ShutDown(true);
        LogServico(u"Navegador encerrado; programa finalizando"_s);
        event->accept();
    } catch (const EPakumoAbort &) {
        event->ignore();
    } catch (const std::exception &e) {
        qCWarning(lcApp).noquote() << "encerramento:" << e.what();
        event->accept();
    }
}

void TfrmPrincipal::SpeedButton1Click()
{
    Protegido("Iniciar serviço:", [this] {
        const QString chave = FDao ? FDao->qparametros.FieldByName(u"google_chave"_s).AsString() : QString();
        if (chave.isEmpty()) {
            ShowMessage(u"Chave credencial do Google não configurada no sistema."_s);
            return;
        }

        if (!FDialogo)
            CreateDialogo();
        // One service at a time: a second manager would greet customers in the middle of a
        // request anew and expire them twice. A press while one runs only logs in again.
        if (!Fgestor) {
            auto gestor = std::make_unique<TBotManager>(nullptr, FFila.get());
            gestor->OnInteracao = [this](TBotConversa *conversa) {
                if (FDialogo)
                    FDialogo->GestorInteracao(conversa);
            };
            gestor->Simultaneos = FOpcoes.Simultaneos;
            gestor->SenhaADM = u"QUV584"_s;
            gestor->TempoInatividade = FOpcoes.TempoInatividade;
            gestor->PausaHumano = FOpcoes.PausaHumano;
            gestor->OnAtendimentoHumano = [this](const QString &id, const QString &nome) {
                LogAtendimentoHumano(id, nome);
            };
            Fgestor = gestor.get();
            FGestores.push_back(std::move(gestor));
            // Conversations in progress when the program last stopped carry on where they were.
            if (FDao) {
                FGravadas = std::make_unique<TConversasGravadas>(*FDao);
                Fgestor->Gravacao = FGravadas.get();
                if (const qsizetype retomadas = Fgestor->Restaurar())
                    LogServico(u"Conversas retomadas: %1"_s.arg(retomadas));
            }
        }

        if (!Zapto1->Auth(false)) {
            Zapto1->SetFormQrCodeType(TipoQrCode());
            Zapto1->FormQrCodeStart(true);
        }
        if (!Zapto1->FormQrCodeShowing())
            Zapto1->SetFormQrCodeShowing(true);
        LogServico(u"Serviço iniciado"_s);
    });
}

void TfrmPrincipal::SpeedButton3Click()
{
    RegistrarImagem(&TBotDAO::RegistrarEndereco, u"Endereço cadastrado com sucesso!"_s);
}

void TfrmPrincipal::SpeedButton2Click()
{
    RegistrarImagem(&TBotDAO::RegistrarPromocoes, u"Tabela de preço cadastrada com sucesso!"_s);
}

void TfrmPrincipal::RegistrarImagem(void (TBotDAO::*registrar)(const QByteArray &), const QString &sucesso)
{
    if (OpenPictureDialog1->exec() != QDialog::Accepted)
        return;
    const QStringList escolhidos = OpenPictureDialog1->selectedFiles();
    if (escolhidos.isEmpty())
        return;
    try {
        if (!FDao)
            throw EPakumoError(u"Módulo de dados indisponível"_s);
        QFile arquivo(escolhidos.constFirst());
        if (!arquivo.open(QIODevice::ReadOnly))
            throw EPakumoError(arquivo.errorString());
        // The file's own bytes are the picture in its own format; decoding them first proves it is
        // a picture at all.
        const QByteArray bytes = arquivo.readAll();
        QImage imagem;
        if (!imagem.loadFromData(bytes))
            throw EPakumoError(u"Não é uma imagem: "_s + arquivo.fileName());
        Image2->setPixmap(QPixmap::fromImage(imagem));
        (FDao->*registrar)(bytes);
        ShowMessage(sucesso);
    } catch (const std::exception &e) {
        qCWarning(lcApp).noquote() << "registro de imagem:" << e.what();
        ShowMessage(u"**** Falha ***** Tente outra imagem."_s);
    }
}

void TfrmPrincipal::Impressora1Click()
{
    if (!FDao)
        return;
    TForm_impressora form(FDao->IniFileName(), this);
    form.exec();
    FDao->impressora4 = form.Edit4->text();
    FDao->tipoimpressora4 = form.tipo4->text();
}

void TfrmPrincipal::Sai1Click()
{
    close();
}

void TfrmPrincipal::Zapto1Connected()
{
    lblStatus->setText(u"ONLINE"_s);
    FOnline = true;
    FAnunciarConta = true;
}

void TfrmPrincipal::Zapto1GetMyNumber()
{
    // The number arrives once the page has started up after the login: one line per login.
    if (!FAnunciarConta)
        return;
    FAnunciarConta = false;
    LogServico(u"WhatsApp conectado: "_s + Zapto1->MyNumber());
}

void TfrmPrincipal::Zapto1GetStatus()
{
    const TStatusType status = Zapto1->Status();
    // A page reload keeps the login (Zapto_Initializing until the script is back).
    if (!FOnline || status == Server_Connected || status == Zapto_Initialized || status == Zapto_Initializing)
        return;
    // The status label keeps ONLINE after the first connection; the log says the login is gone.
    FOnline = false;
    FAnunciarConta = false;
    LogServico(u"WhatsApp desconectado (OFFLINE)"_s);
}

void TfrmPrincipal::LogAtendimentoHumano(const QString &id, const QString &nome)
{
    const QString numero = id.section(u'@', 0, 0);
    const qint32 ms = FOpcoes.PausaHumano;
    const QString pausa = ms % 60000 == 0 ? QString::number(ms / 60000) + u" min"_s
                                          : QString::number((ms + 999) / 1000) + u" s"_s;
    LogServico(u"atendimento humano: "_s + (nome.isEmpty() ? numero : nome + u" ("_s + numero + u')') +
               u", robô em silêncio por "_s + pausa);
}

void TfrmPrincipal::LogServico(const QString &texto)
{
    AdicionarLog(FormatDateTime(u"DD/MM/YYYY HH:NN:SS"_s, QDateTime::currentDateTime()) + u" - "_s + texto);
}

void TfrmPrincipal::Zapto1GetUnReadMessages(const TChatList &Chats)
{
    // Chat lists go to the manager; the driver delivers none before a service start.
    if (Fgestor)
        Fgestor->AdministrarChatList(*Zapto1, Chats);
}

void TfrmPrincipal::AdicionarLog(const QString &linha)
{
    // The dialogue ends the contact's line with a carriage return before the situation's name;
    // the log shows that as a line break.
    QString texto = linha;
    texto.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    {
        std::lock_guard trava(FLogTrava);
        FLogPendente << texto;
    }
    // Lines wait in call order until the window's thread writes them, so a line of another
    // thread never lands after a later line of this one.
    if (QThread::currentThread() == thread())
        DescarregarLog();
    else
        QMetaObject::invokeMethod(
            this, [this] { DescarregarLog(); }, Qt::QueuedConnection);
}

void TfrmPrincipal::DescarregarLog()
{
    QStringList linhas;
    {
        std::lock_guard trava(FLogTrava);
        linhas.swap(FLogPendente);
    }
    for (const QString &linha : std::as_const(linhas)) {
        Memo1->appendPlainText(linha);
        if (OnLinhaLog)
            OnLinhaLog(linha);
    }
}

void TfrmPrincipal::MostrarImagem(const QByteArray &imagem)
{
    QPixmap pixmap;
    if (!pixmap.loadFromData(imagem))
        return;
    Image1->setPixmap(pixmap.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
