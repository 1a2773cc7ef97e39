// The console window itself: layout, status bar, window sizes and the user's close and minimise.

#include "browser/FrmConsole.h"

#include "browser/CEFConfig.h"
#include "browser/ConsoleBrowser.h"
#include "browser/FrmConsoleOwner.h"
#include "browser/ZaptoConfig.h"
#include "whatsapp/ZaptoText.h"

#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Total and available physical memory in bytes, from the kernel.
struct TSystemMemory
{
    // Both stay 0 when /proc/meminfo cannot be opened or a line is missing; the tooltip then shows
    // a 0 % load.
    qint64 Total = 0;
    qint64 Available = 0;
};

TSystemMemory systemMemory()
{
    TSystemMemory memory;
    QFile meminfo(u"/proc/meminfo"_s);
    if (!meminfo.open(QIODevice::ReadOnly | QIODevice::Text))
        return memory;
    // Files of /proc report no size: read them whole.
    for (const QByteArray &line : meminfo.readAll().split('\n')) {
        // 9 and 13 are the lengths of "MemTotal:" and "MemAvailable:". For "MemTotal:   16384000
        // kB", the part after the label simplifies to "16384000 kB", and its first word times 1024
        // is 16777216000 bytes. A non-numeric word gives 0.
        const auto kib = [&line](int from) {
            return line.mid(from).simplified().split(' ').value(0).toLongLong() * 1024;
        };
        if (line.startsWith("MemTotal:"))
            memory.Total = kib(9);
        else if (line.startsWith("MemAvailable:"))
            memory.Available = kib(13);
    }
    return memory;
}

} // namespace

void TFrmConsole::BuildLayout()
{
    // There are two rows and no margins. The browser area, with stretch 1, takes all spare height.
    // Pnl_Top is added after it, so the 22-pixel bar sits at the bottom.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Pnl_Geral = new QFrame(this);
    Pnl_Geral->setObjectName(u"Pnl_Geral"_s);
    Pnl_Geral->setFrameShape(QFrame::NoFrame);
    auto *geral = new QVBoxLayout(Pnl_Geral);
    geral->setContentsMargins(0, 0, 0, 0);
    // CEFWindowParent1 is an empty widget filling Pnl_Geral; nothing is placed in it here.
    CEFWindowParent1 = new QWidget(Pnl_Geral);
    CEFWindowParent1->setObjectName(u"CEFWindowParent1"_s);
    geral->addWidget(CEFWindowParent1);
    layout->addWidget(Pnl_Geral, 1);

    Pnl_Top = new QFrame(this);
    Pnl_Top->setObjectName(u"Pnl_Top"_s);
    Pnl_Top->setFrameShape(QFrame::Box);
    Pnl_Top->setFixedHeight(22);
    Pnl_Top->setAutoFillBackground(true);
    QPalette palette = Pnl_Top->palette();
    palette.setColor(QPalette::Window, Qt::white);
    Pnl_Top->setPalette(palette);
    auto *bar = new QHBoxLayout(Pnl_Top);
    bar->setContentsMargins(4, 0, 4, 0);
    Img_LogoZapto = new QLabel(u"Z"_s, Pnl_Top);
    Img_Brasil = new QLabel(u"🇧🇷"_s, Pnl_Top);
    Img_LogoZapto->setObjectName(u"Img_LogoZapto"_s);
    Img_Brasil->setObjectName(u"Img_Brasil"_s);
    Lbl_Caption = new QLabel(Pnl_Top);
    Lbl_Caption->setObjectName(u"Lbl_Caption"_s);
    Lbl_Caption->setAlignment(Qt::AlignCenter);
    Lbl_Caption->setStyleSheet(u"color: silver;"_s);
    lbl_Versao = new QLabel(Pnl_Top);
    lbl_Versao->setObjectName(u"lbl_Versao"_s);
    lbl_Versao->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont small = lbl_Versao->font();
    small.setPixelSize(9);
    lbl_Versao->setFont(small);
    bar->addWidget(Img_LogoZapto);
    // Only the caption stretches, so it stays centred between the logo on the left and the version
    // and flag on the right.
    bar->addWidget(Lbl_Caption, 1);
    bar->addWidget(lbl_Versao);
    bar->addWidget(Img_Brasil);
    layout->addWidget(Pnl_Top);

    // This window filters the three widgets, so entering any of them refreshes lbl_Versao's memory
    // tooltip (see eventFilter).
    for (QWidget *hover : {static_cast<QWidget *>(lbl_Versao), static_cast<QWidget *>(Img_LogoZapto),
                           static_cast<QWidget *>(Img_Brasil)})
        hover->installEventFilter(this);
}

void TFrmConsole::Form_Start()
{
    LPaginaId = 0;
    Pnl_Geral->setEnabled(true);
    // setFixedSize locks both minimum and maximum to 1000x605; Form_Normal lifts these limits
    // again. The frame is then centred in the primary screen's available area, a step skipped when
    // there is no screen.
    setFixedSize(1000, 605);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TFrmConsole::Form_Normal()
{
    if (FOwner && FOwner->Config())
        SetZoom(FOwner->Config()->Zoom());
    Pnl_Geral->setEnabled(true);
    // This undoes Form_Start's fixed size so the user can resize the window, then restores the
    // same 1000x605 starting size.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(1000, 605);
    LPaginaId = 20;
}

void TFrmConsole::closeEvent(QCloseEvent *event)
{
    // With FCanClose false, the close is ignored and the window is only hidden, so it can be shown
    // again.
    if (!FCanClose) {
        // Closing by the user only hides the window.
        hide();
        event->ignore();
        return;
    }
    event->accept();
}

void TFrmConsole::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        // Minimising hides the window instead.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        // hide is deferred to the event loop, so it runs after this state-change event has been
        // fully handled.
        QTimer::singleShot(0, this, [this] { hide(); });
    }
}

void TFrmConsole::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The texts are set on every show, not once in BuildLayout.
    Lbl_Caption->setText(TZaptoText::Text(Tx_ComponentCaption));
    lbl_Versao->setText(u"V. "_s + ZaptoComponentVersion.toString());
}

bool TFrmConsole::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter &&
        (watched == lbl_Versao || watched == Img_LogoZapto || watched == Img_Brasil))
        lbl_VersaoMouseEnter();
    // The base result is returned, so the Enter event still reaches the widget.
    return QWidget::eventFilter(watched, event);
}

void TFrmConsole::lbl_VersaoMouseEnter()
{
    const TSystemMemory memory = systemMemory();
    // A Total of 16000 MB with 4000 MB available gives (12000 * 100) / 16000 = 75. A Total of 0
    // (unreadable file) yields 0 instead of dividing by zero.
    const qint64 load = memory.Total > 0 ? (memory.Total - memory.Available) * 100 / memory.Total : 0;
    // UsedMemory is shifted right by 20 and the system values are divided by 1048576; both convert
    // bytes to MiB with the fraction dropped.
    lbl_Versao->setToolTip(TZaptoText::Text(Tx_MemUsed) + QString::number(Chromium1->UsedMemory() >> 20) +
                           u" Mb\n"_s + TZaptoText::Text(Tx_MemTotal) +
                           QString::number(memory.Total / 1048576) + u" Mb\n"_s +
                           TZaptoText::Text(Tx_MemAvailable) + QString::number(memory.Available / 1048576) +
                           u" Mb\n"_s + TZaptoText::Text(Tx_MemLoad) + QString::number(load) + u" %"_s);
}
