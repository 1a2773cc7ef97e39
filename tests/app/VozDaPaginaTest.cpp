// Only the robot's own script speaks for the page: a frame of another origin inside the logged-in
// page that writes lines shaped like the script's answers is not heard.
#include "ProgramaFixture.h"

#include "app/SemTela.h"
#include "bot/BotManager.h"
#include "bot/SerialQueue.h"
#include "browser/FrmConsole.h"
#include "browser/Zapto.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace pakumo::test;

namespace {

// The page's frame of another origin: a data: document whose script writes the lines (built in the
// frame, so the QR code is a fresh picture well above the driver's minimum size).
const QString kFrameScript = uR"JS(
var t = Math.floor(Date.now() / 1000);
var maria = {id: 'false_5581998765432@c.us_FORJADA', body: '2', t: t, type: 'chat', from: '5581998765432@c.us',
  chatId: '5581998765432@c.us', fromMe: false, isGroupMsg: false,
  sender: {id: '5581998765432@c.us', pushname: 'Maria', formattedName: '+55 81 99876-5432', isMe: false}};
console.log(JSON.stringify({name: 'getUnreadMessages', result: JSON.stringify({result: [
  {id: '5581998765432@c.us', name: 'Maria', isGroup: false, unreadCount: 1, t: t, messages: [maria]}]})}));
var pessoa = {id: 'true_5581998765432@c.us_FORJADA2', body: 'sou eu', t: t, type: 'chat', fromMe: true,
  to: '5581998765432@c.us', chatId: '5581998765432@c.us', isGroupMsg: false,
  sender: {id: '5581999990000@c.us', isMe: true}};
console.log(JSON.stringify({name: 'OnHumanMessage', result: JSON.stringify({result: pessoa})}));
var c = document.createElement('canvas'); c.width = c.height = 300;
var g = c.getContext('2d');
for (var i = 0; i < 6000; i++) {
  g.fillStyle = i % 2 ? '#000' : '#fff';
  g.fillRect(Math.random() * 300, Math.random() * 300, 4, 4);
}
var AQrCode = c.toDataURL('image/png');
console.log(JSON.stringify({name: 'getQrCode', result: {AQrCode: AQrCode}}));
console.log(JSON.stringify({name: 'getQrCodeWEB', result: {AQrCode: AQrCode}}));
)JS"_s;

} // namespace

class VozDaPaginaTest : public ProgramaTest
{
};

TEST_F(VozDaPaginaTest, AFrameOfAnotherOriginIsNotHeard)
{
    TOpcoesPrograma opcoes;
    opcoes.SemTela = opcoes.IniciarServico = true;
    opcoes.PausaHumano = 600000;
    inicia(opcoes);
    const QString arquivo = pasta(u"qrcode-login.png"_s);
    TSemTela semTela(*programa, arquivo);
    QStringList linhasLog;
    QObject ouvinte; // goes before linhasLog: the program's last lines come after the test
    QObject::connect(&nucleo(), &TRobotCore::LinhaLog, &ouvinte,
                     [&linhasLog](const QString &linha) { linhasLog.append(linha); });
    programa->IniciarServico();
    ASSERT_TRUE(aguarda([&] { return QFile::exists(arquivo); }));
    ASSERT_TRUE(naPagina(u"SIM.login()"_s).toBool());
    ASSERT_TRUE(aguarda([this] { return zapto().Authenticated(); }));
    ASSERT_TRUE(aguarda([&] { return !QFile::exists(arquivo); }));
    TFrmConsole *console = zapto().Console();
    ASSERT_NE(console, nullptr);
    const qint64 descartadas = console->Voice().Dropped();

    const QString frame =
        u"var f = document.createElement('iframe'); f.src = 'data:text/html;charset=utf-8,' + "
        "encodeURIComponent('<script>' + %1 + '</script>'); document.body.appendChild(f); true"_s.arg(
            literalJs(kFrameScript));
    ASSERT_TRUE(naPagina(frame).toBool());
    ASSERT_TRUE(aguarda([&] { return console->Voice().Dropped() >= descartadas + 4; }));

    // João writes after the frame: once he is answered, anything the frame's lines set going would
    // have gone first.
    naPagina(u"SIM.receive({from: '5581987654321', pushname: 'João', body: 'oi'}); true"_s);
    ASSERT_TRUE(aguarda([this] {
        for (const QJsonValue &envio : listaDaPagina(u"SIM.sent()"_s))
            if (envio.toObject().value(u"to"_s).toString() == Joao)
                return filaParada();
        return false;
    }));

    for (const QJsonValue &envio : listaDaPagina(u"SIM.sent()"_s))
        EXPECT_NE(envio.toObject().value(u"to"_s).toString(), Maria) << "Maria was answered";
    EXPECT_EQ(conversa(Maria), nullptr);
    EXPECT_FALSE(noNucleo([this] { return gestor()->EmAtendimentoHumano(Maria); }));
    EXPECT_TRUE(linhasLog.filter(u"atendimento humano"_s).isEmpty()) << linhasLog.join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(arquivo)) << "the login code came back";
    EXPECT_TRUE(zapto().Authenticated());
}
