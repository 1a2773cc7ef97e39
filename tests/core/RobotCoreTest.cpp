// The robot's core on its thread: its data module is opened there, and what it sends reaches the
// driver's thread, in order, as queued calls.
#include "core/RobotCore.h"

#include "bot/BotManager.h"
#include "bot/MensagensBot.h"
#include "data/BotDAO.h"
#include "services/MessageBoxHook.h"
#include "support/ErpProgramFolder.h"
#include "support/TestDatabase.h"
#include "support/WaitUntil.h"
#include "whatsapp/ChatList.h"
#include "whatsapp/ZaptoSender.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace pakumo::test;

namespace {

// The driver's side: every call as it arrives, with the thread it arrived on.
class Driver final : public QObject, public IZaptoSender
{
public:
    struct Call
    {
        QString Command;
        QString To;
        QString Text;
        QThread *Thread;
    };
    std::vector<Call> Calls;

    void ReadMessages(const QString &vID) override { Calls.push_back({u"ReadMessages"_s, vID, {}, QThread::currentThread()}); }
    void Send(const QString &to, const QString &text, const QString &) override
    {
        Calls.push_back({u"Send"_s, to, text, QThread::currentThread()});
        if (AoEnviar)
            AoEnviar();
    }
    std::function<void()> AoEnviar;
    void SendFile(const QString &to, const QString &, const QString &text) override
    {
        Calls.push_back({u"SendFile"_s, to, text, QThread::currentThread()});
    }
    void SendBase64(const QString &, const QString &to, const QString &, const QString &text) override
    {
        Calls.push_back({u"SendBase64"_s, to, text, QThread::currentThread()});
    }
};

// Several contacts' chats in one list, each with one message.
TChatListPtr ChatsDe(const QStringList &ids, const QString &texto)
{
    QJsonArray chats;
    for (const QString &id : ids) {
        const QJsonObject mensagem{
            {u"id"_s, u"false_"_s + id + u"_1"_s},
            {u"body"_s, texto},
            {u"type"_s, u"chat"_s},
            {u"t"_s, 1},
            {u"from"_s, id},
            {u"sender"_s, QJsonObject{{u"id"_s, id}, {u"isMe"_s, false}, {u"pushname"_s, id}}}};
        chats.append(QJsonObject{{u"id"_s, id},
                                 {u"isGroup"_s, false},
                                 {u"kind"_s, u"chat"_s},
                                 {u"messages"_s, QJsonArray{mensagem}}});
    }
    return std::make_shared<const TChatList>(
        QString::fromUtf8(QJsonDocument(QJsonObject{{u"result"_s, chats}}).toJson(QJsonDocument::Compact)));
}

TChatListPtr ChatDe(const QString &id, const QString &texto)
{
    const QJsonObject mensagem{{u"id"_s, u"false_"_s + id + u"_1"_s},
                               {u"body"_s, texto},
                               {u"type"_s, u"chat"_s},
                               {u"t"_s, 1},
                               {u"from"_s, id},
                               {u"sender"_s, QJsonObject{{u"id"_s, id}, {u"isMe"_s, false}, {u"pushname"_s, u"Maria"_s}}}};
    const QJsonObject chat{
        {u"id"_s, id}, {u"isGroup"_s, false}, {u"kind"_s, u"chat"_s}, {u"messages"_s, QJsonArray{mensagem}}};
    return std::make_shared<const TChatList>(QString::fromUtf8(
        QJsonDocument(QJsonObject{{u"result"_s, QJsonArray{chat}}}).toJson(QJsonDocument::Compact)));
}

class RobotCoreTest : public ::testing::Test
{
protected:
    RobotCoreTest()
    {
        db.exec(u"insert into parametros (empresa, fantasia, fone, google_chave, motoboy_horaini_funcionamento, "
                "motoboy_horafin_funcionamento, lisqueta_tempocoleta, lisqueta_calculokm) values (1, 'KESTRAL "
                "MOTOS', '(81) 3333-4444', 'chave', '00:00:00', '23:59:59', 30, 'R')"_s);
        db.exec(u"insert into cidade (codigo, nome, uf) values (1, 'RECIFE', 'PE')"_s);
        db.exec(u"insert into cliente (codigo, razao, tipo_calculo, latitude, longitude, forma_pagto, fone1, ativo, "
                "opcao, endereco, numero, cidade) values (1, 'PADARIA DA MARIA', 'AUTOMATICO', -8.05, -34.9, '1', "
                "'81 99876-5432', 'S', 'CLIENTE', 'RUA DA HORA', '120', 1)"_s);
        pasta.writeProfile(u"LOJA"_s, profileFor(db));
        pasta.writeIni(u"LOJA"_s);
    }

