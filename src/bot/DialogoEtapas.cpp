/*
 * Routes each customer answer, by the conversation's current step, to the handler that stores it
 * and sends the next prompt. Steps are set by the prompts themselves. Pickup and delivery
 * addresses are gathered in parts (steps 10, 11, 12, 17 and 13, 14, 15, 18), searched, and picked
 * from numbered candidates (4 and 6). The recipient (7) and, if needed, a typed value (16) follow,
 * and the complement at step 8 ends the request.
 */
#include "bot/Dialogo.h"

#include "bot/MensagensBot.h"
#include "geo/Distance.h"
#include "services/FormatSettings.h"
#include "services/funcoes.h"

using namespace Qt::StringLiterals;

// The answer read at each step. Answers are never trimmed; "normalised" means upper case without
// accents.
void TDialogo::TratarResposta()
{
    TBotConversa &c = *conversaAtual;
    const QString resposta = c.Resposta;
    const QString normalizada = Acentos(resposta).toUpper();

    switch (c.Etapa) {
    case 1:
        TratarMenu(resposta);
        break;
    case 2:
        // Any answer holding a digit passes. "1" asks for a new pickup address; any other, such as
        // "2", keeps the registered one when the conversation already holds a valid origin point.
        if (SoNumero(resposta).isEmpty())
            EnviarAvisoOpcaoInvalida();
        else if (normalizada == u"1"_s)
            EnviarMenu_solicitaRuaColeta();
        else if (!pontoValido(c.LatOrigem, c.LngOrigem)) {
            // The registered address has no point to price from: the customer types it instead.
            EnviarMenu_solicitaRuaColeta();
        } else {
            c.EnderecoColeta = c.EnderecoCliente;
            EnviarMenu_solicitaRuaEntrega();
        }
        break;
    case 4:
        TratarCandidato(resposta, true);
        break;
    case 6:
        TratarCandidato(resposta, false);
        break;
    case 7:
        if (resposta.isEmpty())
            EnviarAvisoOpcaoInvalida();
        else {
            c.Responsavel = normalizada;
            if (c.Tipo_calculo == u"AUTOMATICO"_s)
                EnviarMenu_Observacoes();
            else
                EnviarMenu_solicitaValorEntrega();
        }
        break;
    case 8:
        if (resposta.isEmpty())
            EnviarAvisoOpcaoInvalida();
        else {
            // Answers are untrimmed, so "ok" becomes "OK" and clears the complement, while " ok"
            // is kept as " OK".
            c.Complemento = normalizada == u"OK"_s ? QString() : normalizada;
            EnviarMenu_etapaFinal();
        }
        break;
    case 10:
    case 11:
    case 12:
    case 17:
    case 13:
    case 14:
    case 15:
    case 18:
        TratarCampoEndereco(resposta);
        break;
    case 16:
        TratarValor(resposta);
        break;
    case 20: {
        const QString digitos = SoNumero(resposta);
        if (digitos.isEmpty())
            EnviarAvisoOpcaoInvalida();
        else
            Retorno_consultaEntrega(digitos);
        break;
    }
    default:
        // Step 0 ends a request; no prompt sets any other step.
        break;
    }
}

void TDialogo::TratarMenu(const QString &resposta)
{
    // Compared as typed: " 1" or "1." is refused, and an empty answer gets no reply at all.
    if (resposta == u"1"_s) {
        if (DentroDoHorario())
            enviarEnderecoColeta();
        else
            EnviarMenu_PrincipalForaHorario();
    } else if (resposta == u"2"_s)
        Enviar_endereco();
    else if (resposta == u"3"_s)
        EnviarMenu_ConsultarEntrega();
    else if (resposta == u"4"_s)
        Enviar_Cancelamento();
    else if (!resposta.isEmpty())
        EnviarAvisoOpcaoInvalida();
}

