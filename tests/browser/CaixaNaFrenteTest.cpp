// A question asked from a window kept on top comes up in front of it, as the active window, with
// that window as its parent, and reads in Portuguese.
#include "desktop/MessageBoxDialog.h"
#include "services/TraducoesQt.h"
#include "browser/FrmConfigNetWork.h"
#include "browser/FrmQRCode.h"
#include "whatsapp/ZaptoText.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What the box looked like while it waited for the answer.
struct TVisto
{
    bool caixa = false;
    QWidget *pai = nullptr;
    bool visivel = false;
    bool ativa = false;
    bool naFrente = false; // kept on top like the window that asked
    QString texto;
    QStringList botoes;
};

struct TCaso
{
    const char *nome;
    std::function<std::unique_ptr<QWidget>()> cria;
    std::function<void(QWidget &)> pergunta;
    QString texto;
};

void PrintTo(const TCaso &caso, std::ostream *os)
{
    *os << caso.nome;
}

class CaixaNaFrenteTest : public ::testing::TestWithParam<TCaso>
{
protected:
    void SetUp() override
    {
        TTranslatorZapto().SetTranslator(TL_Portugues_BR);
        ASSERT_TRUE(CarregarTraducoesQt());
        FAnterior = SetMessageBoxHandler(ShowMessageBoxDialog);
    }
    void TearDown() override
    {
        SetMessageBoxHandler(std::move(FAnterior));
        // The other tests of this binary read Qt's own texts in English.
        for (QTranslator *traducao : qApp->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(traducao);
            delete traducao;
        }
        QLocale::setDefault(FLocale);
    }

    const QLocale FLocale;
    TMessageBoxHandler FAnterior;
};

TEST_P(CaixaNaFrenteTest, TheBoxIsTheActiveWindowInFrontOfTheOneThatAsked)
{
    const TCaso &caso = GetParam();
    // The main window behind, as in the program.
    QWidget principal;
    principal.resize(400, 300);
    principal.show();
    std::unique_ptr<QWidget> janela = caso.cria();
    janela->show();
    janela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));

    TVisto visto;
    QTimer olhar;
    olhar.setInterval(10);
    QObject::connect(&olhar, &QTimer::timeout, [&] {
        auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!caixa || !caixa->isVisible() || QApplication::activeWindow() != caixa)
            return; // not up yet (or never: the test then fails on what was seen)
        olhar.stop();
        visto.caixa = true;
        visto.pai = caixa->parentWidget();
        visto.visivel = caixa->isVisible();
        visto.ativa = caixa->isActiveWindow();
        visto.naFrente = caixa->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        visto.texto = caixa->text();
        for (QAbstractButton *botao : caixa->buttons())
            visto.botoes << botao->text();
        caixa->button(QMessageBox::No)->click();
    });
    // A box that never becomes active must not hang the test.
    QTimer::singleShot(10000, &principal, [] {
        if (QWidget *caixa = QApplication::activeModalWidget())
            caixa->close();
    });
    olhar.start();
    caso.pergunta(*janela);

    ASSERT_TRUE(visto.caixa) << "no active message box came up";
    EXPECT_EQ(visto.pai, janela.get());
    EXPECT_TRUE(visto.visivel);
    EXPECT_TRUE(visto.ativa);
    EXPECT_TRUE(visto.naFrente);
    EXPECT_EQ(visto.texto, caso.texto);
    visto.botoes.sort();
    EXPECT_EQ(visto.botoes, (QStringList{u"Não"_s, u"Sim"_s}));
    // No keeps the window that asked.
    EXPECT_TRUE(janela->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Janelas, CaixaNaFrenteTest,
    ::testing::Values(TCaso{"login_window_cancel", [] { return std::unique_ptr<QWidget>(new TFrmQRCode); },
                            [](QWidget &janela) { janela.close(); },
                            u"Cancelar entrada ao Servidor de serviço?"_s},
                      TCaso{"network_window_save",
                            [] { return std::unique_ptr<QWidget>(new TFrmConfigNetWork); },
                            [](QWidget &janela) { static_cast<TFrmConfigNetWork &>(janela).BntOk->click(); },
                            u"Deseja realmente aplicar essas configurações?"_s}),
    [](const ::testing::TestParamInfo<TCaso> &info) { return std::string(info.param.nome); });

} // namespace
