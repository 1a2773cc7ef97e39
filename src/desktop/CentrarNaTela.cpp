#include "desktop/CentrarNaTela.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void CentrarNaTela(QWidget &janela)
{
    const QScreen *tela = janela.screen() ? janela.screen() : QGuiApplication::primaryScreen();
    if (!tela)
        return;
    const QRect livre = tela->availableGeometry();
    // Before the first show the frame is not known yet; the window's own size is then the best guess.
    const QSize tamanho = janela.frameGeometry().size().expandedTo(janela.size());
    const int x = std::max(livre.left(), livre.left() + (livre.width() - tamanho.width()) / 2);
    const int y = std::max(livre.top(), livre.top() + (livre.height() - tamanho.height()) / 2);
    janela.move(x, y);
}
