/*
 * Builds every customer-facing text of the bot as a QString, from fixed wording, caller-supplied
 * names, addresses and figures, and a set of symbol helpers. Line breaks are written as the two
 * characters backslash and n rather than real newlines. Most prompts end with either the numbered
 * main menu or the line about returning to it. The option numbers they show match those the step
 * handlers compare against. The functions keep no state; the dialogue decides which is sent and
 * when.
 */
#include "bot/MensagensBot.h"

#include "services/FormatSettings.h"

using namespace Qt::StringLiterals;

namespace MensagensBot {

namespace Emoji {
// Each symbol is a fixed sequence of Unicode escapes. Where U+200D, the zero-width joiner,
// appears, the code points around it form one sequence and must stay together.
QString Persona()
{
    return u"\U0001F469\U0001F3FC\u200D\U0001F4BC"_s;
}
QString Frowning()
{
    return u"\U0001F64D\U0001F3FC\u200D\u2640"_s;
}
QString RaisedHand()
{
    return u"\U0001F64B\U0001F3FC\u200D\u2640"_s;
}
QString Desk()
{
    return u"\U0001F481\U0001F3FC\u200D\u2640"_s;
}
QString FacePalm()
{
    return u"\U0001F926\u200D\u2640"_s;
}
QString Keycap(int digit)
{
    // The digit character followed by U+FE0F and U+20E3, the keycap sequence. '0' + digit gives a
    // digit only for 0 to 9; the menus here use 0 to 4.
    return QString(QChar(char16_t(u'0' + digit))) + u"\uFE0F\u20E3"_s;
}
QString Clock()
{
    return u"\U0001F552"_s;
}
QString Crying()
{
    return u"\U0001F622"_s;
}
QString CrossMark()
{
    return u"\u274C"_s;
}
QString Interrobang()
{
    return u"\u2049"_s;
}
QString Handshake()
{
    return u"\U0001F91D\U0001F3FB"_s;
}
QString Banknote()
{
    return u"\U0001F4B5"_s;
}
QString Memo()
{
    return u"\U0001F4DD"_s;
}
QString CheckMark()
{
    return u"\u2714"_s;
}
QString Books()
{
    return u"\U0001F4DA"_s;
}
QString Star()
{
    return u"\u2B50"_s;
}
QString PointingUp()
{
    return u"\U0001F446\U0001F3FB"_s;
}
QString Grinning()
{
    return u"\U0001F604"_s;
}
QString MagnifyingGlass()
{
    return u"\U0001F50E"_s;
}
QString ThumbsUp()
{
    return u"\U0001F44D\U0001F3FB"_s;
}
QString FoldedHands()
{
    return u"\U0001F64F"_s;
}
} // namespace Emoji

using namespace Emoji;

QString LinhaVoltarMenu()
{
    // Written with doubled backslashes, so the text holds backslash-n pairs, not line breaks.
    return u"\\n\\nPara retornar ao menu inicial digite *VOLTAR*\\n\\n"_s;
}

QString GeraMenu()
{
    // Options 1 to 4 are the exact answers TratarMenu compares against: 1 request, 2 address, 3
    // lookup, 4 cancel.
    return Keycap(1) + u" Solicitar entrega \\n"_s + Keycap(2) + u" Nosso endereço \\n"_s + Keycap(3) +
           u" Consultar entrega \\n"_s + Keycap(4) + u" Cancelar entrega \\n"_s +
           u"\\n\\n*Importante*: Você tem um tempo de 5 minutos para finalizar seu pedido. Caso ultrapasse "
           u"esse tempo, seu pedido será *cancelado* automaticamente."_s;
}

QString ContatoEmpresa(const QString &fantasia, const QString &fone)
{
    // Only the trade name is trimmed; the phone is used as given.
    return fantasia.trimmed() + u" - "_s + fone;
}

QString Menu_Principal(const QString &nome, const QString &fantasia, const QString &horarioAtendimento)
{
    // Name and trade name are trimmed; the service hours are inserted as given.
    return Persona() + u"Olá *"_s + nome.trimmed() + u"*!\\n"_s + u"Você está no *Atendimento da "_s +
           fantasia.trimmed() + u"*  \\n"_s +
           u"Meu nome é Zelmi e vou te atender. Lembrando que nosso horário de atendimento é *"_s +
           horarioAtendimento + u"* \\n\\n"_s + u"Por favor *escolha* uma das opções abaixo:\\n\\n"_s +
           GeraMenu();
}

QString AvisoClienteNaohabilitado(const QString &contatoEmpresa)
{
    return Frowning() + Interrobang() +
           u" Desculpe, vejo que seu número não está em nossos cadastros. Este atendimento é corporativo. \\n\\n"_s +
           u"Por favor entre em contato com a *"_s + contatoEmpresa +
           u"* para que possamos realizar o cadastro. \\n\\n"_s + Handshake() +
           u" Desde já agradecemos sua atenção. Tenha um ótimo dia."_s;
}

QString Menu_PrincipalForaHorario(const QString &nome, const QString &horarioAtendimento)
{
    // Sent at step 1 like the main menu, so the customer can still pick another option.
    return Persona() + u" *"_s + nome.trimmed() + u"*!\\n"_s + Clock() +
           u" Infelizmente nosso horário de atendimento é *"_s + horarioAtendimento + u"* \\n"_s +
           u"e a opção escolhida não poderá ser atendida! "_s + Crying() + u" \\n\\n"_s +
           u"Por favor *escolha* outra opção:\\n\\n"_s + GeraMenu();
}

QString Endereco()
{
    // Used at step 1 as the caption of the address picture, or alone when none is registered; the
    // menu it ends with takes the next answer.
    return u"\\n"_s + Persona() + u"Confira nosso endereço!\\n\\n"_s + GeraMenu();
}

QString Menu_ConsultarEntrega()
{
    // Prompt for step 20, where only the digits of the answer are used.
    return Persona() + u" Por favor digite o número da entrega para consulta. \\n\\n"_s + LinhaVoltarMenu();
}

QString Cancelamento(const QString &contatoEmpresa)
{
    return FacePalm() + CrossMark() +
           u" Eu ainda não aprendi a fazer o cancelamento, mas logo logo finalizo meu treinamento pra "
           u"conseguir te ajudar. \\n\\n"_s +
           u"Por enquanto vou ter que pedir pra você falar com a *"_s + contatoEmpresa + u"*. \\n\\n"_s +
           Handshake() + u" Desde já agradecemos sua atenção. Tenha um ótimo dia."_s;
}

QString EnderecoColeta(const QString &enderecoCliente)
{
    const QString opcoes = Keycap(1) + u" *SIM* \\n"_s + Keycap(2) + u" *NÃO* \\n"_s + LinhaVoltarMenu();
    // Over 20 characters, the registered address is shown and the customer is asked whether pickup
    // is elsewhere. At 20 or fewer, an empty one included, it is called outdated. In both cases, 1
    // (SIM) asks for a new address at step 2.
    if (enderecoCliente.length() > 20)
        return Persona() + u" Olha, encontrei este endereço:\\n"_s + u"*"_s + enderecoCliente + u"*\\n\\n"_s +
               u" A coleta será em outro endereço? \\n\\n"_s + opcoes;
    return Persona() +
           u" Olha, seu endereço está desatualizado em nosso cadastro. Vamos atualizar? \\n\\n"_s + opcoes;
}

QString SolicitaRuaColeta()
{
    return Persona() + u"Agora, por favor digite o *NOME DA RUA*, apenas o nome sem número. \\n\\n"_s +
           LinhaVoltarMenu();
}

QString SolicitaNumero()
{
    return Persona() + u"Agora, por favor digite o *NÚMERO*, apenas o número. \\n\\n"_s + LinhaVoltarMenu();
}

QString SolicitaBairro()
{
    return Persona() + u"Agora, por favor digite o *BAIRRO*, apenas o bairro. \\n\\n"_s + LinhaVoltarMenu();
}

QString SolicitaCidade()
{
    return Persona() + u"Agora, por favor digite a *CIDADE*. \\n\\n"_s + LinhaVoltarMenu();
}

static QString PedeCandidato(const QString &linhaNenhum, const QString &listagem)
{
    // The 0 line comes first and means none: TratarCandidato sends the street prompt again for it.
    // listagem is inserted as given.
    return Persona() + u" Por favor, digite o número do endereço mais correto da listagem abaixo: \\n"_s +
           u"\\n"_s + Keycap(0) + linhaNenhum + listagem + LinhaVoltarMenu();
}

QString CandidatosColeta(const QString &listagem)
{
    return PedeCandidato(u" Nenhum. \\n\\n"_s, listagem);
}

QString EnderecoNaoEncontrado()
{
    // No menu line here: the street prompt sent right after it carries one.
    return Persona() +
           u" Não encontrei esse endereço. Confira o nome da rua, o número, o bairro e a cidade e "
           u"tente de novo."_s;
}

QString SolicitaRuaEntrega()
{
    return Persona() +
           u"*Entrega:*\\n Agora, por favor digite o *NOME DA RUA*, apenas o nome sem número. \\n\\n"_s +
           LinhaVoltarMenu();
}

QString CandidatosEntrega(const QString &listagem)
{
    return PedeCandidato(u" *Nenhum* está correto. \\n\\n"_s, listagem);
}

QString Responsavel()
{
    return Persona() + u" Por favor digite o nome da pessoa que receberá a entrega: \\n"_s +
           LinhaVoltarMenu();
}

QString SolicitaValorEntrega()
{
    // The example uses a comma decimal; TratarValor reads the answer with TryStrToFloat.
    return Persona() + u"Agora, por favor digite o : \\n\\n"_s + Banknote() +
           u" *$ VALOR DA ENTREGA $* \\n\\n"_s + u"Exemplo: 10,00 \\n\\n"_s + LinhaVoltarMenu();
}

QString Observacoes(const QString &distanciaTexto, bool valorCalculado, double valor,
                    const QString &tempoColeta)
{
    // distanciaTexto arrives already formatted by the caller and is shown as is, while valor is
    // formatted here. The label says calculated or typed according to valorCalculado. The
    // complement or OK it asks for is read at step 8.
    return Persona() + u" Consegui calcular a distância de sua entrega: \\n"_s + u" Distância: "_s +
           distanciaTexto + u" km \\n"_s +
           (valorCalculado ? u" Valor calculado: R$ "_s : u" Valor digitado: R$ "_s) +
           FormatFloat(u"#,##0.00"_s, valor) + u" \\n\\n"_s + Persona() +
           u" O *TEMPO* estimado para coleta é de "_s + tempoColeta + u" minutos. \\n\\n"_s + Persona() +
           u"Estamos quase no final ok? \\n\\n"_s + Memo() +
           u"Digite um *complemento*, ex: *Ponto de referencia, casa, apto numero.., sobre loja...* ... \\n "
           u"Ou "
           u"então digite um *OK* para continuar."_s +
           LinhaVoltarMenu();
}

QString FalhaDistancia(const QString &contatoEmpresa)
{
    // The three failure texts carry no symbol prefix and no menu line; each is sent at step 0.
    return u" Não consegui calcular sua distancia por um motivo técnico. Vou te passar o contato do *"_s +
           contatoEmpresa + u"* que vai te ajudar nessa questão. \\n"_s;
}

QString FalhaRegistro(const QString &contatoEmpresa)
{
    return u" Não consegui registrar sua entrega por um motivo técnico. Vou te passar o contato do *"_s +
           contatoEmpresa + u"* que vai te ajudar nessa questão. \\n"_s;
}

QString FalhaConsulta(const QString &contatoEmpresa)
{
    return u" Não consegui consultar sua entrega por um motivo técnico. Vou te passar o contato do *"_s +
           contatoEmpresa + u"* que vai te ajudar nessa questão. \\n"_s;
}

QString Resumo(const TResumoEntrega &r)
{
    // The complement line is printed even when the complement is empty, as after an OK answer; the
    // nickname line appears only when one is set.
    QString texto = RaisedHand() +
                    u" Sua entrega foi solicitada com *sucesso* e já estamos preparando tudo!\\n\\n"_s +
                    CheckMark() + u" Núm. Entrega: *"_s + FormatFloat(u"0000"_s, r.IDEntrega) + u"*\\n"_s +
                    CheckMark() + u" Resp. receb.: *"_s + r.Responsavel + u"*\\n"_s + CheckMark() +
                    u" Valor: *"_s + FormatFloat(u"R$#,##0.00"_s, r.Valor) + u"*\\n\\n"_s + CheckMark() +
                    u" Tempo estimado para coleta: *"_s + r.TempoColeta + u" minutos.*\\n\\n"_s + u" De: "_s +
                    r.EnderecoColeta + u"\\n\\n"_s + u" Para: "_s + r.EnderecoEntrega + u"\\n"_s + Books() +
                    u" Compl.: *"_s + r.Complemento + u"*\\n"_s;
    if (!r.Apelido.isEmpty())
        texto += Star() + u" Apelido.: *"_s + r.Apelido + u"*\\n\\n"_s;
    return texto + PointingUp() + u" Para informações ou uma nova entrega é só dizer OI "_s + Grinning() +
           u"\\n\\n"_s + MagnifyingGlass() +
           u" Ah! Lembre-se que para acompanhar suas entregas temos a opção *Consultar entregas*\\n\\n "
           u"Obrigada e "
           u"volte sempre!"_s +
           ThumbsUp();
}

QString StatusEncontrado(const QString &status)
{
    // Ends with the main menu and is sent at step 1, so the next answer is read as a menu choice.
    return Persona() + u" Consultei a sua entrega: \\n\\n"_s + status + u"\\n\\n"_s + GeraMenu();
}

QString StatusNaoEncontrado(const QString &numero)
{
    // numero arrives without leading zeros, so a typed 0042 is shown as 42; the step stays 20 for
    // another try.
    return Frowning() + CrossMark() + u"Ops.. Não encontrei sua entrega de Código: *"_s + numero +
           u"* \\n"_s + FoldedHands() +
           u"Por favor poderia verificar se o código está correto e tentar novamente? \\n\\n"_s +
           LinhaVoltarMenu();
}

QString AvisoOpcaoInvalida()
{
    // Sent at whatever step is current, so the same question is answered again.
    return Frowning() + Interrobang() +
           u" Desculpe, *não entendi sua resposta*. Ainda estou aprendendo novos vocabulários..rsrs\\n\\n"_s +
           u"Tente novamente ou digite *Inicio* para voltar ao menu principal"_s;
}

QString AvisoInativo(const QString &nome)
{
    // Sent at step 0 after the conversation's addresses and points are cleared.
    return Desk() + u" *"_s + nome + u"* Seu tempo de atendimento acabou. Pedido *cancelado*.\\n"_s +
           LinhaVoltarMenu();
}

QString NumeroNaoIdentificado(const QString &fantasia, const QString &fone)
{
    // Sent once per conversation while its no-number flag stays set.
    return Persona() + u" Não consegui identificar o seu número por aqui. Por favor, fale com a *"_s +
           fantasia.trimmed() + u"* pelo telefone *"_s + fone + u"*."_s;
}

QString PosicaoFila(int posicao)
{
    // posicao is written as a plain integer; the step does not change when this is sent.
    return Persona() + u" Todos os nossos atendimentos estão ocupados agora. Você é o *Nº "_s +
           QString::number(posicao) + u"* da fila; assim que chegar a sua vez eu te respondo."_s;
}

QString InstabilidadeSistema()
{
    return Persona() +
           u" Estamos com uma instabilidade no sistema. Por favor, tente novamente em alguns minutos."_s;
}

} // namespace MensagensBot
