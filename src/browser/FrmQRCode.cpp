/*
 * Builds the login QR-code window, which holds a label for the decoded code and a loading
 * animation, with only one of the two visible at a time, plus the capture timer that drives
 * OnTimerGetQrCode. ShowForm resets the display state. In Ft_Desktop it shows the window, and the
 * resulting showEvent reaches ShowStep; in the other modes it hides the window and calls ShowStep
 * directly. ShowStep runs one capture at once and then starts the 2 s timer. SetQrCode and SetView
 * swap the visible picture and refit the window around it. A user close is turned into a confirmed
 * hide unless FPodeFechar is set.
 */
#include "browser/FrmQRCode.h"

#include "services/MessageBoxHook.h"
#include "whatsapp/WhatsappLogging.h"
#include "whatsapp/ZaptoLog.h"
#include "whatsapp/ZaptoText.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

const QString kQrCodeName = u"Timg_QrCode"_s;
const QString kAnimacaoName = u"Timg_Animacao"_s;
constexpr int kMargin = 10;
// The timer is only ever started by ShowStep, which first switches the interval to
// kCaptureInterval, so this value is only held between display starts.
constexpr int kFirstInterval = 300;
constexpr int kCaptureInterval = 2000;

// The loading picture: a ring of dots with one bright dot going round. Animates only while shown.
class TLoadingAnimation final : public QWidget
{
public:
    explicit TLoadingAnimation(QWidget *parent)
        : QWidget(parent)
        , FTimer(new QTimer(this))
    {
        connect(FTimer, &QTimer::timeout, this, [this] {
            // Steps the bright dot one place round the ring, wrapping 11 back to 0.
            FFrame = (FFrame + 1) % kDots;
            update();
        });
    }

    QSize sizeHint() const override { return {kSide, kSide}; }

    // Percent of the picture's own pace (one step every 400 ms).
    void SetSpeed(int percent) { FTimer->setInterval(qMax(10, 400 * 100 / qMax(1, percent))); }

protected:
    // The frame timer runs only while the widget is shown, so a hidden animation costs nothing.
    void showEvent(QShowEvent *) override { FTimer->start(); }
    void hideEvent(QHideEvent *) override { FTimer->stop(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        for (int i = 0; i < kDots; ++i) {
            // Tells how many steps dot i lags behind the bright dot. With 12 dots, age 0 paints
            // alpha 255 and age 11 paints 255 - 2200/12 = 72.
            const int age = (FFrame - i + kDots) % kDots;
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(37, 211, 102, 255 - age * 200 / kDots));
            // Every dot is drawn at the same spot, 98 px above the centre (0.35 of 280), and the
            // painter is then turned 30 degrees for the next one.
            painter.drawEllipse(QPointF(0, -kSide * 0.35), 14, 14);
            painter.rotate(360.0 / kDots);
        }
    }

private:
    static constexpr int kSide = 280;
    static constexpr int kDots = 12;
    QTimer *const FTimer;
    int FFrame = 0;
};

// Callers catch only std::exception, so any other thrown type is not handled here.
void reportError(const QString &where, const std::exception &error)
{
    const QString text = QString::fromUtf8(error.what());
    LogAdd(text, where);
    qCWarning(lcWhatsapp).noquote() << where << text;
}

} // namespace

