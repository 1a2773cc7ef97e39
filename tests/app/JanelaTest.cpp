// The main window's own handlers: picture registration, printer settings, closing and the log.
#include "ProgramaFixture.h"

#include "services/Form_impressora.h"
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

using namespace Qt::StringLiterals;
using namespace pakumo::test;

namespace {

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
    QTimer::singleShot(0, dialogo, [&] {
        if (caso.conteudo.isEmpty()) {
            dialogo->reject();
            return;
        }
        dialogo->selectFile(arquivo);
        static_cast<QDialog *>(dialogo)->accept(); // public in QDialog
    });
    (janela().*caso.botao)();

    EXPECT_EQ(caixas.Texts(), caso.caixas);
    const QByteArray guardada = (dao().*caso.guardada)();
    if (caso.guarda) {
        EXPECT_EQ(guardada, caso.conteudo);
        EXPECT_FALSE(janela().Image2->pixmap().isNull());
    } else {
        EXPECT_TRUE(guardada.isEmpty());
    }
}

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
                             return std::string(info.param.nome);
                         });

TEST_F(ProgramaTest, APictureThatCannotBeStoredIsAFailure)
{
    inicia();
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

    EXPECT_EQ(caixas.Texts(), QStringList{u"**** Falha ***** Tente outra imagem."_s});
}

TEST_F(ProgramaTest, PrinterSettingsFollowTheWindowHoweverItCloses)
{
    inicia();
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "Ok" : "closed");
        const QString nome = ok ? u"Elgin i9"_s : u"Balcão 4"_s;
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

        EXPECT_EQ(dao().impressora4, nome);
        EXPECT_EQ(dao().tipoimpressora4, u"EPSON"_s);
        const TIniFile ini(dao().IniFileName());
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
    EXPECT_EQ(caixas.Texts().size(), 2);
    EXPECT_FALSE(janela().isVisible());
}

TEST_F(ProgramaTest, TheLogTakesLinesFromAnyThreadInOrder)
{
    inicia();
    QThread *outra = QThread::create([this] {
        janela().AdicionarLog(u"10/05/2024 12:00:00 - PADARIA DA MARIA(5581998765432) \rsaEmAtendimento"_s);
        janela().AdicionarLog(u"---------------"_s);
    });
    outra->start();
    ASSERT_TRUE(outra->wait(kWaitMs));
    delete outra;
    janela().AdicionarLog(u"depois"_s);

    ASSERT_TRUE(aguarda([this] { return janela().Memo1->blockCount() == 4; }));
    EXPECT_EQ(
        janela().Memo1->toPlainText(),
        u"10/05/2024 12:00:00 - PADARIA DA MARIA(5581998765432) \nsaEmAtendimento\n---------------\ndepois"_s);
}
