/*
 * Builds the main window's fixed-size interface in code: a menu, a central widget of fixed size, a
 * painted background, a drawn logo on the right, the buttons, the log and status labels and a
 * reusable picture chooser. Helper functions paint the pixmaps or make styled children. Each child
 * is placed by absolute coordinates, with no layout managing them. BuildLayout runs from the
 * constructor before any signal is connected, and it assigns the component pointers that the
 * constructor then wires to handlers and to the core.
 */
#include "FrmPrincipal.h"

#include <QAction>
#include <QFileDialog>
#include <QFont>
#include <QLabel>
#include <QLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The client area's size, 930 by 464, is fixed. kPainelDireito is the width of the logo panel on
// the right, so that panel starts at x = 930 - 506 = 424.
constexpr int kLargura = 930;
constexpr int kAltura = 464;
constexpr int kPainelDireito = 506;
const QColor kCinza(0x80, 0x80, 0x80);
const QColor kCinzaRotulo(0xAA, 0xAA, 0xAA); // 11184810
// The labels' light grey needs a dark grey behind it to be read: 4.5:1 or better.
const QColor kFundoTopo(0x30, 0x30, 0x30);
const QColor kFundoBase(0x1C, 0x1C, 0x1C);

// The background: a dark grey, a little lighter at the top.
QPixmap Fundo()
{
    // The pixmap is exactly the client size, so Image3's scaled contents are never stretched. The
    // gradient runs vertically from y 0 (lighter) to y 464 (darker).
    QPixmap pixmap(kLargura, kAltura);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, 0, kAltura);
    g.setColorAt(0, kFundoTopo);
    g.setColorAt(1, kFundoBase);
    p.fillRect(pixmap.rect(), g);
    return pixmap;
}

// The company's logo, drawn: a round badge with the persona's initial and the product's name.
QPixmap Logo()
{
    // The canvas is transparent, 400 by 300, and is not scaled by Image1. Centred in the 506 by
    // 464 panel, it leaves 53 px at each side and 82 px above and below.
    QPixmap pixmap(400, 300);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x25, 0xD3, 0x66));
    // The circle spans y 20 to 200 and x 110 to 290, so the text rectangle below is exactly its
    // bounding box and the initial sits in the middle of the badge.
    p.drawEllipse(QPointF(200, 110), 90, 90);
    p.setPen(Qt::white);
    QFont inicial(u"Tahoma"_s, 96, QFont::Bold);
    p.setFont(inicial);
    p.drawText(QRectF(110, 20, 180, 180), Qt::AlignCenter, u"Z"_s);
    QFont nome(u"Tahoma"_s, 26, QFont::Bold);
    p.setFont(nome);
    // The name's row starts at y 210, just under the circle's bottom edge at 200.
    p.drawText(QRectF(0, 210, 400, 44), Qt::AlignCenter, u"Zelmi"_s);
    QFont linha(u"Tahoma"_s, 12);
    p.setFont(linha);
    p.setPen(QColor(0xEE, 0xEE, 0xEE));
    p.drawText(QRectF(0, 252, 400, 30), Qt::AlignCenter, u"entregas pelo WhatsApp"_s);
    return pixmap;
}

// Makes a flat button owned by pai, so Qt deletes it with the client widget. The style sheet sets
// white bold text and a translucent border. It lightens the button on hover and darkens it while
// pressed.
QPushButton *Botao(QWidget *pai, const QString &texto, const QRect &onde)
{
    auto *botao = new QPushButton(texto, pai);
    botao->setFlat(true);
    botao->setGeometry(onde);
    botao->setCursor(Qt::PointingHandCursor);
    botao->setStyleSheet(u"QPushButton { color: white; font: bold 9pt \"Tahoma\"; border: 1px solid "
                         "rgba(255,255,255,90); border-radius: 3px; padding: 2px 8px; }"
                         "QPushButton:hover { background: rgba(255,255,255,40); }"
                         "QPushButton:pressed { background: rgba(0,0,0,40); }"_s);
    return botao;
}

// AlignVCenter is always added to the caller's horizontal alignment. The 16-pixel size and the
// palette colour override the window's 8-point font and its default text colour.
QLabel *Rotulo(QWidget *pai, const QString &texto, const QRect &onde, Qt::Alignment alinhamento)
{
    auto *rotulo = new QLabel(texto, pai);
    rotulo->setGeometry(onde);
    rotulo->setAlignment(alinhamento | Qt::AlignVCenter);
    QFont fonte(u"Segoe UI Light"_s);
    fonte.setPixelSize(16);
    rotulo->setFont(fonte);
    QPalette paleta = rotulo->palette();
    paleta.setColor(QPalette::WindowText, kCinzaRotulo);
    rotulo->setPalette(paleta);
    return rotulo;
}

} // namespace

