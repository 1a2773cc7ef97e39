// Qt's own texts and the network failures the operator reads, in Portuguese.
#include "services/TraducoesQt.h"
#include "services/TextoErroRede.h"

#include "support/QtPrinters.h"
#include "support/HttpStub.h"

#include <QApplication>
#include <QEventLoop>
#include <QLocale>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTcpServer>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using pakumo::test::HttpStub;

namespace {

// Drops the '&' shortcut markers so that a button text such as "&Sim" compares as "Sim".
QString semAtalho(QString texto)
{
    return texto.remove(u'&');
}

TEST(TraducoesQt, QtsOwnButtonsAndDialogsReadInPortuguese)
{
    const QLocale antes;
    ASSERT_TRUE(CarregarTraducoesQt());
    // CarregarTraducoesQt also sets pt_BR as the default locale, which the next line checks.
    EXPECT_TRUE(CarregarTraducoesQt()); // a second call keeps the one translator
    EXPECT_EQ(QLocale().name(), u"pt_BR"_s);

    // Buttons the program does not name itself come from the translations.
    QMessageBox box(QMessageBox::Question, u"Pakumo"_s, u"Deseja continuar?"_s,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(semAtalho(box.button(QMessageBox::Yes)->text()), u"Sim"_s);
    EXPECT_EQ(semAtalho(box.button(QMessageBox::No)->text()), u"Não"_s);
    EXPECT_EQ(semAtalho(box.button(QMessageBox::Cancel)->text()), u"Cancelar"_s);
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), u"Look in:"_s);

    // Other tests of this binary compare Qt's English texts.
    const QList<QTranslator *> instalados = qApp->findChildren<QTranslator *>();
    for (QTranslator *traducao : instalados) {
        QCoreApplication::removeTranslator(traducao);
        delete traducao;
    }
    QLocale::setDefault(antes);
    EXPECT_EQ(
        semAtalho(
            QMessageBox(QMessageBox::Question, {}, {}, QMessageBox::Yes).button(QMessageBox::Yes)->text()),
        u"Yes"_s);
}

// A real request's failure: what it means in Portuguese, then the library's own text.
TEST(TextoErroRede, SaysWhatFailedThenTheDetail)
{
    // The local stub server gives the not-found reply for the second case.
    HttpStub stub;
    QTcpServer fechado;
    ASSERT_TRUE(fechado.listen(QHostAddress::LocalHost));
    // The port of a server that listened and was then closed, so connecting to it is refused.
    QUrl semServidor(u"http://127.0.0.1/"_s);
    semServidor.setPort(fechado.serverPort());
    fechado.close();

    const struct
    {
        QUrl url;
        QNetworkReply::NetworkError erro;
        QString inicio;
    } casos[] = {
        {semServidor, QNetworkReply::ConnectionRefusedError, u"O servidor recusou a conexão"_s},
        {stub.baseUrl().resolved(QUrl(u"/versoes/pakumo/1.0.0.9.zip"_s)), QNetworkReply::ContentNotFoundError,
         u"Arquivo não encontrado no servidor"_s},
        {QUrl(u"http://pakumo.invalid/"_s), QNetworkReply::HostNotFoundError, u"Servidor não encontrado"_s},
    };
    QNetworkAccessManager rede;
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.url.toString().toStdString());
        QNetworkReply *resposta = rede.get(QNetworkRequest(caso.url));
        QEventLoop espera;
        QObject::connect(resposta, &QNetworkReply::finished, &espera, &QEventLoop::quit);
        // Waits only if the reply has not finished already, since otherwise the finished signal
        // would never come and the loop would not end.
        if (!resposta->isFinished())
            espera.exec();
        EXPECT_EQ(resposta->error(), caso.erro);
        const QString texto = TextoErroRede(resposta->error(), resposta->errorString());
        EXPECT_TRUE(texto.startsWith(caso.inicio)) << texto.toStdString();
        EXPECT_TRUE(texto.endsWith(u" ("_s + resposta->errorString() + u')')) << texto.toStdString();
        // Each reply is freed here; otherwise it would stay alive until the manager is destroyed.
        delete resposta;
    }
    // With no error there is nothing to explain, and the detail comes back unchanged.
    EXPECT_EQ(TextoErroRede(QNetworkReply::NoError, u"detalhe"_s), u"detalhe"_s);
}

} // namespace
