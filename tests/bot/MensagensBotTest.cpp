/*
 * Checks each MensagensBot text listed below against its full expected string, using a table of
 * cases that each pair a name, a deferred call and the exact text. One test runs the whole table
 * and traces each case by name, so a mismatch says which message differs. A second test pins the
 * address length at which EnderecoColeta stops showing the registered pickup address and asks to
 * update it instead. The expected texts hold a backslash followed by n as two literal characters,
 * not a newline, so the composed messages must carry that same two-character sequence.
 */
#include "bot/MensagensBot.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace MensagensBot;

namespace {

// Expected texts are written out in full here, emoji as code points, so that a change to any
// piece of the composition shows up as a difference.
const QString Menu =
    u"1\uFE0F\u20E3 Solicitar entrega \\n2\uFE0F\u20E3 Nosso endereço \\n3\uFE0F\u20E3 Consultar "
    u"entrega \\n4\uFE0F\u20E3 Cancelar entrega \\n\\n\\n*Importante*: Você tem um tempo de 5 "
    u"minutos para finalizar seu pedido. Caso ultrapasse esse tempo, seu pedido será *cancelado* "
    u"automaticamente."_s;
// Tail appended to every prompt that offers a way back to the main menu; it starts and ends with
// two escaped line breaks, which is why several expected texts show four in a row.
const QString Voltar = u"\\n\\nPara retornar ao menu inicial digite *VOLTAR*\\n\\n"_s;
// Candidate listing handed unchanged to CandidatosColeta and CandidatosEntrega; both expected
// texts embed it verbatim after their zero option, whose wording differs between the two.
const QString Listagem = u"1\uFE0F\u20E3 Rua A, 1 - Centro, Recife - PE,\\n2\uFE0F\u20E3 Rua B, 2,\\n"_s;

// One table row: name labels failures, compose defers the call until the loop runs it, and
// expected is the whole text the result must equal.
struct TextoCase
{
    const char *name;
    std::function<QString()> compose;
    QString expected;
};

// Builds the table anew on each call. Cases reuse Menu, Voltar and Listagem so each shared tail is
// written once, and a change to one of them fails every message that ends with it.
std::vector<TextoCase> Casos()
{
    // Observacoes takes a distance text, a flag, a value and a time. Per the expected texts, true
    // labels the value calculado and false digitado, 1234.5 prints as 1.234,50 and 15.5 as 15,50,
    // and an empty time leaves two spaces before minutos.
    return {
        {"GeraMenu", [] { return GeraMenu(); }, Menu},
        {"LinhaVoltarMenu", [] { return LinhaVoltarMenu(); }, Voltar},
        {"Menu_Principal",
         [] {
             // Both names are padded with spaces, and the expected text shows them without the
             // outer padding, so Menu_Principal is expected to trim them. ContatoEmpresa likewise
             // trims its name before joining it to the phone with a dash, while AvisoInativo is
             // expected to keep the padding inside its asterisks.
             return Menu_Principal(u"  PADARIA CENTRAL "_s, u" KESTRAL MOTOS  "_s, u"das 08:00 às 18:00"_s);
         },
         u"\U0001F469\U0001F3FC\u200D\U0001F4BCOlá *PADARIA CENTRAL*!\\nVocê está no *Atendimento da "
         u"KESTRAL MOTOS*  \\nMeu nome é Zelmi e vou te atender. Lembrando que nosso horário de atendimento "
         u"é *das 08:00 às 18:00* \\n\\nPor favor *escolha* uma das opções abaixo:\\n\\n"_s +
             Menu},
        {"AvisoClienteNaohabilitado",
         [] { return AvisoClienteNaohabilitado(ContatoEmpresa(u" KESTRAL MOTOS  "_s, u"(81) 3333-4444"_s)); },
         u"\U0001F64D\U0001F3FC\u200D\u2640\u2049 Desculpe, vejo que seu número não está em nossos "
         u"cadastros. Este atendimento é corporativo. \\n\\nPor favor entre em contato com a *KESTRAL "
         u"MOTOS - (81) 3333-4444* para que possamos realizar o cadastro. \\n\\n\U0001F91D\U0001F3FB "
         u"Desde já agradecemos sua atenção. Tenha um ótimo dia."_s},
        {"Menu_PrincipalForaHorario",
         [] { return Menu_PrincipalForaHorario(u"  PADARIA CENTRAL "_s, u"das 08:00 às 18:00"_s); },
         u"\U0001F469\U0001F3FC\u200D\U0001F4BC *PADARIA CENTRAL*!\\n\U0001F552 Infelizmente nosso "
         u"horário de atendimento é *das 08:00 às 18:00* \\ne a opção escolhida não poderá ser atendida! "
         u"\U0001F622 \\n\\nPor favor *escolha* outra opção:\\n\\n"_s +
             Menu},
        {"Endereco", [] { return Endereco(); },
         u"\\n\U0001F469\U0001F3FC\u200D\U0001F4BCConfira nosso endereço!\\n\\n"_s + Menu},
        {"Menu_ConsultarEntrega", [] { return Menu_ConsultarEntrega(); },
         u"\U0001F469\U0001F3FC\u200D\U0001F4BC Por favor digite o número da entrega para consulta. "
         u"\\n\\n"_s +
             Voltar},
        {"Cancelamento", [] { return Cancelamento(u"KESTRAL MOTOS - (81) 3333-4444"_s); },
         u"\U0001F926\u200D\u2640\u274C Eu ainda não aprendi a fazer o cancelamento, mas logo logo "
         u"finalizo meu treinamento pra conseguir te ajudar. \\n\\nPor enquanto vou ter que pedir pra "
         u"você falar com a *KESTRAL MOTOS - (81) 3333-4444*. \\n\\n\U0001F91D\U0001F3FB Desde já "
         u"agradecemos "
         u"sua atenção. Tenha um ótimo dia."_s},
        {"EnderecoColetaLongo", [] { return EnderecoColeta(u"RUA DO SOL, 10, BOA VISTA, RECIFE"_s); },
         u"\U0001F469\U0001F3FC\u200D\U0001F4BC Olha, encontrei este endereço:\\n*RUA DO SOL, 10, BOA "
         u"VISTA, RECIFE*\\n\\n A coleta será em outro endereço? \\n\\n1\uFE0F\u20E3 *SIM* \\n2\uFE0F\u20E3 "
         u"*NÃO* \\n"_s +
             Voltar},
        {"EnderecoColetaCurto", [] { return EnderecoColeta(u", , , "_s); },
         u"\U0001F469\U0001F3FC\u200D\U0001F4BC Olha, seu endereço está desatualizado em nosso cadastro. "
         u"Vamos atualizar? \\n\\n1\uFE0F\u20E3 *SIM* \\n2\uFE0F\u20E3 *NÃO* \\n"_s +
             Voltar},
        {"SolicitaRuaColeta", [] { return SolicitaRuaColeta(); },
         u"\U0001F469\U0001F3FC\u200D\U0001F4BCAgora, por favor digite o *NOME DA RUA*, apenas o nome "
         u"sem número. \\n\\n"_s +
             Voltar},
        {"SolicitaNumero", [] { return SolicitaNumero(); },
         u"\U0001F469\U0001F3FC\u200D\U0001F4BCAgora, por favor digite o *NÚMERO*, apenas o número. "
         u"\\n\\n"_s +
             Voltar},
        {"SolicitaBairro", [] { return SolicitaBairro(); },
         u"\U0001F469\U0001F3FC\u200D\U0001F4BCAgora, por favor digite o *BAIRRO*, apenas o bairro. "
         u"\\n\\n"_s +
             Voltar},
        {"SolicitaCidade", [] { return SolicitaCidade(); },
         u"\U0001F469\U0001F3FC\u200D\U0001F4BCAgora, por favor digite a *CIDADE*. \\n\\n"_s + Voltar},
        {"CandidatosColeta", [] { return CandidatosColeta(Listagem); },
         u"\U0001F469\U0001F3FC\u200D\U0001F4BC Por favor, digite o número do endereço mais correto "
         u"da listagem abaixo: \\n\\n0\uFE0F\u20E3 Nenhum. \\n\\n1\uFE0F\u20E3 Rua A, 1 - Centro, Recife "
         u"- PE,\\n2\uFE0F\u20E3 Rua B, 2,\\n"_s +
             Voltar},
        {"EnderecoNaoEncontrado", [] { return EnderecoNaoEncontrado(); },
         u"\U0001F469\U0001F3FC\u200D\U0001F4BC Não encontrei esse endereço. Confira o nome da rua, o "
         u"número, o bairro e a cidade e tente de novo."_s},
        {"SolicitaRuaEntrega", [] { return SolicitaRuaEntrega(); },
         u"\U0001F469\U0001F3FC\u200D\U0001F4BC*Entrega:*\\n Agora, por favor digite o *NOME DA RUA*, "
         u"apenas o nome sem número. \\n\\n"_s +
             Voltar},
        {"CandidatosEntrega", [] { return CandidatosEntrega(Listagem); },
         u"\U0001F469\U0001F3FC\u200D\U0001F4BC Por favor, digite o número do endereço mais correto "
         u"da listagem abaixo: \\n\\n0\uFE0F\u20E3 *Nenhum* está correto. \\n\\n1\uFE0F\u20E3 Rua A, "
         u"1 - Centro, Recife - PE,\\n2\uFE0F\u20E3 Rua B, 2,\\n"_s +
             Voltar},
        {"Responsavel", [] { return Responsavel(); },
         u"\U0001F469\U0001F3FC\u200D\U0001F4BC Por favor digite o nome da pessoa que receberá a entrega: "
         u"\\n"_s +
             Voltar},
        {"SolicitaValorEntrega", [] { return SolicitaValorEntrega(); },
         u"\U0001F469\U0001F3FC\u200D\U0001F4BCAgora, por favor digite o : \\n\\n\U0001F4B5 *$ VALOR "
         u"DA ENTREGA $* \\n\\nExemplo: 10,00 \\n\\n"_s +
             Voltar},
        {"ObservacoesCalculado", [] { return Observacoes(u"1.234,57"_s, true, 1234.5, u"30"_s); },
         u"\U0001F469\U0001F3FC\u200D\U0001F4BC Consegui calcular a distância de sua entrega: \\n Distância: "
         u"1.234,57 km \\n Valor calculado: R$ 1.234,50 \\n\\n\U0001F469\U0001F3FC\u200D\U0001F4BC "
         u"O *TEMPO* estimado para coleta é de 30 minutos. \\n\\n\U0001F469\U0001F3FC\u200D\U0001F4BCEstamos "
         u"quase no final ok? \\n\\n\U0001F4DDDigite um *complemento*, ex: *Ponto de referencia, casa, "
         u"apto numero.., sobre loja...* ... \\n Ou então digite um *OK* para continuar."_s +
             Voltar},
        {"ObservacoesDigitado", [] { return Observacoes(u"3,2"_s, false, 15.5, QString()); },
         u"\U0001F469\U0001F3FC\u200D\U0001F4BC Consegui calcular a distância de sua entrega: \\n Distância: "
         u"3,2 km \\n Valor digitado: R$ 15,50 \\n\\n\U0001F469\U0001F3FC\u200D\U0001F4BC O *TEMPO* "
         u"estimado para coleta é de  minutos. \\n\\n\U0001F469\U0001F3FC\u200D\U0001F4BCEstamos quase "
         u"no final ok? \\n\\n\U0001F4DDDigite um *complemento*, ex: *Ponto de referencia, casa, apto "
         u"numero.., sobre loja...* ... \\n Ou então digite um *OK* para continuar."_s +
             Voltar},
        {"FalhaDistancia", [] { return FalhaDistancia(u"KESTRAL MOTOS - (81) 3333-4444"_s); },
         u" Não consegui calcular sua distancia por um motivo técnico. Vou te passar o contato do *KESTRAL "
         u"MOTOS - (81) 3333-4444* que vai te ajudar nessa questão. \\n"_s},
        {"FalhaRegistro", [] { return FalhaRegistro(u"KESTRAL MOTOS - (81) 3333-4444"_s); },
         u" Não consegui registrar sua entrega por um motivo técnico. Vou te passar o contato do *KESTRAL "
         u"MOTOS - (81) 3333-4444* que vai te ajudar nessa questão. \\n"_s},
        {"FalhaConsulta", [] { return FalhaConsulta(u"KESTRAL MOTOS - (81) 3333-4444"_s); },
         u" Não consegui consultar sua entrega por um motivo técnico. Vou te passar o contato do *KESTRAL "
         u"MOTOS - (81) 3333-4444* que vai te ajudar nessa questão. \\n"_s},
        {"ResumoComApelido",
         [] {
             // The fields, in order, land as delivery number, receiver, value, time, origin,
             // destination, complement and nickname, as the expected text shows. 45 is padded to
             // *0045*, and 1234.5 prints as R$1.234,50 with a dot for thousands, a comma for cents
             // and no space after the currency sign.
             return Resumo({45, u"JOSE DA SILVA"_s, 1234.5, u"30"_s, u"Rua A, 1"_s, u"Rua B, 2"_s,
                            u"APTO 101"_s, u"LOJA 2"_s});
         },
         u"\U0001F64B\U0001F3FC\u200D\u2640 Sua entrega foi solicitada com *sucesso* e já estamos preparando "
         u"tudo!\\n\\n\u2714 Núm. Entrega: *0045*\\n\u2714 Resp. receb.: *JOSE DA SILVA*\\n\u2714 Valor: "
         u"*R$1.234,50*\\n\\n\u2714 Tempo estimado para coleta: *30 minutos.*\\n\\n De: Rua A, 1\\n\\n "
         u"Para: Rua B, 2\\n\U0001F4DA Compl.: *APTO 101*\\n\u2B50 Apelido.: *LOJA "
         u"2*\\n\\n\U0001F446\U0001F3FB "
         u"Para informações ou uma nova entrega é só dizer OI \U0001F604\\n\\n\U0001F50E Ah! Lembre-se "
         u"que para acompanhar suas entregas temos a opção *Consultar entregas*\\n\\n Obrigada e volte "
         u"sempre!\U0001F44D\U0001F3FB"_s},
        {"ResumoSemApelido",
         [] {
             // With everything empty but the receiver, the expected text shows the number as
             // *0000*, the value as R$0,00, the time as an empty slot before minutos and the
             // complement as an empty pair of asterisks. The nickname line is left out entirely.
             return Resumo({0, u"MARIA"_s, 0, {}, {}, {}, {}, {}});
         },
         u"\U0001F64B\U0001F3FC\u200D\u2640 Sua entrega foi solicitada com *sucesso* e já estamos preparando "
         u"tudo!\\n\\n\u2714 Núm. Entrega: *0000*\\n\u2714 Resp. receb.: *MARIA*\\n\u2714 Valor: "
         u"*R$0,00*\\n\\n\u2714 "
         u"Tempo estimado para coleta: * minutos.*\\n\\n De: \\n\\n Para: \\n\U0001F4DA Compl.: "
         u"**\\n\U0001F446\U0001F3FB "
         u"Para informações ou uma nova entrega é só dizer OI \U0001F604\\n\\n\U0001F50E Ah! Lembre-se "
         u"que para acompanhar suas entregas temos a opção *Consultar entregas*\\n\\n Obrigada e volte "
         u"sempre!\U0001F44D\U0001F3FB"_s},
        {"StatusEncontrado", [] { return StatusEncontrado(u"STATUS"_s); },
         u"\U0001F469\U0001F3FC\u200D\U0001F4BC Consultei a sua entrega: \\n\\nSTATUS\\n\\n"_s + Menu},
        {"StatusNaoEncontrado", [] { return StatusNaoEncontrado(u"45"_s); },
         u"\U0001F64D\U0001F3FC\u200D\u2640\u274COps.. Não encontrei sua entrega de Código: *45* "
         u"\\n\U0001F64FPor "
         u"favor poderia verificar se o código está correto e tentar novamente? \\n\\n"_s +
             Voltar},
        {"AvisoOpcaoInvalida", [] { return AvisoOpcaoInvalida(); },
         u"\U0001F64D\U0001F3FC\u200D\u2640\u2049 Desculpe, *não entendi sua resposta*. Ainda estou "
         u"aprendendo novos vocabulários..rsrs\\n\\nTente novamente ou digite *Inicio* para voltar "
         u"ao menu principal"_s},
        {"AvisoInativo", [] { return AvisoInativo(u"  PADARIA CENTRAL "_s); },
         u"\U0001F481\U0001F3FC\u200D\u2640 *  PADARIA CENTRAL * Seu tempo de atendimento acabou. Pedido "
         u"*cancelado*.\\n"_s +
             Voltar},
        {"ContatoEmpresa", [] { return ContatoEmpresa(u" KESTRAL MOTOS  "_s, u"(81) 3333-4444"_s); },
         u"KESTRAL MOTOS - (81) 3333-4444"_s},
    };
}

// Runs every case in one test. EXPECT_EQ keeps going after a mismatch, so a single run reports
// every message that differs rather than only the first.
TEST(MensagensBotTest, EveryTextIsComposedExactly)
{
    for (const TextoCase &c : Casos()) {
        // Labels any failure below with the case name, since the loop otherwise gives every case
        // the same source location.
        SCOPED_TRACE(c.name);
        // Composed once so that the comparison and the printed output show the same text.
        const QString actual = c.compose();
        // Both texts are printed as UTF-8 standard strings so that emoji and accented letters
        // appear readably, one above the other, when they differ.
        EXPECT_EQ(actual, c.expected)
            << "actual:   " << actual.toStdString() << "\nexpected: " << c.expected.toStdString();
    }
}

// EnderecoColeta picks one of its two texts by the length of the registered address. A
// twenty-character address gets the same outdated prompt as a blank one, and one character more is
// shown back in asterisks.
TEST(MensagensBotTest, RegisteredAddressOfTwentyCharactersIsTakenAsOutdated)
{
    // Reference text for an address taken as outdated: six characters made only of commas and
    // spaces.
    const QString curto = EnderecoColeta(u", , , "_s);
    // RUA A, 1, CENTRO, PE counts twenty characters, so it must match the outdated prompt exactly.
    EXPECT_EQ(EnderecoColeta(u"RUA A, 1, CENTRO, PE"_s), curto);
    // One more digit in the house number makes twenty-one characters, the shortest length this
    // test shows being displayed.
    const QString longo = EnderecoColeta(u"RUA A, 10, CENTRO, PE"_s);
    // Checks only the bolded address, not the whole text, so this assertion still holds if the
    // surrounding wording changes.
    EXPECT_TRUE(longo.contains(u"*RUA A, 10, CENTRO, PE*"_s)) << longo.toStdString();
}

} // namespace
