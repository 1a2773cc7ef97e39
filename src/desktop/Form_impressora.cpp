/*
 * Edits two printer settings stored in an INI file. FormShow reads them from the file and
 * recentres the window whenever the program shows it; "Ok" writes them back and accepts. done,
 * which every close goes through, hands the shown texts to OnAtualizarImpressora, so the callback
 * runs on reject too. The type field is forced to upper case as it changes.
 */
#include "desktop/Form_impressora.h"

#include "services/IniFile.h"
#include "services/PakumoError.h"
#include "services/ServicesLogging.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace {

const QString Secao = QStringLiteral("IMPRESSORAS");
const QString ChaveImpressora = QStringLiteral("OUTRAS4");
const QString ChaveTipo = QStringLiteral("TIPO4");

QLabel *RotuloNegrito(const QString &texto, QWidget *parent)
{
    auto *label = new QLabel(texto, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

TForm_impressora::TForm_impressora(const QString &iniFileName, QWidget *parent)
    // Only minimise and maximise in the title bar: the window is left through "Ok".
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)
    , FIniFileName(iniFileName)
{
    setWindowTitle(QStringLiteral("Configura Impressora"));
    setModal(true);

    Label16 = RotuloNegrito(QStringLiteral("Outras 4 (balcao 4)"), this);
    Edit4 = new QLineEdit(this);
    Edit4->setFixedWidth(262);
    Label17 = RotuloNegrito(QStringLiteral("Tipo impressora"), this);
    tipo4 = new QLineEdit(this);
    tipo4->setFixedWidth(126);
    Label18 = new QLabel(QStringLiteral("BEMATECH, EPSON"), this);
    Button1 = new QPushButton(QStringLiteral("Ok"), this);

    auto *layout = new QGridLayout(this);
    layout->addWidget(Label16, 0, 0);
    layout->addWidget(Edit4, 0, 1, Qt::AlignLeft);
    layout->addWidget(Label17, 1, 0);
    layout->addWidget(tipo4, 1, 1, Qt::AlignLeft);
    layout->addWidget(Label18, 2, 1, Qt::AlignLeft);
    layout->addWidget(Button1, 3, 1, Qt::AlignRight);

    // The type is always upper case, whether typed, pasted or read from the file.
    connect(tipo4, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        // The setText below emits textChanged again, and that nested call finds the text already
        // upper case and stops here.
        if (upper == text)
            return;
        // setText moves the cursor to the end, so the position is restored to keep typing in the
        // middle of the text in place.
        const int cursor = tipo4->cursorPosition();
        tipo4->setText(upper);
        tipo4->setCursorPosition(cursor);
    });
    connect(Button1, &QPushButton::clicked, this, &TForm_impressora::Button1Click);
}

void TForm_impressora::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring from minimised, come from the window system and skip
    // the reload, so edits not yet saved are not overwritten from the file.
    if (!event->spontaneous())
        FormShow();
}

void TForm_impressora::FormShow()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    const TIniFile ini(FIniFileName);
    Edit4->setText(ini.ReadString(Secao, ChaveImpressora));
    tipo4->setText(ini.ReadString(Secao, ChaveTipo));
}

void TForm_impressora::Button1Click()
{
    try {
        // Writes are attempted in order, and an EPakumoError from either write skips the rest.
        TIniFile ini(FIniFileName);
        ini.WriteString(Secao, ChaveImpressora, Edit4->text());
        ini.WriteString(Secao, ChaveTipo, tipo4->text());
    } catch (const EPakumoError &e) {
        // Not shown to the operator; the values still apply to this run.
        qCWarning(lcServices).noquote() << e.text();
    }
    accept();
}

// Runs for accept and reject alike, before the base class closes the window.
void TForm_impressora::done(int result)
{
    if (OnAtualizarImpressora)
        OnAtualizarImpressora(Edit4->text(), tipo4->text());
    QDialog::done(result);
}
