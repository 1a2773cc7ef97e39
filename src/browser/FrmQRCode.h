#pragma once

#include "whatsapp/ZaptoTypes.h"

#include <QWidget>

#include <functional>

class QImage;
class QLabel;
class QTimer;

// The login QR-code window. It is the heartbeat of the code capture: its timer calls
// OnTimerGetQrCode once as soon as a display starts and then every 2 s, in every display mode.
// Only in Ft_Desktop is the window itself shown (loading animation until a code is set, then the
// code); in Ft_Http and Ft_None it stays hidden and only the timer runs.
//
// How the console uses it:
//   auto *qr = new TFrmQRCode(console);          // owned by the console window, starts hidden
//   qr->CLoseForm = [..](QObject *) { .. };      // the user confirmed cancelling the login
//   qr->OnTimerGetQrCode = [..](QObject *) { .. }; // run the page's capture script
//   qr->ShowForm(Ft_Desktop);                    // start a display (immediate capture)
//   qr->SetQrCode(result.AQrCodeImage());        // a new decoded code: show it
//   qr->SetView(qr->Timg_Animacao);              // back to the loading animation
//   qr->hide();                                  // stop showing (stops the capture in Ft_Desktop)
//   qr->TimerGetQrCode()->stop();                // stop the capture (logged in)
//   qr->SetPodeFechar(true);                     // before the console goes: a close really closes
//
// A close request by the user (close box) while PodeFechar is false asks Tx_QrCancelLogin through
// the message-box hook; Yes stops the capture, hides the window and calls CLoseForm, No leaves
// everything running. The window itself is never closed then, only hidden.
class TFrmQRCode final : public QWidget
{
    Q_OBJECT

public:
    explicit TFrmQRCode(QWidget *AOwner = nullptr);
    ~TFrmQRCode() override;
    TFrmQRCode(const TFrmQRCode &) = delete;
    TFrmQRCode &operator=(const TFrmQRCode &) = delete;

    // The code picture (empty and hidden until a code is shown) and the loading animation.
    QLabel *const Timg_QrCode;
    QWidget *const Timg_Animacao;

    // Starts a display in the given mode: captures at once, then every 2 s.
    void ShowForm(TFormQrCodeType PFormQrCodeType);
    // Shows PImage (Timg_QrCode or Timg_Animacao, told apart by object name) and fits the window
    // around it; the caption tells the user what to do.
    void SetView(QWidget *PImage);
    // Puts the decoded code into Timg_QrCode and shows it; an empty image is shown as an empty code.
    void SetQrCode(const QImage &PImage);

    TFormQrCodeType FormQrCodeType() const { return FFormQrCodeType; }
    bool PodeFechar() const { return FPodeFechar; }
    void SetPodeFechar(bool Value) { FPodeFechar = Value; }
    // The capture timer; its timeouts call OnTimerGetQrCode.
    QTimer *TimerGetQrCode() const { return FTimerGetQrCode; }

    // Called with this window when the user confirmed cancelling the login.
    std::function<void(QObject *Sender)> CLoseForm;
    // The capture step, called with the timer; errors it raises are logged and do not stop the timer.
    std::function<void(QObject *Sender)> OnTimerGetQrCode;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void ShowStep();
    void RunTimerHandler();
    void CenterOnScreen();

    bool FShow = false;
    bool FPodeFechar = false;
    TFormQrCodeType FFormQrCodeType = Ft_Desktop;
    QTimer *const FTimerGetQrCode;
};
