/*
 * Defines a shutdown wait dialog: an animated dot ring in a side panel and a word-wrapped message,
 * centred on the primary screen. The close box and reject are both refused while the PCanClose
 * predicate returns false. When no predicate is given, the dialog closes normally.
 */
#include "browser/FrmShutdownWait.h"

#include "whatsapp/ZaptoText.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kWidth = 298;
constexpr int kHeight = 124;
constexpr int kPanelWidth = 81;
constexpr int kIndicatorSize = 48; // the largest of the usual indicator sizes
constexpr int kDots = 8;
constexpr int kFrameMs = 100;

// A ring of dots of which one after the other is drawn dark, so the window visibly keeps living.
class TActivityIndicator final : public QWidget
{
public:
    explicit TActivityIndicator(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(kIndicatorSize, kIndicatorSize);
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            FFrame = (FFrame + 1) % kDots;
            update();
        });
        // One step every 100 ms, so a full turn of 8 dots takes 800 ms.
        timer->start(kFrameMs);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        // The dot step is 6 px, which puts the dots 18 px from the centre with a radius of about
        // 4.6 px.
        const double dot = kIndicatorSize / 8.0;
        for (int i = 0; i < kDots; ++i) {
            QColor color = palette().color(QPalette::WindowText);
            // The current frame's dot gets alpha 1/8 and the dot just before it gets 8/8. With
            // FFrame 2, dot 2 is faintest and dot 1 is fully dark, so the darkest dot trails the
            // frame.
            color.setAlphaF(((i - FFrame + kDots) % kDots + 1) / double(kDots));
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(QPointF(0, -(kIndicatorSize / 2.0 - dot)), dot / 1.3, dot / 1.3);
            painter.rotate(360.0 / kDots);
        }
    }

private:
    int FFrame = 0;
};

} // namespace

TFrmShutdownWait::TFrmShutdownWait(std::function<bool()> PCanClose, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowStaysOnTopHint)
    , FCanClose(std::move(PCanClose))
{
    setWindowTitle(TZaptoText::Text(Tx_ShuttingDownWait));
    resize(kWidth, kHeight);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setFixedWidth(kPanelWidth);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(new TActivityIndicator(panel), 0, Qt::AlignCenter);
    layout->addWidget(panel);

    FLabel = new QLabel(TZaptoText::Text(Tx_ClosingThreads), this);
    FLabel->setAlignment(Qt::AlignCenter);
    FLabel->setWordWrap(true);
    FLabel->setMargin(6);
    QFont font = FLabel->font();
    font.setPointSize(10);
    FLabel->setFont(font);
    layout->addWidget(FLabel, 1);

    // size() is already 298x124 from the earlier resize, so centring uses the final size. Without
    // a primary screen the dialog keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

TFrmShutdownWait::~TFrmShutdownWait() = default;

void TFrmShutdownWait::closeEvent(QCloseEvent *event)
{
    // An empty FCanClose allows the close.
    if (FCanClose && !FCanClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFrmShutdownWait::reject()
{
    // reject is the path taken by the Esc key, so it needs the same check as the close box.
    if (FCanClose && !FCanClose())
        return;
    QDialog::reject();
}