    TMessageBoxRecorder caixas;
    TestDatabase db;
    ProgramFolder pasta;
    Driver driver;
};

} // namespace

TEST_F(RobotCoreTest, WorksOnItsOwnThreadAndSendsThroughTheDriversThreadInOrder)
{
    TRobotCoreOptions opcoes;
    opcoes.PastaPrograma = pasta.path();
    TRobotCore nucleo(driver, &driver, opcoes);
    bool pronto = false;
    bool servico = false;
    QObject::connect(&nucleo, &TRobotCore::Pronto, &nucleo, [&] { pronto = true; });
    QObject::connect(&nucleo, &TRobotCore::ServicoPronto, &nucleo, [&] { servico = true; });
    nucleo.Iniciar();
    nucleo.IniciarServico();
    ASSERT_TRUE(waitUntil([&] { return pronto && servico; }, 30000));
    EXPECT_TRUE(caixas.Texts().isEmpty()) << caixas.Texts().join(u'\n').toStdString();

    // The data module, its connection and the manager belong to the core's thread.
    QThread *linha = nullptr;
    QThread *doGestor = nullptr;
    nucleo.NaLinha([&] {
        linha = QThread::currentThread();
        doGestor = nucleo.Gestor()->thread();
    });
    EXPECT_EQ(linha, &nucleo.Linha());
    EXPECT_NE(linha, QThread::currentThread());
    EXPECT_EQ(doGestor, linha);

    const QString maria = u"5581998765432@c.us"_s;
    {
        // The list goes when the driver's event returns; the core keeps its own copy.
        const TChatListPtr chats = ChatDe(maria, u"oi"_s);
        nucleo.TomarChatList(chats);
    }
    ASSERT_TRUE(waitUntil([&] { return driver.Calls.size() >= 2; }, 30000));
    ASSERT_EQ(driver.Calls.size(), 2u);
    EXPECT_EQ(driver.Calls[0].Command, u"ReadMessages"_s);
    EXPECT_EQ(driver.Calls[1].Command, u"Send"_s);
    EXPECT_EQ(driver.Calls[1].To, maria);
    EXPECT_EQ(driver.Calls[1].Text, MensagensBot::Menu_Principal(u"PADARIA DA MARIA"_s, u"KESTRAL MOTOS"_s,
                                                                 u"das 00:00 às 23:59"_s));
    for (const auto &chamada : driver.Calls)
        EXPECT_EQ(chamada.Thread, QThread::currentThread()) << chamada.Command.toStdString();
    ASSERT_TRUE(waitUntil([&] { return nucleo.Conversas() == 1; }, 30000));
    EXPECT_EQ(nucleo.EmEspera(), 0);
}

TEST_F(RobotCoreTest, ARoundsConversationsAreInTheErpBeforeAnyOfItsRepliesLeaves)
{
    TRobotCoreOptions opcoes;
    opcoes.PastaPrograma = pasta.path();
    TRobotCore nucleo(driver, &driver, opcoes);
    bool servico = false;
    QObject::connect(&nucleo, &TRobotCore::ServicoPronto, &nucleo, [&] { servico = true; });
    nucleo.Iniciar();
    nucleo.IniciarServico();
    ASSERT_TRUE(waitUntil([&] { return servico; }, 30000));
    for (int i : {1, 2})
        db.exec(u"insert into cliente (codigo, razao, tipo_calculo, latitude, longitude, forma_pagto, fone1, "
                u"ativo, "
                "opcao, endereco, numero, cidade) values (%1, 'LOJA %1', 'AUTOMATICO', -8.05, -34.9, '1', "
                "'81 91111-000%1', 'S', 'CLIENTE', 'RUA DA HORA', '12%1', 1)"_s.arg(i + 1));

    // Each send looks at what the ERP holds at that moment.
    QSqlDatabase verificacao = db.connection();
    std::vector<int> gravadas;
    driver.AoEnviar = [&] {
        QSqlQuery q(verificacao);
        q.exec(u"select count(*) from tbl_conversa"_s);
        gravadas.push_back(q.next() ? q.value(0).toInt() : -1);
    };
    const QStringList contatos{u"5581998765432@c.us"_s, u"5581911110001@c.us"_s, u"5581911110002@c.us"_s};
    nucleo.TomarChatList(ChatsDe(contatos, u"oi"_s));
    ASSERT_TRUE(waitUntil([&] { return gravadas.size() >= 3; }, 30000));
    EXPECT_EQ(gravadas, (std::vector<int>{3, 3, 3}));
}
