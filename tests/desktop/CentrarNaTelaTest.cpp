/*
 * Checks CentrarNaTela against the primary screen's available area. A window that fits ends up
 * centred, and one larger than the area is placed at the area's top-left corner.
 */
#include "desktop/CentrarNaTela.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(CentrarNaTela, MiddleOfTheScreenOrTopLeftWhenTooLarge)
{
    const QRect livre = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        QSize tamanho;
        bool cabe;
    } casos[] = {
        {QSize(311, 304), true},
        {livre.size() + QSize(100, 80), false},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.cabe ? "fits" : "too large");
        QWidget janela;
        janela.resize(caso.tamanho);
        CentrarNaTela(janela);
        janela.show();
        const QRect onde = janela.frameGeometry();
        // Centred before it was shown, when its frame was not known yet: off by half the frame at most.
        const QSize moldura = onde.size() - janela.size();
        if (caso.cabe) {
            EXPECT_LE(std::abs(onde.center().x() - livre.center().x()), moldura.width() / 2 + 1);
            EXPECT_LE(std::abs(onde.center().y() - livre.center().y()), moldura.height() / 2 + 1);
        } else {
            EXPECT_EQ(onde.topLeft(), livre.topLeft());
        }
    }
}

} // namespace
