// The main window's own handlers: picture registration, printer settings, closing and the log.
#include "ProgramaFixture.h"

#include "desktop/Form_impressora.h"
#include "services/IniFile.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace pakumo::test;

namespace {

// Encodes a 24x16 dark green frame in memory, in the named Qt image format; the same bytes are
// written to the chosen file and expected back from the DAO when the case stores the picture.
QByteArray imagem(const char *formato)
{
    QImage quadro(24, 16, QImage::Format_RGB32);
    quadro.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer saida(&bytes);
    saida.open(QIODevice::WriteOnly);
    quadro.save(&saida, formato);
    return bytes;
}

// WCAG 2 relative luminance of an sRGB colour.
double Luminancia(const QColor &cor)
{
    // Linearises one sRGB channel given in 0..1: 0.5 becomes ((0.5+0.055)/1.055)^2.4 ≈ 0.214,
    // while values up to 0.03928 are only divided by 12.92.
    const auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * canal(cor.redF()) + 0.7152 * canal(cor.greenF()) + 0.0722 * canal(cor.blueF());
}

double Contraste(const QColor &a, const QColor &b)
{
    const double la = Luminancia(a);
    const double lb = Luminancia(b);
    // Adds 0.05 to each luminance and divides the lighter by the darker, so the order of a and b
    // does not matter; white on black gives 1.05/0.05 = 21, and grey 0xAAAAAA (luminance about
    // 0.40) on black gives about 9.0.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// One row of the parametrised picture test: the window handler to call, the DAO getter that reads
// the stored picture back, the file's bytes and name, the boxes expected in order, and whether the
// picture must end up stored.
struct CasoImagem
{
    const char *nome;
    void (TfrmPrincipal::*botao)();
    QByteArray (TBotDAO::*guardada)();
    QByteArray conteudo; // empty: the operator cancels the dialog
    QString arquivo;
    QStringList caixas;
    bool guarda;
};

void PrintTo(const CasoImagem &caso, std::ostream *os)
{
    *os << caso.nome;
}

} // namespace

class JanelaImagemTest : public ProgramaTest, public ::testing::WithParamInterface<CasoImagem>
{
};

TEST_P(JanelaImagemTest, RegistersTheChosenPictureInItsOwnFormat)
{
    const CasoImagem &caso = GetParam();
    inicia();
    const QString arquivo = pasta(caso.arquivo);
    {
        QFile saida(arquivo);
        ASSERT_TRUE(saida.open(QIODevice::WriteOnly));
        saida.write(caso.conteudo);
    }

    QFileDialog *dialogo = janela().OpenPictureDialog1;
    // The handler opens the dialog modally and does not return until it closes, so the answer is
    // queued on a zero timer that runs inside the dialog's own event loop.
    QTimer::singleShot(0, dialogo, [&] {
        if (caso.conteudo.isEmpty()) {
            dialogo->reject();
            return;
        }
        dialogo->selectFile(arquivo);
        static_cast<QDialog *>(dialogo)->accept(); // public in QDialog
    });
    (janela().*caso.botao)();

    // Waits until at least as many boxes as expected have shown; this returns at once for the
    // cancelled case, which expects none. The exact list is compared next.
    aguarda([&] { return caixas.Texts().size() >= caso.caixas.size(); });
    EXPECT_EQ(caixas.Texts(), caso.caixas);
    const QByteArray guardada = noNucleo([&] { return (dao().*caso.guardada)(); });
    // A stored picture must equal the file byte for byte, in its own format, and be shown in
    // Image2; a failed or cancelled case leaves nothing stored.
    if (caso.guarda) {
        EXPECT_EQ(guardada, caso.conteudo);
        EXPECT_FALSE(janela().Image2->pixmap().isNull());
    } else {
        EXPECT_TRUE(guardada.isEmpty());
    }
}

// The not_a_picture case gives a .jpg name to bytes that are no image, so the extension alone does
// not get a file accepted.
INSTANTIATE_TEST_SUITE_P(Imagens, JanelaImagemTest,
                         ::testing::Values(CasoImagem{"png_address",
                                                      &TfrmPrincipal::SpeedButton3Click,
                                                      &TBotDAO::MostrarEndereco,
                                                      imagem("PNG"),
                                                      u"mapa.png"_s,
                                                      {u"Endereço cadastrado com sucesso!"_s},
                                                      true},
                                           CasoImagem{"jpeg_prices",
                                                      &TfrmPrincipal::SpeedButton2Click,
                                                      &TBotDAO::MostrarPromocoes,
                                                      imagem("JPEG"),
                                                      u"tabela.jpg"_s,
                                                      {u"Tabela de preço cadastrada com sucesso!"_s},
                                                      true},
                                           CasoImagem{"not_a_picture",
                                                      &TfrmPrincipal::SpeedButton3Click,
                                                      &TBotDAO::MostrarEndereco,
                                                      QByteArray("isto não é uma imagem"),
                                                      u"mapa.jpg"_s,
                                                      {u"**** Falha ***** Tente outra imagem."_s},
                                                      false},
                                           CasoImagem{"cancelled",
                                                      &TfrmPrincipal::SpeedButton3Click,
                                                      &TBotDAO::MostrarEndereco,
                                                      QByteArray(),
                                                      u"nada.png"_s,
                                                      {},
                                                      false}),
                         [](const ::testing::TestParamInfo<CasoImagem> &info) {
                             // Case names become the test names, so nome may hold only letters,
                             // digits and underscores.
                             return std::string(info.param.nome);
                         });

TEST_F(ProgramaTest, APictureThatCannotBeStoredIsAFailure)
{
    inicia();
    // Dropping tbl_endereco makes storing fail for a valid PNG, so the failure box here comes from
    // the database step, not from reading the image.
    db.exec(u"drop table tbl_endereco"_s);
    const QString arquivo = pasta(u"mapa.png"_s);
    {
        QFile saida(arquivo);
        ASSERT_TRUE(saida.open(QIODevice::WriteOnly));
        saida.write(imagem("PNG"));
    }
    QFileDialog *dialogo = janela().OpenPictureDialog1;
    QTimer::singleShot(0, dialogo, [&] {
        dialogo->selectFile(arquivo);
        static_cast<QDialog *>(dialogo)->accept(); // public in QDialog
    });
    janela().SpeedButton3->click();

    ASSERT_TRUE(aguarda([this] { return !caixas.Texts().isEmpty(); }));
    EXPECT_EQ(caixas.Texts(), QStringList{u"**** Falha ***** Tente outra imagem."_s});
}

TEST_F(ProgramaTest, PrinterSettingsFollowTheWindowHoweverItCloses)
{
    inicia();
    // Cancelling runs first, while OUTRAS4 is still empty in the INI; in the other order, the
    // cancelled round would find the Ok round's name there. Either way the DAO takes the form's
    // values, with the type uppercased.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "Ok" : "closed");
        const QString nome = ok ? u"Elgin i9"_s : u"Balcão 4"_s;
        // trigger() blocks while the modal form is open, so the form is filled and closed from a
        // zero timer; a failing ASSERT there only leaves the lambda.
        QTimer::singleShot(0, &janela(), [&] {
            auto *form = qobject_cast<TForm_impressora *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            form->Edit4->setText(nome);
            form->tipo4->setText(u"epson"_s);
            if (ok)
                form->Button1->click();
            else
                form->reject();
        });
        janela().Impressora1->trigger();

        EXPECT_EQ(noNucleo([this] { return dao().impressora4; }), nome);
        EXPECT_EQ(noNucleo([this] { return dao().tipoimpressora4; }), u"EPSON"_s);
        const TIniFile ini(programa->ArquivoIni());
        EXPECT_EQ(ini.ReadString(u"IMPRESSORAS"_s, u"OUTRAS4"_s), ok ? nome : QString());
    }
}

