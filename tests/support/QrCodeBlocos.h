#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace pakumo::test {

// A code printed with block characters (light modules drawn, two rows a line) as a picture a
// reader can read: each module 4 pixels, light white, dark black. A character that is no block
// gives a null picture.
inline QImage ImagemDosBlocos(const QString &blocos)
{
    const QStringList linhas = blocos.split(u'\n', Qt::SkipEmptyParts);
    if (linhas.isEmpty())
        return {};
    constexpr int kPx = 4;
    const int largura = static_cast<int>(linhas.first().size());
    QImage imagem(largura * kPx, static_cast<int>(linhas.size()) * 2 * kPx, QImage::Format_Grayscale8);
    imagem.fill(0);
    for (int l = 0; l < linhas.size(); ++l) {
        if (linhas[l].size() != largura)
            return {};
        for (int c = 0; c < largura; ++c) {
            bool cima = false;
            bool baixo = false;
            switch (linhas[l][c].unicode()) {
            case u'█':
                cima = baixo = true;
                break;
            case u'▀':
                cima = true;
                break;
            case u'▄':
                baixo = true;
                break;
            case u' ':
                break;
            default:
                return {};
            }
            for (int y = 0; y < 2 * kPx; ++y) {
                const bool claro = y < kPx ? cima : baixo;
                for (int x = 0; x < kPx; ++x)
                    imagem.setPixel(c * kPx + x, (2 * l) * kPx + y, claro ? 0xffffffffu : 0xff000000u);
            }
        }
    }
    return imagem;
}

} // namespace pakumo::test