TFrmQRCode::TFrmQRCode(QWidget *AOwner)
    : QWidget(AOwner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
    , Timg_QrCode(new QLabel(this))
    , Timg_Animacao(new TLoadingAnimation(this))
    , FTimerGetQrCode(new QTimer(this))
{
    setWindowTitle(u"TZapto - Carregando QRCode..."_s);
    Timg_QrCode->setObjectName(kQrCodeName);
    Timg_QrCode->setAlignment(Qt::AlignCenter);
    Timg_Animacao->setObjectName(kAnimacaoName);
    // 400 percent gives 400*100/400 = 100 ms per step. The qMax floor keeps the interval at 10 ms
    // or more for very large percentages.
    static_cast<TLoadingAnimation *>(Timg_Animacao)->SetSpeed(400);

    // The window wraps whichever picture is visible.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    // SetFixedSize makes the window follow the layout's size hint, so adjustSize in SetView wraps
    // whichever picture is visible.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(Timg_Animacao, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(Timg_QrCode, 0, Qt::AlignLeft | Qt::AlignTop);

    Timg_QrCode->hide();
    FTimerGetQrCode->setInterval(kFirstInterval);
    connect(FTimerGetQrCode, &QTimer::timeout, this, [this] { RunTimerHandler(); });
    hide();
    SetView(Timg_Animacao);
}

TFrmQRCode::~TFrmQRCode()
{
    FTimerGetQrCode->stop();
    OnTimerGetQrCode = nullptr;
}

void TFrmQRCode::ShowForm(TFormQrCodeType PFormQrCodeType)
{
    FFormQrCodeType = PFormQrCodeType;
    // Clearing FShow lets the next ShowStep run again for this new display.
    FShow = false;
    FTimerGetQrCode->setInterval(kFirstInterval);
    if (PFormQrCodeType != Ft_Desktop) {
        hide();
        ShowStep();
        return;
    }
    if (isVisible()) {
        // Already up: no show event will come, so restart the capture here.
        ShowStep();
    } else {
        CenterOnScreen();
        show();
    }
    raise();
}

void TFrmQRCode::ShowStep()
{
    // Both ShowForm and showEvent can reach this point, so the guard allows only one immediate
    // capture per display.
    if (FShow)
        return;
    FShow = true;
    // Capture at once, then every 2 s.
    RunTimerHandler();
    FTimerGetQrCode->setInterval(kCaptureInterval);
    FTimerGetQrCode->start();
}

void TFrmQRCode::RunTimerHandler()
{
    // Without a handler, timer ticks and the first capture do nothing.
    if (!OnTimerGetQrCode)
        return;
    try {
        OnTimerGetQrCode(FTimerGetQrCode);
    } catch (const std::exception &error) {
        reportError(u"OnTimerGetQrCode"_s, error);
    }
}

void TFrmQRCode::SetView(QWidget *PImage)
{
    // An unknown picture leaves the current choice as it is.
    if (PImage) {
        // Any widget not named like the animation selects the code label.
        const bool animation = PImage->objectName().compare(kAnimacaoName, Qt::CaseInsensitive) == 0;
        Timg_Animacao->setVisible(animation);
        Timg_QrCode->setVisible(!animation);
    }
    QWidget *inUse = nullptr;
    QSize pictureSize;
    // isHidden is used rather than isVisible because isVisible is false for children of a hidden
    // window, which is the normal state outside Ft_Desktop.
    if (!Timg_QrCode->isHidden()) {
        inUse = Timg_QrCode;
        pictureSize = Timg_QrCode->pixmap().deviceIndependentSize().toSize();
        setWindowTitle(TZaptoText::Text(Tx_QrPointPhone));
    } else {
        inUse = Timg_Animacao;
        pictureSize = Timg_Animacao->sizeHint();
        setWindowTitle(TZaptoText::Text(Tx_QrLoading));
        // Showing the animation drops the old code image.
        Timg_QrCode->clear();
    }
    // For example, the 280x280 animation is fixed at 290x290.
    inUse->setFixedSize(pictureSize + QSize(kMargin, kMargin));
    adjustSize();
}

void TFrmQRCode::SetQrCode(const QImage &PImage)
{
    Timg_QrCode->setPixmap(QPixmap::fromImage(PImage));
    SetView(Timg_QrCode);
}

void TFrmQRCode::CenterOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void TFrmQRCode::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events, such as a restore by the window system, do not restart the capture.
    if (!event->spontaneous())
        ShowStep();
}

void TFrmQRCode::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Minimising is not hiding; in the other modes the capture goes on behind the hidden window.
    if (!event->spontaneous() && FFormQrCodeType == Ft_Desktop)
        FTimerGetQrCode->stop();
}

void TFrmQRCode::closeEvent(QCloseEvent *event)
{
    // When closing is not allowed, a Yes answer hides the window and calls CLoseForm. The event is
    // still ignored below, so the window is never actually closed on this path.
    if (!FPodeFechar) {
        if (!Confirm(TZaptoText::Text(Tx_QrCancelLogin))) {
            event->ignore();
            return;
        }
        FTimerGetQrCode->stop();
        hide();
        if (CLoseForm) {
            try {
                CLoseForm(this);
            } catch (const std::exception &error) {
                reportError(u"CLoseForm"_s, error);
            }
        }
    }
    if (FPodeFechar)
        event->accept();
    else
        event->ignore();
    // Every close that reaches this point stops the capture and hides the window, whether or not
    // it is accepted.
    FTimerGetQrCode->stop();
    hide();
}
