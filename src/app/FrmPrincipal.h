#pragma once

#include "app/OpcoesPrograma.h"
#include "whatsapp/ZaptoTypes.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>

#include <memory>
#include <mutex>
#include <vector>

class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class TBotConversa;
class TBotDAO;
class TBotManager;
class TDialogo;
class TChatList;
class TConversasGravadas;
class TSerialQueue;
class TZapto;

// The operator's main window: starts the robot's service, registers the pictures the robot sends,
// opens the printer settings and shows the log of interactions. It owns the conversation manager
// (created by the first service start and kept by later ones) and the dialogue.
class TfrmPrincipal final : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmPrincipal(const TOpcoesPrograma &opcoes = {}, QWidget *parent = nullptr);
    ~TfrmPrincipal() override;
    TfrmPrincipal(const TfrmPrincipal &) = delete;
    TfrmPrincipal &operator=(const TfrmPrincipal &) = delete;

    // The data module, created right after the window; it must outlive the window's use of it.
    TBotDAO *DataModule() const { return FDao; }
    void SetDataModule(TBotDAO *dao);

    // Components, in the window's own order.
    TZapto *Zapto1;                  // the WhatsApp driver
    QLabel *Image1;                  // logo; also shows the address picture each time it is sent
    QFileDialog *OpenPictureDialog1; // picture chooser of the registration buttons
    QMenuBar *MainMenu1;
    QMenu *Menu1;
    QAction *Impressora1; // "Configurações"
    QAction *Sai1;        // "Sair"
    QLabel *Image2;       // hidden; holds the picture chosen for registration
    QLabel *Label3;
    QPlainTextEdit *Memo1; // the log of interactions
    QLabel *Image3;        // background
    QLabel *lblStatus;
    QPushButton *SpeedButton1; // "Iniciar serviço"
    QPushButton *SpeedButton2; // "Carregar tabela preço" (hidden)
    QPushButton *SpeedButton3; // "Carregar endereço"

    // The conversation manager; null until the service was started.
    TBotManager *gestor() const { return Fgestor; }
    // The dialogue's current conversation.
    TBotConversa *conversaAtual() const;
    // The dialogue; null until the service was started once.
    TDialogo *Dialogo() const { return FDialogo.get(); }
    // The one queue every manager of this window runs its work through.
    TSerialQueue &Fila() const { return *FFila; }
    // Every manager created so far (at most one).
    const std::vector<std::unique_ptr<TBotManager>> &Gestores() const { return FGestores; }

    // Handlers.
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void Impressora1Click();
    void Sai1Click();
    void Zapto1Connected();
    void Zapto1GetMyNumber();
    void Zapto1GetStatus();
    void Zapto1GetUnReadMessages(const TChatList &Chats);

    // Appends one line to the log; callable from any thread (the append runs on the window's).
    void AdicionarLog(const QString &linha);
    // Each line as the log gets it, on the window's thread (a run without a display prints them).
    std::function<void(const QString &linha)> OnLinhaLog;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildLayout();
    void CreateZapto();
    void CreateDialogo();
    TFormQrCodeType TipoQrCode() const;
    void FormShow();
    void RegistrarImagem(void (TBotDAO::*registrar)(const QByteArray &), const QString &sucesso);
    void MostrarImagem(const QByteArray &imagem);
    void DescarregarLog();
    // A time-stamped line of the service's own in the log (started, logged in, offline).
    void LogServico(const QString &texto);
    // Once per pause: a person of the company took the chat over.
    void LogAtendimentoHumano(const QString &id, const QString &nome);

    TOpcoesPrograma FOpcoes;
    TBotDAO *FDao = nullptr;
    QString FCaptionBase;
    // Declared so that the managers go first, then the dialogue they call, then their queue.
    std::unique_ptr<TSerialQueue> FFila;
    std::unique_ptr<TConversasGravadas> FGravadas;
    std::unique_ptr<TDialogo> FDialogo;
    std::vector<std::unique_ptr<TBotManager>> FGestores;
    TBotManager *Fgestor = nullptr;
    bool FCentrada = false;
    bool FOnline = false;        // connected since the last offline line
    bool FAnunciarConta = false; // the next number report is the login's
    std::mutex FLogTrava;
    QStringList FLogPendente;
};
