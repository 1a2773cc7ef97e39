/*
 * Drives the robot's answers. GestorInteracao runs each interaction through Executar, which sets
 * conversaAtual for the call's duration and turns exceptions into log lines or an instability
 * notice. Helpers such as verificaCliente and RegistrarFalha read and write through conversaAtual,
 * so they only work inside such a call. FErpFora and FQueda track ERP outages: ErpInacessivel
 * opens one and numbers it, ErpAlcancado closes it, and each conversation stores the outage it was
 * warned about. Work that waits for an outside reply returns through Retomada, which checks that
 * both the dialogue and the conversation still exist before running the rest.
 */
#include "bot/Dialogo.h"

#include "bot/BotLogging.h"
#include "bot/MensagensBot.h"
#include "data/BotDAO.h"
#include "services/FormatSettings.h"
#include "services/funcoes.h"
#include "whatsapp/ZaptoLog.h"

#include <QPointer>

#include <QTime>

using namespace Qt::StringLiterals;

namespace {

// Restart words as the customer may type them; an answer restarts when it occurs inside this text.
const QString kPalavrasReinicio = u"OI.OLA.OOI.OII.VOLTAR.BOM DIA.BOA TARDE.BOA NOITE.INICIO"_s;

// Drops milliseconds, so 08:00:00.500 compares as 08:00:00.
QTime AoSegundo(const QTime &hora)
{
    return QTime(hora.hour(), hora.minute(), hora.second());
}

// conversaAtual lasts for one call only: the conversation may be destroyed right after it.
class TConversaAtual final
{
public:
    // The destructor clears the slot on any exit, including an exception leaving the step.
    TConversaAtual(TBotConversa *&slot, TBotConversa *conversa)
        : FSlot(slot)
    {
        FSlot = conversa;
    }
    ~TConversaAtual() { FSlot = nullptr; }
    TConversaAtual(const TConversaAtual &) = delete;
    TConversaAtual &operator=(const TConversaAtual &) = delete;

private:
    TBotConversa *&FSlot;
};

} // namespace

TDialogo::TDialogo(TBotDAO &dao, IZaptoSender &sender)
    : PastaPrograma(dao.ProgramDir())
    , FDao(dao)
    , FSender(sender)
{}

void TDialogo::GestorInteracao(TBotConversa *conversa)
{
    if (!conversa)
        return;
    Executar(conversa, [this, conversa] {
        conversa->Usuario = 1;
        // The run date is today at midnight, taken from Agora.
        conversa->Data = QDateTime(Agora().date(), QTime(0, 0));
        FDao.ReabrirParametros();
        // Reaching this line means the parameters were reopened, so any outage ends here.
        ErpAlcancado();
        // What became of the run comes before anything else the customer is told.
        if (conversa->HoraRegistro.isValid()) {
            // A run whose insert went unanswered is settled first; this interaction's answer is
            // not handled.
            ResolverRegistro();
            return;
        }

        if (OnLog) {
            // A contact without a known number is named by its id.
            const QString contato = conversa->Telefone.isEmpty() ? conversa->ID : conversa->Telefone;
            // QChar(13) puts the situation on a line of its own.
            OnLog(FormatDateTime(u"DD/MM/YYYY HH:NN:SS"_s, Agora()) + u" - "_s + conversa->Nome + u"("_s +
                  contato + u") "_s + QChar(13) + NomeSituacao(conversa->Situacao()));
            OnLog(u"---------------"_s);
        }

        switch (conversa->Situacao()) {
        case TSituacaoConversa::saNova:
            EnviarMenu_Principal(conversa->Telefone);
            break;
        case TSituacaoConversa::saEmAtendimento: {
            // Empty is excluded because every text contains the empty string; "OLA" or "TARDE"
            // restart, since each occurs inside the word list.
            const QString normalizada = Acentos(conversa->Resposta).toUpper();
            if (!normalizada.isEmpty() && kPalavrasReinicio.contains(normalizada))
                EnviarMenu_Principal(conversa->Telefone);
            else
                TratarResposta();
            break;
        }
        case TSituacaoConversa::saInativa:
            EnviarAvisoInativo();
            break;
        case TSituacaoConversa::saEmEspera:
            // Sent only when the option is on, the notice was not given and a place is known
            // (above 0).
            if (AvisarPosicaoFila && !conversa->AvisoFila && conversa->PosicaoFila > 0)
                EnviarPosicaoFila();
            break;
        case TSituacaoConversa::saFinalizada:
        case TSituacaoConversa::saIndefinido:
            break;
        }
    });
}

void TDialogo::Executar(TBotConversa *conversa, const std::function<void()> &passo)
{
    // Declared outside the try, so conversaAtual is cleared even when an exception passes through
    // uncaught.
    const TConversaAtual atual(conversaAtual, conversa);
    try {
        passo();
    } catch (const EDAOInacessivel &e) {
        AvisarInstabilidade(conversa, e.text());
    } catch (const EDAOIncerto &e) {
        AvisarInstabilidade(conversa, e.text());
    } catch (const std::exception &e) {
        // The answer stays unanswered at its step; the contact's next message is handled there.
        const QString texto = QString::fromUtf8(e.what());
        LogAdd(texto, u"GestorInteracao"_s);
        qCWarning(lcBot).noquote() << "interaction of" << conversa->ID << "ended without a reply:" << texto;
    }
}

