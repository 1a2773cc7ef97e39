// Without a display (--headless): the login code printed for a terminal and kept as a file until the
// login, the window's log on standard output, and SIGTERM closing the program as "Sair" does.
#include "ProgramaFixture.h"

#include "app/SemTela.h"
#include "services/QrCodeTerminal.h"
#include "support/QrCodeBlocos.h"
#include "browser/FrmConsole.h"
#include "browser/Zapto.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace pakumo::test;

namespace {

const QString kAviso = u"Leia o QR code de login"_s;

// The text of the last code printed after its notice in saida; empty when none was.
QString CodigoImpresso(const QString &saida)
{
    const QStringList linhas = saida.split(u'\n');
    qsizetype i = -1;
    for (qsizetype l = 0; l < linhas.size(); ++l) {
        if (linhas[l].contains(kAviso))
            i = l;
    }
    if (i < 0)
        return {};
    static const QRegularExpression blocos(u"^[█▀▄ ]+$"_s);
    QString codigo;
    for (qsizetype l = i + 1; l < linhas.size() && blocos.match(linhas[l]).hasMatch(); ++l)
        codigo += linhas[l] + u'\n';
    return TQrCodeTerminal::Ler(ImagemDosBlocos(codigo));
}

} // namespace

class SemTelaTest : public ProgramaTest
{
};

TEST_F(SemTelaTest, TheCodeOnThePageIsPrintedAndKeptInAFileUntilTheLogin)
{
    TOpcoesPrograma opcoes;
    opcoes.SemTela = opcoes.IniciarServico = true;
    inicia(opcoes);
    const QString arquivo = pasta(u"qrcode-login.png"_s);
    TSemTela semTela(*programa, arquivo);

    testing::internal::CaptureStdout();
    programa->IniciarServico();
    const bool mostrado = aguarda([&] { return QFile::exists(arquivo); });
    QString saida = QString::fromStdString(testing::internal::GetCapturedStdout());
    ASSERT_TRUE(mostrado) << saida.toStdString();
    // The log line of the start went to standard output too.
    EXPECT_TRUE(saida.contains(u" - Serviço iniciado\n"_s)) << saida.toStdString();
    const QString payload = naPagina(u"SIM.qrPayload()"_s).toString();
    ASSERT_TRUE(payload.startsWith(u"2@"_s)) << payload.toStdString();
    EXPECT_EQ(CodigoImpresso(saida), payload) << saida.toStdString();
    EXPECT_TRUE(saida.contains(arquivo)) << saida.toStdString();
    QFile png(arquivo);
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    EXPECT_EQ(TQrCodeTerminal::Ler(QImage::fromData(png.readAll())), payload);
    png.close();

    // A new code on the page replaces the printed one and the file.
    testing::internal::CaptureStdout();
    const QString novo =
        naPagina(u"SimQrCode.draw(document.getElementById('qr-canvas'), 'outra referência')"_s).toString();
    ASSERT_NE(novo, payload);
    const bool trocado = aguarda([&] {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) && TQrCodeTerminal::Ler(QImage::fromData(f.readAll())) == novo;
    });
    saida = QString::fromStdString(testing::internal::GetCapturedStdout());
    ASSERT_TRUE(trocado);
    EXPECT_EQ(CodigoImpresso(saida), novo) << saida.toStdString();

    // Logged in: the file goes.
    ASSERT_TRUE(naPagina(u"SIM.login()"_s).toBool());
    EXPECT_TRUE(aguarda([this] { return zapto().Authenticated(); }));
    EXPECT_TRUE(aguarda([&] { return !QFile::exists(arquivo); }));
}

// Pakumo --headless as a system service runs it: no display asked for, the service starts by itself,
// the page logs in, and SIGTERM ends it through the window's close with exit code 0.
TEST_F(SemTelaTest, HeadlessProgramServesAndStopsCleanlyOnSigterm)
{
    QProcess programa;
    // Bytes first: a block character split between two reads must not be decoded in halves.
    QByteArray bytes;
    QString saida;
    QObject::connect(&programa, &QProcess::readyReadStandardOutput, &programa, [&] {
        bytes += programa.readAllStandardOutput();
        saida = QString::fromUtf8(bytes);
    });
    iniciaSemTela(programa, u"qr=0&autologin=3"_s);
    ASSERT_TRUE(programa.waitForStarted());

    const bool conectado = aguarda([&] { return saida.contains(u" - WhatsApp conectado: "_s); }, 120000);
    ASSERT_TRUE(conectado) << saida.toStdString() << programa.readAllStandardError().toStdString();
    EXPECT_TRUE(saida.contains(u" - Serviço iniciado\n"_s)) << saida.toStdString();
    // Before the login the code was printed; after it the file is gone.
    EXPECT_TRUE(CodigoImpresso(saida).startsWith(u"2@"_s)) << saida.toStdString();
    EXPECT_TRUE(aguarda([&] { return !QFile::exists(pasta(u"qrcode-login.png"_s)); }));

    ::kill(static_cast<pid_t>(programa.processId()), SIGTERM);
    ASSERT_TRUE(aguarda([&] { return programa.state() == QProcess::NotRunning; }, 120000));
    bytes += programa.readAllStandardOutput();
    saida = QString::fromUtf8(bytes);
    EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(programa.exitCode(), 0) << programa.readAllStandardError().toStdString();
    const qsizetype sinal = saida.indexOf(u" - SIGTERM recebido: encerrando\n"_s);
    const qsizetype fim = saida.indexOf(u" - Navegador encerrado; programa finalizando\n"_s);
    EXPECT_GE(sinal, 0) << saida.toStdString();
    EXPECT_GT(fim, sinal) << saida.toStdString();
}
