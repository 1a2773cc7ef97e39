#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The login code for a person at a terminal: the page's captured picture is read back to its text
// (ZXing), drawn again with block characters (libqrencode) and kept as a PNG file until the login.
// Reading and drawing anew, rather than scaling the capture down, gives a code a phone reads from a
// terminal of any font.
class TQrCodeTerminal final
{
public:
    // arquivoPng: where the latest captured code is kept for the operator.
    explicit TQrCodeTerminal(QString arquivoPng);

    // A new captured code (PNG bytes): writes the file over the previous one and returns the code
    // drawn with block characters, or an empty text when the picture holds no readable code.
    QString Mostrar(const QByteArray &png);
    // The code is gone (logged in or closed): removes the file.
    void Remover();

    const QString &ArquivoPng() const { return FArquivoPng; }
    // The text of the last code read; empty when none.
    const QString &Conteudo() const { return FConteudo; }

    // The text of the first QR code in the picture; empty when there is none.
    static QString Ler(const QImage &imagem);
    // The code for texto with block characters, two modules a line, light modules drawn (for the
    // usual light text on a dark terminal) and a quiet zone of two modules; empty when it cannot be
    // encoded.
    static QString Desenhar(const QString &texto);

private:
    QString FArquivoPng;
    QString FConteudo;
};
