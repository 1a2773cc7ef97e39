#include "FrmPrincipal.h"

#include "AppLogging.h"
#include "Programa.h"
#include "core/RobotCore.h"
#include "data/BotDAO.h"
#include "desktop/CentrarNaTela.h"
#include "desktop/Form_impressora.h"
#include "services/MessageBoxHook.h"
#include "browser/FrmConsole.h" // Zapto.h returns the console through a QPointer
#include "browser/Zapto.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

const QString kCaption = u"Chatbot KESTRALNOVA ++ WHATSAPP - ENTREGAS ++"_s;

} // namespace

TfrmPrincipal::TfrmPrincipal(TPrograma &programa, QWidget *parent)
    : QMainWindow(parent)
    , Zapto1(&programa.Zapto())
    , FPrograma(programa)
    , FCaptionBase(kCaption)
{
    BuildLayout();

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(Impressora1, &QAction::triggered, this, [this] { Impressora1Click(); });
    connect(Sai1, &QAction::triggered, this, [this] { Sai1Click(); });

    TRobotCore &nucleo = programa.Nucleo();
    connect(&nucleo, &TRobotCore::LinhaLog, this, [this](const QString &linha) { Memo1->appendPlainText(linha); });
    connect(&nucleo, &TRobotCore::Status, this, [this](const QString &texto) { lblStatus->setText(texto); });
    connect(&nucleo, &TRobotCore::MostrarEndereco, this, [this](const QByteArray &imagem) { MostrarImagem(imagem); });
    // An ERP that is not there yet: said in the status (the whole reason in its tip and the log), with
    // a way to try at once.
    connect(btnTentarErp, &QPushButton::clicked, this, [this] { FPrograma.Nucleo().TentarErpAgora(); });
    connect(&nucleo, &TRobotCore::ErpEsperando, this, [this](const QString &motivo, int proximaMs) {
        lblStatus->setText(u"ERP inacessível (%1 s)"_s.arg((proximaMs + 999) / 1000));
        lblStatus->setToolTip(motivo);
        btnTentarErp->show();
    });
    connect(&nucleo, &TRobotCore::ErpDisponivel, this, [this] {
        lblStatus->setText(u"ERP conectado"_s);
        lblStatus->setToolTip({});
        btnTentarErp->hide();
    });
    connect(&nucleo, &TRobotCore::FalhaConfiguracao, this, [this](const QString &motivo) {
        lblStatus->setText(u"Configuração incompleta"_s);
        lblStatus->setToolTip(motivo);
        btnTentarErp->hide();
    });
}

TfrmPrincipal::~TfrmPrincipal() = default;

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
    setWindowTitle(FCaptionBase + u" versão "_s + FPrograma.Versao());
}

void TfrmPrincipal::closeEvent(QCloseEvent *event)
{
    // The driver's shutdown asks the operator first; a No keeps the window open.
    event->setAccepted(FPrograma.Encerrar());
}

void TfrmPrincipal::SpeedButton1Click()
{
    FPrograma.IniciarServico();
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
    QFile arquivo(escolhidos.constFirst());
    QByteArray bytes;
    QString erro;
    if (!arquivo.open(QIODevice::ReadOnly)) {
        erro = arquivo.errorString();
    } else {
        // The file's own bytes are the picture in its own format; decoding them first proves it is
        // a picture at all.
        bytes = arquivo.readAll();
        QImage imagem;
        if (imagem.loadFromData(bytes))
            Image2->setPixmap(QPixmap::fromImage(imagem));
        else
            erro = u"Não é uma imagem: "_s + arquivo.fileName();
    }
    const auto feito = [sucesso](const QString &falha) {
        if (falha.isEmpty()) {
            ShowMessage(sucesso);
            return;
        }
        qCWarning(lcApp).noquote() << "registro de imagem:" << falha;
        ShowMessage(u"**** Falha ***** Tente outra imagem."_s);
    };
    if (!erro.isEmpty()) {
        feito(erro);
        return;
    }
    // Stored by the core, on its connection; the answer comes when it is done.
    FPrograma.Nucleo().RegistrarImagem(registrar, bytes, feito);
}

void TfrmPrincipal::Impressora1Click()
{
    TForm_impressora form(FPrograma.ArquivoIni(), this);
    form.exec();
    FPrograma.Nucleo().DefinirImpressora(form.Edit4->text(), form.tipo4->text());
}

void TfrmPrincipal::Sai1Click()
{
    close();
}

void TfrmPrincipal::AdicionarLog(const QString &linha)
{
    FPrograma.Nucleo().AdicionarLog(linha);
}

void TfrmPrincipal::MostrarImagem(const QByteArray &imagem)
{
    QPixmap pixmap;
    if (!pixmap.loadFromData(imagem))
        return;
    Image1->setPixmap(pixmap.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