void TDialogo::TratarCandidato(const QString &resposta, bool coleta)
{
    const QString digitos = SoNumero(resposta);
    // Only exactly "0" goes back to the street prompt; digits "00" reach the range check as 0 and
    // are refused.
    if (digitos == u"0"_s) {
        if (coleta)
            EnviarMenu_solicitaRuaColeta();
        else
            EnviarMenu_solicitaRuaEntrega();
        return;
    }
    bool cabe = false;
    const int n = digitos.toInt(&cabe);
    // Only numbers of listed candidates are taken; anything else is an answer we did not ask for.
    if (!cabe || n < 1 || n > conversaAtual->Listaendereco_aux.size()) {
        EnviarAvisoOpcaoInvalida();
        return;
    }
    // n is 1-based: with three candidates, "3" reads index 2, and "4" was already refused above.
    if (!lerCandidato(conversaAtual->Listaendereco_aux[n - 1])) {
        // Only a list kept from an older version can hold such a candidate: never priced, asked again.
        EnviarMensagem(coleta ? 10 : 13, MensagensBot::EnderecoNaoEncontrado());
        if (coleta)
            EnviarMenu_solicitaRuaColeta();
        else
            EnviarMenu_solicitaRuaEntrega();
        return;
    }
    // The same 1-based n is handed on, and the next prompt follows the side just filled: delivery
    // street after pickup, recipient after delivery.
    configuracoordenadas(coleta ? u"O"_s : u"D"_s, n);
    if (coleta)
        EnviarMenu_solicitaRuaEntrega();
    else
        EnviarMenu_responsavel();
}

void TDialogo::TratarCampoEndereco(const QString &resposta)
{
    if (resposta.isEmpty()) {
        EnviarAvisoOpcaoInvalida();
        return;
    }
    TBotConversa &c = *conversaAtual;
    // Upper-cased with accents kept, unlike the normalised answers in TratarResposta; an answer of
    // blanks only passes the empty check.
    const QString texto = resposta.toUpper();
    switch (c.Etapa) {
    case 10:
        c.RuaOrigem = texto;
        EnviarMenu_solicitaNumeroColeta();
        break;
    case 11:
        c.NumeroOrigem = texto;
        EnviarMenu_solicitaBairroColeta();
        break;
    case 12:
        c.BairroOrigem = texto;
        EnviarMenu_solicitaCidadeColeta();
        break;
    case 17:
        c.CidadeOrigem = texto;
        // The four parts are joined with commas, for example "RUA A,10,CENTRO,X"; trailing blanks
        // and a final comma are removed before the search.
        EnviarMenu_processaEnderecoColeta(c.RuaOrigem + u","_s + c.NumeroOrigem + u","_s + c.BairroOrigem +
                                          u","_s + c.CidadeOrigem);
        break;
    case 13:
        c.RuaDestino = texto;
        EnviarMenu_solicitaNumeroEntrega();
        break;
    case 14:
        c.NumeroDestino = texto;
        EnviarMenu_solicitaBairroEntrega();
        break;
    case 15:
        c.BairroDestino = texto;
        EnviarMenu_solicitaCidadeEntrega();
        break;
    case 18:
        c.CidadeDestino = texto;
        EnviarMenu_processaEnderecoEntrega(c.RuaDestino + u","_s + c.NumeroDestino + u","_s +
                                           c.BairroDestino + u","_s + c.CidadeDestino);
        break;
    default:
        break;
    }
}

void TDialogo::TratarValor(const QString &resposta)
{
    double valor = 0;
    // The check !(valor > 0) also refuses a NaN reading; zero and negative values are asked for
    // again at step 16.
    if (!TryStrToFloat(resposta, valor) || !(valor > 0)) {
        EnviarAvisoOpcaoInvalida();
        return;
    }
    // Shown as typed, since MostrarObservacoes looks up a fare only for AUTOMATICO runs.
    conversaAtual->Valor = valor;
    EnviarMenu_Observacoes();
}
