/*
 * Sends the bot's prompts and notices and keeps the conversation's step in line with them. Every
 * message goes through EnviarMensagem. It records the step the next answer will be read at, the
 * question sent and an emptied answer, then hands the text, a file or a base64 picture to the
 * sender. Prompts for address parts, recipient and value each set a fixed step. Notices such as
 * the invalid-option warning, the refusal and the queue position resend at the step already in
 * force.
 */
#include "bot/Dialogo.h"

#include "bot/MensagensBot.h"
#include "data/BotDAO.h"
#include "services/FormatSettings.h"
#include "whatsapp/ZaptoSender.h"

using namespace Qt::StringLiterals;

void TDialogo::EnviarMensagem(qint32 AEtapa, const QString &ATexto, const QString &AAnexo, qint32 ATipo)
{
    TBotConversa &c = *conversaAtual;
    // Step, question and answer are reset even when both text and attachment are empty and nothing
    // is sent.
    c.Etapa = AEtapa;
    c.Pergunta = ATexto;
    c.Resposta.clear();
    // The driver only queues the command; delivery is never waited for.
    if (!AAnexo.isEmpty()) {
        // A non-zero type sends AAnexo as a file path; zero sends it as base64 data under a JPEG
        // data-URI prefix. In both cases the question text goes along as the caption.
        if (ATipo != 0)
            FSender.SendFile(c.ID, AAnexo, c.Pergunta);
        else
            FSender.SendBase64(u"data:image/jpg;base64,"_s + AAnexo, c.ID, u"file"_s, c.Pergunta);
    } else if (!ATexto.isEmpty())
        FSender.Send(c.ID, c.Pergunta, QString());
}

void TDialogo::EnviarMenu_Principal(const QString &telefone)
{
    TBotConversa &c = *conversaAtual;
    // An id that is no phone number, with no number known for it, is nobody's refusal: the person
    // may well be a customer.
    if (telefone.isEmpty() && c.ID.contains(u'@')) {
        EnviarAvisoSemNumero();
        return;
    }
    QString nome;
    // verificaCliente fills nome and returns the customer code; 0 is handled below as not enabled.
    c.Cliente = verificaCliente(telefone, nome);
    c.Nome = nome;
    if (c.Cliente == 0) {
        EnviarAvisoClienteNaohabilitado();
        return;
    }
    c.SetSituacao(TSituacaoConversa::saEmAtendimento);
    EnviarMensagem(1,
                   MensagensBot::Menu_Principal(c.Nome, Parametro(u"fantasia"_s), FDao.horario_atendimento));
}

void TDialogo::EnviarAvisoClienteNaohabilitado()
{
    TBotConversa &c = *conversaAtual;
    c.SetSituacao(TSituacaoConversa::saNova);
    EnviarMensagem(c.Etapa, MensagensBot::AvisoClienteNaohabilitado(ContatoEmpresa()));
}

void TDialogo::EnviarAvisoSemNumero()
{
    TBotConversa &c = *conversaAtual;
    c.Cliente = 0;
    // As for the refusal: its countdown runs, and a later message with the number greets it.
    c.SetSituacao(TSituacaoConversa::saNova);
    // The notice and its log line go out once while AvisoSemNumero stays set; later calls only
    // reset the customer and the situation.
    if (c.AvisoSemNumero)
        return;
    c.AvisoSemNumero = true;
    if (OnLog)
        OnLog(FormatDateTime(u"DD/MM/YYYY HH:NN:SS"_s, Agora()) + u" - "_s + c.Nome + u" ("_s + c.ID +
              u"): número de telefone não identificado, orientado a ligar para a empresa"_s);
    EnviarMensagem(c.Etapa,
                   MensagensBot::NumeroNaoIdentificado(Parametro(u"fantasia"_s), Parametro(u"fone"_s)));
}

void TDialogo::EnviarPosicaoFila()
{
    TBotConversa &c = *conversaAtual;
    c.AvisoFila = true;
    EnviarMensagem(c.Etapa, MensagensBot::PosicaoFila(c.PosicaoFila));
}

void TDialogo::EnviarMenu_PrincipalForaHorario()
{
    TBotConversa &c = *conversaAtual;
    c.SetSituacao(TSituacaoConversa::saEmAtendimento);
    EnviarMensagem(1, MensagensBot::Menu_PrincipalForaHorario(c.Nome, FDao.horario_atendimento));
}

void TDialogo::EnviarMenu_ConsultarEntrega()
{
    EnviarMensagem(20, MensagensBot::Menu_ConsultarEntrega());
}

void TDialogo::Enviar_Cancelamento()
{
    TBotConversa &c = *conversaAtual;
    c.SetSituacao(TSituacaoConversa::saNova);
    EnviarMensagem(c.Etapa, MensagensBot::Cancelamento(ContatoEmpresa()));
}

void TDialogo::EnviarMenu_solicitaRuaColeta()
{
    EnviarMensagem(10, MensagensBot::SolicitaRuaColeta());
}

void TDialogo::EnviarMenu_solicitaNumeroColeta()
{
    // The number and district texts are shared by both addresses; only the step, 11 or 14 and 12
    // or 15, tells them apart.
    EnviarMensagem(11, MensagensBot::SolicitaNumero());
}

void TDialogo::EnviarMenu_solicitaBairroColeta()
{
    EnviarMensagem(12, MensagensBot::SolicitaBairro());
}

void TDialogo::EnviarMenu_solicitaCidadeColeta()
{
    EnviarMensagem(17, MensagensBot::SolicitaCidade());
}

void TDialogo::EnviarMenu_solicitaRuaEntrega()
{
    EnviarMensagem(13, MensagensBot::SolicitaRuaEntrega());
}

void TDialogo::EnviarMenu_solicitaNumeroEntrega()
{
    EnviarMensagem(14, MensagensBot::SolicitaNumero());
}

void TDialogo::EnviarMenu_solicitaBairroEntrega()
{
    EnviarMensagem(15, MensagensBot::SolicitaBairro());
}

void TDialogo::EnviarMenu_solicitaCidadeEntrega()
{
    EnviarMensagem(18, MensagensBot::SolicitaCidade());
}

void TDialogo::EnviarMenu_responsavel()
{
    EnviarMensagem(7, MensagensBot::Responsavel());
}

void TDialogo::EnviarMenu_solicitaValorEntrega()
{
    EnviarMensagem(16, MensagensBot::SolicitaValorEntrega());
}

void TDialogo::EnviarAvisoOpcaoInvalida()
{
    // Kept at the same step, so the next answer is read again by the same handler; the stored
    // question becomes the warning text.
    EnviarMensagem(conversaAtual->Etapa, MensagensBot::AvisoOpcaoInvalida());
}

void TDialogo::EnviarAvisoInativo()
{
    TBotConversa &c = *conversaAtual;
    // Addresses, complement and points are cleared. Step 0 has no case in TratarResposta, so
    // answers read at it fall to the default.
    c.EnderecoColeta.clear();
    c.EnderecoEntrega.clear();
    c.Complemento.clear();
    c.LatOrigem = 0;
    c.LngOrigem = 0;
    c.LatDestino = 0;
    c.LngDestino = 0;
    EnviarMensagem(0, MensagensBot::AvisoInativo(c.Nome));
}
