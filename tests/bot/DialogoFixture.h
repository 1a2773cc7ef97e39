#pragma once

#include "bot/BotManager.h"
#include "bot/Dialogo.h"
#include "bot/SerialQueue.h" // BotManager.h uses it inline
#include "data/BotDAO.h"
#include "geo/GeoSettings.h"
#include "services/MessageBoxHook.h"
#include "support/HttpStub.h"
#include "support/MariaDbServer.h"
#include "support/TestDatabase.h"
#include "whatsapp/ZaptoSender.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace pakumo::test {

// One driver command as the dialogue handed it over.
struct Envio
{
    QString operacao; // "Send", "SendFile" or "SendBase64"
    QString para;
    QString texto;   // message or caption
    QString anexo;   // file path, or the whole data address for SendBase64
    QString etapa;   // Send's third argument
    QString arquivo; // SendBase64's file name
};

// The dialogue's way out, kept in order.
class SendLog final : public IZaptoSender
{
public:
    void ReadMessages(const QString &vID) override { lidos.append(vID); }
    void Send(const QString &PNumberPhone, const QString &PMessage, const QString &PEtapa) override
    {
        envios.push_back({QStringLiteral("Send"), PNumberPhone, PMessage, {}, PEtapa, {}});
    }
    void SendFile(const QString &PNumberPhone, const QString &PFileName, const QString &PMessage) override
    {
        envios.push_back({QStringLiteral("SendFile"), PNumberPhone, PMessage, PFileName, {}, {}});
    }
    void SendBase64(const QString &vBase64, const QString &vNum, const QString &vFileName,
                    const QString &vMess) override
    {
        envios.push_back({QStringLiteral("SendBase64"), vNum, vMess, vBase64, {}, vFileName});
    }

    QStringList lidos;
    std::vector<Envio> envios;
};

// What the customer writes and every text the robot answers with, in order.
struct Fala
{
    QString cliente;
    QStringList robo;
};

// The registered customer of the fixture: code 42, "  PADARIA CENTRAL " in the ERP, priced
// automatically, registered at "RUA DO SOL, 10, BOA VISTA, RECIFE" (-8.00, -34.90), phone
// "81 99876-5432"; WhatsApp id Cliente.
inline const QString Cliente = QStringLiteral("5581998765432@c.us");
// A customer who types the value of the run (code 43, "MERCADO AZUL", no address, phone
// "81 3222-1111").
inline const QString ClienteDigita = QStringLiteral("558132221111@c.us");
// A number that is no customer.
inline const QString Desconhecido = QStringLiteral("5581911112222@c.us");

// The registered customer's address, and the address search's two candidates for "Av. Brasil, 500"
// (typed as EnderecoBrasil), as the search replies, as the robot lists them, and the second one chosen.
inline const QString EnderecoCadastrado = QStringLiteral("RUA DO SOL, 10, BOA VISTA, RECIFE");
inline const QString EnderecoBrasil = QStringLiteral("AV. BRASIL,500,BOA VIAGEM,RECIFE");
inline const QString CandidatosBrasil =
    QStringLiteral("Av. Brasil, 500 - Pina, Recife - PE, 51011-000, Brazil#-8,3#-34,9|"
                   "Av. Brasil, 500 - Boa Viagem, Recife - PE, 51020-000, Brazil#-8,1#-34,9");
inline const QString ListagemBrasil =
    QString::fromUtf16(u"1\uFE0F\u20E3 Av. Brasil, 500 - Pina, Recife - PE, 51011-000,\\n"
                       u"2\uFE0F\u20E3 Av. Brasil, 500 - Boa Viagem, Recife - PE, 51020-000,\\n");
inline const QString BoaViagem =
    QStringLiteral("Av. Brasil, 500 - Boa Viagem, Recife - PE, 51020-000, Brazil");

// The robot on a fresh ERP database: data module, manager and dialogue wired as the main window
// wires them, the address service and Google on stub servers, the driver recorded.
class DialogoTest : public ::testing::Test
{
protected:
    DialogoTest();
    // The ERP database on the given server (one the test may stop) instead of the shared one.
    explicit DialogoTest(MariaDbServer &servidor);
    ~DialogoTest() override;

    // Delivers one message of the contact through the manager and returns what the robot sent
    // in answer.
    std::vector<Envio> recebe(const QString &corpo, const QString &id = Cliente);
    // Delivers one message of the contact without waiting for the robot.
    void chega(const QString &corpo, const QString &id = Cliente);
    // Delivers the latest message again (same timestamp and id), as a page may after a restart.
    void chegaDeNovo(const QString &corpo, const QString &id = Cliente);
    // The texts of recebe's answer.
    QStringList diz(const QString &corpo, const QString &id = Cliente);
    // Runs a whole exchange and compares every text byte for byte.
    void conversa(const std::vector<Fala> &falas, const QString &id = Cliente);

    // Runs until the manager has done all its work, replies of outside services included.
    void aguardaFila();
    // A person of the company writes in the chat from the phone (the robot did not send it).
    void empresaEscreve(const QString &chat = Cliente);

    TBotConversa *conversaDe(const QString &id = Cliente) const { return gestor->BuscarConversa(id); }

    // Candidates the address service answers for a typed address (after accent removal).
    void candidatos(const QString &endereco, const QString &resposta, int atrasoMs = 0)
    {
        FCandidatos.insert(endereco, resposta);
        FAtrasos.insert(endereco, atrasoMs);
    }
    // Google answers every request with this distance in metres, after atrasoMs.
    void googleMetros(int metros, int atrasoMs = 0);

    QVariant escalar(const QString &sql) const;
    QString programa(const QString &nome) const { return FPrograma.filePath(nome); }

    QTemporaryDir FPrograma; // outlives the data module, which writes ERP.INI when it goes
    TMessageBoxRecorder caixas;
    TestDatabase db;
    HttpStub enderecos;
    HttpStub google;
    std::optional<TGeoSettingsOverride> geo;
    SendLog driver;
    // The phone number the page gives beside the sender id with the next messages ("phone");
    // empty: none.
    QString fone;
    QDateTime agora{QDate(2024, 5, 10), QTime(12, 0, 0)};
    QStringList log;
    std::unique_ptr<TBotDAO> dao;
    std::unique_ptr<TDialogo> dialogo;
    std::unique_ptr<TBotManager> gestor;

private:
    void entrega(const QString &corpo, const QString &id);

    QMap<QString, QString> FCandidatos;
    QMap<QString, int> FAtrasos;
    double FT = 1000;
};

// Pieces of a registered customer's request to Boa Viagem that many tests walk through: greeting to
// the delivery street prompt (pickup at the registered address), the delivery street to its
// candidates, and the whole way to the recipient prompt (candidate 2, 11.12 km away).
std::vector<Fala> AteRuaEntrega();
std::vector<Fala> EnderecoEntregaBrasil();
std::vector<Fala> AteResponsavel();

// The texts of envios (from desde on) that went to id, in order.
QStringList textosPara(const std::vector<Envio> &envios, const QString &id, std::size_t desde = 0);

// The texts every transcript expects, with the fixture's company and customer.
namespace esperado {
QString Menu(); // greeting of the registered customer, hours 00:00 to 23:59
QString Invalida();
QString Contato(); // "KESTRAL MOTOS - (81) 3333-4444"
} // namespace esperado

} // namespace pakumo::test