void TDialogo::AvisarInstabilidade(TBotConversa *conversa, const QString &erro)
{
    // Logs only when an outage begins; later failures of the same outage add nothing here.
    ErpInacessivel(erro);
    // Only a customer who asked for something is told, once per outage; the step stays, so
    // the next message after the outage carries on from there.
    const TSituacaoConversa situacao = conversa->Situacao();
    // AvisoInstabilidade holds the number of the outage the customer was last told of: with FQueda
    // at 3 and a stored 2, the notice goes out and 3 is stored.
    if ((situacao == saNova || situacao == saEmAtendimento) && conversa->AvisoInstabilidade != FQueda) {
        conversa->AvisoInstabilidade = FQueda;
        try {
            // Sent with the current step, so the step the customer is at stays set.
            EnviarMensagem(conversa->Etapa, MensagensBot::InstabilidadeSistema());
        } catch (const std::exception &aviso) {
            LogAdd(QString::fromUtf8(aviso.what()), u"GestorInteracao"_s);
        }
    }
    qCWarning(lcBot).noquote() << "interaction of" << conversa->ID << "ended, ERP unreachable:" << erro;
}

void TDialogo::ErpVoltou(const std::vector<TBotConversa *> &conversas)
{
    ErpAlcancado();
    for (TBotConversa *conversa : conversas) {
        // A parked step finds it at the conversation's next interaction.
        if (!conversa || !conversa->HoraRegistro.isValid() || conversa->Pendente())
            continue;
        // Runs as the conversation's next work, where HoraRegistro is checked again since the run
        // may have been settled meanwhile.
        Retomada(conversa)([this] {
            if (conversaAtual->HoraRegistro.isValid())
                ResolverRegistro();
        });
    }
}

std::function<void(std::function<void()>)> TDialogo::Retomada(TBotConversa *conversa)
{
    // Neither the dialogue nor the conversation is touched once gone.
    return [this, vida = std::weak_ptr<int>(FVida),
            c = QPointer<TBotConversa>(conversa)](std::function<void()> passo) {
        if (vida.expired() || !c)
            return;
        c->Continuar([this, vida, c, passo = std::move(passo)] {
            if (!vida.expired() && c)
                Executar(c, passo);
        });
    };
}

void TDialogo::ErpInacessivel(const QString &erro)
{
    // Only the first failure of an outage logs and raises FQueda, so each outage gets its own
    // number.
    if (FErpFora)
        return;
    FErpFora = true;
    ++FQueda;
    // Without accents: the driver log keeps ASCII only.
    const QString linha = u"ERP INACESSIVEL: "_s + Acentos(erro);
    if (OnLog)
        OnLog(FormatDateTime(u"DD/MM/YYYY HH:NN:SS"_s, Agora()) + u" - "_s + linha);
    LogAdd(linha, u"GestorInteracao"_s);
}

void TDialogo::ErpAlcancado()
{
    if (!FErpFora)
        return;
    FErpFora = false;
    const QString linha = u"ERP ACESSIVEL NOVAMENTE"_s;
    if (OnLog)
        OnLog(FormatDateTime(u"DD/MM/YYYY HH:NN:SS"_s, Agora()) + u" - "_s + linha);
    LogAdd(linha, u"GestorInteracao"_s);
}

qint32 TDialogo::verificaCliente(const QString &telefone, QString &nome)
{
    TDadosCliente dados;
    const qint32 codigo = FDao.verificaCliente(telefone, nome, dados);
    // Needs conversaAtual set, that is a call made inside Executar.
    TBotConversa &c = *conversaAtual;
    // Only the city waits for a found customer; the other four fields are copied whatever
    // verificaCliente returned.
    if (dados.Encontrado())
        c.CidadeOrigem = dados.CidadeOrigem;
    c.LatOrigem = dados.LatOrigem;
    c.LngOrigem = dados.LngOrigem;
    c.Tipo_calculo = dados.Tipo_calculo;
    c.Forma_pagto = dados.Forma_pagto;
    return codigo;
}

bool TDialogo::DentroDoHorario() const
{
    // One-second resolution, bounds included, no wrap past midnight.
    const QTime agora = AoSegundo(Agora().time());
    // Both bounds count as inside; an end earlier than the start leaves no time inside.
    return !(agora < AoSegundo(FDao.hora_inicio) || agora > AoSegundo(FDao.hora_fim));
}

void TDialogo::RegistrarFalha(const QString &texto, const QString &funcao)
{
    // Needs conversaAtual set, like verificaCliente.
    const TBotConversa &c = *conversaAtual;
    const QString linha = c.Nome + u"("_s + c.Telefone + u") "_s + texto;
    if (OnLog)
        OnLog(FormatDateTime(u"DD/MM/YYYY HH:NN:SS"_s, Agora()) + u" - "_s + linha);
    LogAdd(linha, funcao);
    qCWarning(lcBot).noquote() << c.ID << texto;
}

QString TDialogo::Parametro(const QString &coluna) const
{
    // The column's value in qparametros, as text.
    return FDao.qparametros.FieldByName(coluna).AsString();
}

QString TDialogo::ContatoEmpresa() const
{
    return MensagensBot::ContatoEmpresa(Parametro(u"fantasia"_s), Parametro(u"fone"_s));
}
