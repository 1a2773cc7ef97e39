#pragma once

#include <QMainWindow>
#include <QString>

class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class TBotDAO;
class TPrograma;
class TZapto;

// The operator's main window: starts the robot's service, registers the pictures the robot sends,
// opens the printer settings and shows the log of interactions. It observes the robot's core (log
// lines, status, the address picture) and is never in the message path; the program owns the
// driver and the core.
class TfrmPrincipal final : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmPrincipal(TPrograma &programa, QWidget *parent = nullptr);
    ~TfrmPrincipal() override;
    TfrmPrincipal(const TfrmPrincipal &) = delete;
    TfrmPrincipal &operator=(const TfrmPrincipal &) = delete;

    // Components, in the window's own order.
    TZapto *Zapto1;                  // the WhatsApp driver (the program's)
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
    QPushButton *btnTentarErp; // "Tentar agora", while the ERP is waited for

    // Handlers.
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void Impressora1Click();
    void Sai1Click();

    // Appends one line to the log through the core; callable from any thread.
    void AdicionarLog(const QString &linha);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildLayout();
    void FormShow();
    void RegistrarImagem(void (TBotDAO::*registrar)(const QByteArray &), const QString &sucesso);
    void MostrarImagem(const QByteArray &imagem);

    TPrograma &FPrograma;
    QString FCaptionBase;
    bool FCentrada = false;
};