TEST_F(ProgramaTest, SairAsksBeforeClosingAndNoKeepsTheWindow)
{
    inicia();
    caixas.SetAnswer(TModalResult::mrNo);
    janela().Sai1->trigger();
    EXPECT_EQ(caixas.Texts(), QStringList{u"Deseja Finalizar a aplicação?"_s});
    EXPECT_TRUE(janela().isVisible());

    caixas.SetAnswer(TModalResult::mrYes);
    janela().Sai1->trigger();
    // The Yes round asks the same question again, so there are two texts in all, and the window is
    // then hidden.
    EXPECT_EQ(caixas.Texts().size(), 2);
    EXPECT_FALSE(janela().isVisible());
}

TEST_F(ProgramaTest, TheLogTakesLinesFromAnyThreadInOrder)
{
    inicia();
    // The other thread's two lines are logged and that thread is joined before the main thread
    // logs, so depois must come last.
    QThread *outra = QThread::create([this] {
        janela().AdicionarLog(u"10/05/2024 12:00:00 - PADARIA DA MARIA(5581998765432) \rsaEmAtendimento"_s);
        janela().AdicionarLog(u"---------------"_s);
    });
    outra->start();
    ASSERT_TRUE(outra->wait(kWaitMs));
    delete outra;
    janela().AdicionarLog(u"depois"_s);

    // Four blocks, not three: the \r in the first line becomes a line break in the memo, as the
    // expected text shows.
    ASSERT_TRUE(aguarda([this] { return janela().Memo1->blockCount() == 4; }));
    EXPECT_EQ(
        janela().Memo1->toPlainText(),
        u"10/05/2024 12:00:00 - PADARIA DA MARIA(5581998765432) \nsaEmAtendimento\n---------------\ndepois"_s);
}

