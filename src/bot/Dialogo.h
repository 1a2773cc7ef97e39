#pragma once

#include "bot/BotConversa.h"
#include "bot/ConversaTypes.h"
#include "data/DadosEntrega.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class IZaptoSender;
class TBotDAO;

// The robot's side of a conversation: takes each interaction the manager raises, decides by the
// conversation's situation and step, calls the data and geographic services and answers through
// one message operation, which also sets the step at which the next answer is read. Works on one
// conversation at a time (conversaAtual); calls must not overlap. The address search and the
// distance service are not waited for: the step parks its conversation and ends, and the rest of
// the step runs when the reply is in, as the conversation's next work (TBotConversa::Continuar).
class TDialogo final
{
public:
    TDialogo(TBotDAO &dao, IZaptoSender &sender);
    TDialogo(const TDialogo &) = delete;
    TDialogo &operator=(const TDialogo &) = delete;

    // The manager's OnInteracao. An error of the data module, the address search or the distance
    // service ends the handling of that answer without a reply: it is logged here and the step
    // and situation stay as they were. Recording the run and the status query are the exceptions:
    // their failure hands the customer to the company and ends the request. When the ERP cannot be
    // reached at all, a customer who wrote is told so once per outage (InstabilidadeSistema), and
    // the log gets one line when the outage begins and one when the ERP answers again.
    void GestorInteracao(TBotConversa *conversa);

    TBotConversa *conversaAtual = nullptr;

    // The ERP answers again after an outage: the log says so, and each of conversas whose run
    // insert went unanswered is told what became of its run (as its next work).
    void ErpVoltou(const std::vector<TBotConversa *> &conversas);

    // The clock every date and time of the dialogue comes from (business hours, log, run date).
    std::function<QDateTime()> Agora = [] { return QDateTime::currentDateTime(); };
    // Folder whose "imagens/enviado.jpg" goes with the delivery summary; the data module's program
    // folder unless changed.
    QString PastaPrograma;

    // Each line for the operator's log of interactions.
    std::function<void(const QString &linha)> OnLog;
    // The stored address picture, each time it is sent, for the main window to show.
    std::function<void(const QByteArray &imagem)> OnMostrarEndereco;

    // Sets the step, records the question and hands the text (and attachment) to the driver.
    // ATipo 0: AAnexo is Base64 image data; otherwise AAnexo is a file path.
    void EnviarMensagem(qint32 AEtapa, const QString &ATexto, const QString &AAnexo = {}, qint32 ATipo = 1);

    // The customer code registered for the number (0 when none); fills the customer's pickup
    // city, coordinates, pricing mode and payment method into the current conversation.
    qint32 verificaCliente(const QString &telefone, QString &nome);
    // Makes candidate n (from 1) the pickup ("O") or the delivery address of the conversation.
    void configuracoordenadas(const QString &tipo, int n);

    // Message operations.
    void EnviarMenu_Principal(const QString &telefone);
    void EnviarAvisoClienteNaohabilitado();
    void EnviarMenu_PrincipalForaHorario();
    void Enviar_endereco();
    void EnviarMenu_ConsultarEntrega();
    void Enviar_Cancelamento();
    void enviarEnderecoColeta();
    void EnviarMenu_solicitaRuaColeta();
    void EnviarMenu_solicitaNumeroColeta();
    void EnviarMenu_solicitaBairroColeta();
    void EnviarMenu_solicitaCidadeColeta();
    void EnviarMenu_processaEnderecoColeta(const QString &endereco);
    void EnviarMenu_solicitaRuaEntrega();
    void EnviarMenu_solicitaNumeroEntrega();
    void EnviarMenu_solicitaBairroEntrega();
    void EnviarMenu_solicitaCidadeEntrega();
    void EnviarMenu_processaEnderecoEntrega(const QString &endereco);
    void EnviarMenu_responsavel();
    void EnviarMenu_solicitaValorEntrega();
    void EnviarMenu_Observacoes();
    void EnviarMenu_etapaFinal();
    // Status of the customer's run numero, or the not-found message; a query that fails hands the
    // customer to the company. numero holds the digits of the answer; one that does not fit a
    // 32-bit number is never found.
    void Retorno_consultaEntrega(const QString &numero);
    void EnviarAvisoOpcaoInvalida();
    void EnviarAvisoInativo();
    // The contact's id shows no phone number and none is known: once per conversation, the
    // company's telephone instead of the refusal.
    void EnviarAvisoSemNumero();
    // The contact waits for a place: its place in the line, once.
    void EnviarPosicaoFila();

    // A contact who starts waiting is told its place in the line (off: waiting contacts hear
    // nothing until a place frees).
    bool AvisarPosicaoFila = false;

private:
    // Runs one piece of the dialogue's work on conversa with conversaAtual set, and ends it as
    // GestorInteracao describes when it raises.
    void Executar(TBotConversa *conversa, const std::function<void()> &passo);
    // The way back of a step of conversa that waits for an outside reply: the reply's callback
    // calls it with the rest of the step, which then runs as the conversation's next work.
    std::function<void(std::function<void()> passo)> Retomada(TBotConversa *conversa);
    void ErpInacessivel(const QString &erro);
    void ErpAlcancado();
    // The instability notice, once per conversation and outage, to a customer who asked for something.
    void AvisarInstabilidade(TBotConversa *conversa, const QString &erro);
    // The run of the current conversation as it is sent to the ERP.
    TDadosEntrega DadosDaEntrega() const;
    // The run insert's outcome was unknown: the run is looked up and the customer told.
    void ResolverRegistro();
    // The customer's answer once the run's number is known (0: not recorded, falha says why).
    void ConfirmarRegistro(qint32 id, const QString &falha);
    // Searches the typed address for the current conversation; its candidates replace
    // Listaendereco_aux when the reply is in, and mostrar answers the customer.
    void BuscarCandidatos(const QString &texto, std::function<void()> mostrar);
    // The rest of EnviarMenu_Observacoes, once the distance is known.
    void MostrarObservacoes(const QString &distancia, const QString &tempoColeta);
    void TratarResposta();
    void TratarMenu(const QString &resposta);
    void TratarCandidato(const QString &resposta, bool coleta);
    void TratarCampoEndereco(const QString &resposta);
    void TratarValor(const QString &resposta);
    // A failure the customer was told about, for the operator's log and the driver log (which
    // keeps ASCII only, hence the texts without accents).
    void RegistrarFalha(const QString &texto, const QString &funcao);
    bool DentroDoHorario() const;
    QString ContatoEmpresa() const;
    QString Parametro(const QString &coluna) const;

    TBotDAO &FDao;
    IZaptoSender &FSender;
    bool FErpFora = false;
    quint64 FQueda = 0; // number of the current or last ERP outage
    // Replies that come back after the dialogue is gone find this expired.
    std::shared_ptr<int> FVida = std::make_shared<int>(0);
};
