/*
 * Turns a captured QR picture into a terminal drawing. Mostrar writes the PNG with QSaveFile and
 * sets the file private through ArquivosPrivados. It decodes the code's text from the bytes in
 * memory (Ler, using ZXing) and encodes that text again with libqrencode into half-block
 * characters (Desenhar). FConteudo holds the last decoded text until Remover clears it and deletes
 * the file.
 */
#include "QrCodeTerminal.h"

#include "ArquivosPrivados.h"
#include "ServicesLogging.h"

// Must be defined before the ZXing header it configures; the decoded text is then read as UTF-8 by
// QString::fromStdString.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <qrencode.h>

#include <QFile>
#include <QSaveFile>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMargem = 2; // quiet zone in modules; the terminal's dark background is part of it

} // namespace

TQrCodeTerminal::TQrCodeTerminal(QString arquivoPng)
    : FArquivoPng(std::move(arquivoPng))
{}

QString TQrCodeTerminal::Mostrar(const QByteArray &png)
{
    // Written in one step, so a reader never gets half a picture.
    QSaveFile arquivo(FArquivoPng);
    // A failed write is only logged; the code is still decoded and drawn from the bytes in memory.
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(png) != png.size() || !arquivo.commit())
        qCWarning(lcServices).noquote()
            << "QR code: não foi possível gravar" << FArquivoPng << arquivo.errorString();
    // A live login code; saved over an older picture, it would keep that one's mode.
    ArquivosPrivados::Arquivo(FArquivoPng);
    FConteudo = Ler(QImage::fromData(png));
    return FConteudo.isEmpty() ? QString() : Desenhar(FConteudo);
}

void TQrCodeTerminal::Remover()
{
    FConteudo.clear();
    if (QFile::exists(FArquivoPng) && !QFile::remove(FArquivoPng))
        qCWarning(lcServices).noquote() << "QR code: não foi possível apagar" << FArquivoPng;
}

QString TQrCodeTerminal::Ler(const QImage &imagem)
{
    if (imagem.isNull())
        return {};
    // Converted to 8-bit grey because the view is declared as Lum. bytesPerLine is passed as the
    // stride because Qt may pad each row.
    const QImage cinza = imagem.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView vista(cinza.constBits(), cinza.width(), cinza.height(), ZXing::ImageFormat::Lum,
                                 static_cast<int>(cinza.bytesPerLine()));
    const ZXing::Result lido = ZXing::ReadBarcode(
        vista, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(true));
    if (!lido.isValid())
        return {};
    return QString::fromStdString(lido.text());
}

QString TQrCodeTerminal::Desenhar(const QString &texto)
{
    const QByteArray dados = texto.toUtf8();
    // QRcode_free runs on every return through the unique_ptr. Version 0 lets libqrencode choose
    // the smallest symbol, at the lowest error-correction level.
    const std::unique_ptr<QRcode, void (*)(QRcode *)> codigo(
        QRcode_encodeData(static_cast<int>(dados.size()),
                          reinterpret_cast<const unsigned char *>(dados.constData()), 0, QR_ECLEVEL_L),
        QRcode_free);
    if (!codigo)
        return {};
    const int largura = codigo->width;
    // For example, a 21-module code gives a side of 25 with the margin of 2 on each side.
    const int lado = largura + 2 * kMargem;
    // Light modules (and the quiet zone) are the ones drawn.
    const auto claro = [&](int linha, int coluna) {
        const int y = linha - kMargem;
        const int x = coluna - kMargem;
        if (y < 0 || x < 0 || y >= largura || x >= largura)
            return true;
        // In libqrencode's data the low bit of each byte marks a dark module.
        return (codigo->data[y * largura + x] & 1) == 0;
    };
    QString saida;
    // Each text line covers two module rows, the upper and lower half of a cell. The side is odd
    // for every QR size, so on the last line the missing lower row counts as dark and is not
    // drawn: a side of 25 gives 13 lines.
    for (int linha = 0; linha < lado; linha += 2) {
        for (int coluna = 0; coluna < lado; ++coluna) {
            const bool cima = claro(linha, coluna);
            const bool baixo = linha + 1 < lado ? claro(linha + 1, coluna) : false;
            saida += cima ? (baixo ? u'█' : u'▀') : (baixo ? u'▄' : u' ');
        }
        saida += u'\n';
    }
    return saida;
}