void TfrmPrincipal::BuildLayout()
{
    // This is only the plain caption for now; FormShow adds the version each time the window is
    // shown.
    setWindowTitle(FCaptionBase);
    // Children that set no font of their own inherit 8-point Tahoma. The buttons and labels
    // override it.
    setFont(QFont(u"Tahoma"_s, 8));

    MainMenu1 = menuBar();
    Menu1 = MainMenu1->addMenu(u"Menu"_s);
    Impressora1 = Menu1->addAction(u"Configurações"_s);
    Sai1 = Menu1->addAction(u"Sair"_s);

    // Every widget below is placed in this fixed 930 by 464 area by absolute coordinates.
    auto *cliente = new QWidget(this);
    cliente->setFixedSize(kLargura, kAltura);
    cliente->setAutoFillBackground(true);
    QPalette paleta = cliente->palette();
    paleta.setColor(QPalette::Window, kCinza);
    cliente->setPalette(paleta);
    setCentralWidget(cliente);

    // The background is created first because later siblings stack above earlier ones, which keeps
    // every other widget on top of it.
    Image3 = new QLabel(cliente);
    Image3->setObjectName(u"Image3"_s);
    Image3->setGeometry(0, 0, kLargura, kAltura);
    Image3->setScaledContents(true);
    Image3->setPixmap(Fundo());

    Image1 = new QLabel(cliente);
    Image1->setObjectName(u"Image1"_s);
    // The logo panel sits at x 424, filling the right side from top to bottom.
    Image1->setGeometry(kLargura - kPainelDireito, 0, kPainelDireito, kAltura);
    Image1->setAlignment(Qt::AlignCenter);
    // A translucent background lets the gradient show through around the transparent logo.
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    Image1->setPixmap(Logo());

    // A single dialog is created and reused by both registration buttons. Qt's own dialog is used
    // instead of the platform's, and only one existing file can be chosen.
    OpenPictureDialog1 = new QFileDialog(this, u"Abrir imagem"_s);
    OpenPictureDialog1->setOption(QFileDialog::DontUseNativeDialog);
    OpenPictureDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenPictureDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenPictureDialog1->setNameFilters({u"Imagens (*.jpg *.jpeg *.png *.gif *.bmp)"_s, u"Todos (*)"_s});

    Image2 = new QLabel(cliente);
    Image2->setObjectName(u"Image2"_s);
    // The panel sits in the bottom-right corner with an 8 px margin: x = 930 - 145 - 8 = 777 and y
    // = 464 - 89 - 8 = 367.
    Image2->setGeometry(kLargura - 145 - 8, kAltura - 89 - 8, 145, 89);
    Image2->setScaledContents(true);
    Image2->hide();

    SpeedButton1 = Botao(cliente, u"Iniciar serviço"_s, QRect(8, 8, 128, 28));
    SpeedButton3 = Botao(cliente, u"Carregar endereço"_s, QRect(142, 8, 148, 28));
    // This button and the retry button share the position x 296; both start hidden here.
    SpeedButton2 = Botao(cliente, u"Carregar tabela preço"_s, QRect(296, 8, 168, 28));
    SpeedButton2->hide();
    // Only while an ERP that could not be reached is waited for.
    btnTentarErp = Botao(cliente, u"Tentar agora"_s, QRect(296, 8, 114, 28));
    btnTentarErp->hide();

    // Label3 covers x 8 to 208. lblStatus is right-aligned over x 210 to 410, so the status text
    // ends at the log's right edge (8 + 402 = 410).
    Label3 = Rotulo(cliente, u"Log atendimentos"_s, QRect(8, 40, 200, 22), Qt::AlignLeft);
    lblStatus = Rotulo(cliente, u"OFFLINE"_s, QRect(210, 40, 200, 22), Qt::AlignRight);

    Memo1 = new QPlainTextEdit(cliente);
    Memo1->setObjectName(u"Memo1"_s);
    // The log runs from y 65 to 456, leaving the same 8 px margin at the bottom as at the left.
    Memo1->setGeometry(8, 65, 402, 391);
    Memo1->setReadOnly(true);
    // Without wrapping, each log line stays on one row, however long it is.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The latest lines only: a robot serving all day would otherwise hold every line it ever wrote.
    Memo1->setMaximumBlockCount(2000);

    // This is QMainWindow's own layout. SetFixedSize makes the window take the fixed central
    // widget plus the menu bar as its size, so it cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}
