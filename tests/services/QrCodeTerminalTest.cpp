// The login code for a terminal: read from a picture, drawn with blocks, kept as a file until the
// login.
#include "services/QrCodeTerminal.h"
#include "support/QrCodeBlocos.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <qrencode.h>

using namespace Qt::StringLiterals;
using namespace pakumo::test;

namespace {

// A picture of the code for texto as a page draws one: dark on white, scaled up, as PNG.
QByteArray PngDoCodigo(const QString &texto, int px = 7)
{
    const QByteArray dados = texto.toUtf8();
    QRcode *codigo =
        QRcode_encodeData(static_cast<int>(dados.size()),
                          reinterpret_cast<const unsigned char *>(dados.constData()), 0, QR_ECLEVEL_M);
    EXPECT_NE(codigo, nullptr);
    const int n = codigo->width;
    QImage imagem((n + 8) * px, (n + 8) * px, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (codigo->data[y * n + x] & 1)
                pintor.fillRect((x + 4) * px, (y + 4) * px, px, px, QColor(0x12, 0x2e, 0x31));
    pintor.end();
    QRcode_free(codigo);
    QByteArray png;
    QBuffer saida(&png);
    saida.open(QIODevice::WriteOnly);
    imagem.save(&saida, "PNG");
    return png;
}

QByteArray Conteudo(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(QrCodeTerminal, WhatIsReadFromThePictureIsWhatTheBlocksHold)
{
    const QString textos[] = {
        u"2@ZXhhbXBsZQ,abc=,def=,ghi="_s,
        u"Olá, ação: ✔ 👩🏼‍💼"_s,
        u"2@"_s + QString(86, u'K') + u","_s + QString(43, u'a') + u"=,"_s + QString(43, u'b') + u"=,"_s +
            QString(23, u'c') + u'=',
    };
    for (const QString &texto : textos) {
        SCOPED_TRACE(texto.toStdString());
        EXPECT_EQ(TQrCodeTerminal::Ler(QImage::fromData(PngDoCodigo(texto))), texto);
        const QString blocos = TQrCodeTerminal::Desenhar(texto);
        ASSERT_FALSE(blocos.isEmpty());
        // Every line as wide as the code with its quiet zone, nothing but blocks.
        const QImage impresso = ImagemDosBlocos(blocos);
        ASSERT_FALSE(impresso.isNull()) << blocos.toStdString();
        EXPECT_EQ(TQrCodeTerminal::Ler(impresso), texto);
    }
}

TEST(QrCodeTerminal, APictureWithoutACodeReadsAsNothing)
{
    QImage branca(200, 200, QImage::Format_RGB32);
    branca.fill(Qt::white);
    EXPECT_EQ(TQrCodeTerminal::Ler(branca), QString());
    EXPECT_EQ(TQrCodeTerminal::Ler(QImage()), QString());
}

TEST(QrCodeTerminal, TheFileHoldsTheLatestCodeUntilItIsRemoved)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    TQrCodeTerminal qr(pasta.filePath(u"qrcode-login.png"_s));

    const QByteArray primeiro = PngDoCodigo(u"2@primeiro"_s);
    const QString blocos = qr.Mostrar(primeiro);
    EXPECT_EQ(TQrCodeTerminal::Ler(ImagemDosBlocos(blocos)), u"2@primeiro"_s);
    EXPECT_EQ(qr.Conteudo(), u"2@primeiro"_s);
    EXPECT_EQ(Conteudo(qr.ArquivoPng()), primeiro);

    // A new code replaces the file.
    const QByteArray segundo = PngDoCodigo(u"2@segundo"_s);
    EXPECT_EQ(TQrCodeTerminal::Ler(ImagemDosBlocos(qr.Mostrar(segundo))), u"2@segundo"_s);
    EXPECT_EQ(Conteudo(qr.ArquivoPng()), segundo);

    // A picture nobody can read is still kept for the operator, with nothing to print.
    QImage branca(100, 100, QImage::Format_RGB32);
    branca.fill(Qt::white);
    QByteArray png;
    QBuffer saida(&png);
    saida.open(QIODevice::WriteOnly);
    branca.save(&saida, "PNG");
    EXPECT_EQ(qr.Mostrar(png), QString());
    EXPECT_EQ(qr.Conteudo(), QString());
    EXPECT_EQ(Conteudo(qr.ArquivoPng()), png);

    qr.Remover();
    EXPECT_FALSE(QFile::exists(qr.ArquivoPng()));
    qr.Remover(); // nothing there: no harm
}

} // namespace