// The status is the operator's sign that the robot works: its light grey (and the log's title) must
// read on the window's background, measured on the window as drawn.
TEST_F(ProgramaTest, TheStatusAndTheLogTitleReadOnTheBackground)
{
    inicia();
    const QImage tela = janela().grab().toImage();
    for (QLabel *rotulo : {janela().Label3, janela().lblStatus}) {
        SCOPED_TRACE(rotulo->text().toStdString());
        const QColor texto = rotulo->palette().color(QPalette::WindowText);
        EXPECT_EQ(texto, QColor(0xAA, 0xAA, 0xAA)); // the colour the window asks for
        const QRect area(rotulo->mapTo(&janela(), QPoint(0, 0)), rotulo->size());
        // The label plus a 3-pixel ring must lie inside the grab, because the loop below reads
        // every pixel of that enlarged rectangle.
        ASSERT_TRUE(tela.rect().contains(area.adjusted(-3, -3, 3, 3)));

        // The background: a ring around the label and the label's own top and bottom rows, where no
        // letter reaches; the lightest of it is the worst case.
        QColor fundo = Qt::black;
        QColor maisClaro = Qt::black;
        for (int y = area.top() - 3; y <= area.bottom() + 3; ++y)
            for (int x = area.left() - 3; x <= area.right() + 3; ++x) {
                const QColor pixel = tela.pixelColor(x, y);
                // The letter zone is the label minus two rows at the top and bottom, at full
                // width; every other pixel read counts as background, and both zones keep their
                // lightest pixel.
                const bool letra = area.adjusted(0, 2, 0, -2).contains(x, y);
                if (letra) {
                    if (Luminancia(pixel) > Luminancia(maisClaro))
                        maisClaro = pixel;
                } else if (Luminancia(pixel) > Luminancia(fundo)) {
                    fundo = pixel;
                }
            }
        // The letters are drawn, in that colour.
        EXPECT_LE(std::abs(maisClaro.red() - texto.red()), 24) << maisClaro.name().toStdString();
        // The text colour is measured against the lightest background pixel, the worst case, and
        // must reach at least 4.5.
        const double razao = Contraste(texto, fundo);
        RecordProperty(rotulo == janela().lblStatus ? "contraste_lblStatus" : "contraste_Label3",
                       QString::number(razao, 'f', 2).toStdString());
        EXPECT_GE(razao, 4.5) << "text " << texto.name().toStdString() << " on "
                              << fundo.name().toStdString();
    }
}

// The robot's emoji (customers' names carry them too) are drawn in colour in the log, not as empty
// boxes: the colour emoji font of the set-up is there and the log's font falls back to it.
TEST_F(ProgramaTest, EmojiInTheLogAreDrawnInColour)
{
    inicia();
    janela().AdicionarLog(u"10/05/2024 12:00:00 - Bia \U0001F6F5\U0001F355(5581955554444) "_s);
    // Runs pending events so the new line is in the viewport before it is grabbed.
    QCoreApplication::processEvents();
    const QImage log = janela().Memo1->viewport()->grab().toImage();
    int coloridos = 0;
    // Scans only the top 40 rows, where the first line sits, counting pixels with HSV saturation
    // above 100 on Qt's 0–255 scale; more than 20 such pixels show the emoji were drawn in colour.
    for (int y = 0; y < std::min(log.height(), 40); ++y)
        for (int x = 0; x < log.width(); ++x)
            if (log.pixelColor(x, y).hsvSaturation() > 100)
                ++coloridos;
    EXPECT_GT(coloridos, 20);
}
