#pragma once

#include "bot/BotConversa.h"
#include "bot/ConversaTypes.h"
#include "bot/SerialQueue.h"
#include "whatsapp/ChatList.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class IZaptoSender;
class TConversasGravadas;
class TTelefonesContato;
class TChatList;
class TMessagesClass;

// Takes the driver's unread-message lists, keeps one conversation per contact, drops repeated
// messages, holds at most Simultaneos conversations (later contacts wait), ends silent conversations
// and hands every conversation that needs attention to the dialogue through OnInteracao.
//
// All its work runs through one serial queue: chat lists and expiries one at a time, never nested,
// and a conversation it ends is destroyed only after the running work has returned. A conversation
// whose step waits for an outside reply holds up nobody else: its own later messages wait behind
// that step, and the reply's continuation comes back through the queue (see TBotConversa::Pendente).
class TBotManager final : public QObject
{
    Q_OBJECT

public:
    // fila: the queue shared by everything that enters the robot; the manager makes its own when none
    // is given. A given queue must outlive the manager.
    explicit TBotManager(QObject *owner = nullptr, TSerialQueue *fila = nullptr);
    ~TBotManager() override;

    QString SenhaADM;            // administrator pass phrase
    qint32 Simultaneos = 0;      // conversations held before new contacts wait
    qint32 TempoInatividade = 0; // inactivity time-out, ms, given to every new conversation
    // ms the robot keeps out of a chat a person of the company wrote in; 0: never
    qint32 PausaHumano = 1800000;
    // All conversations in creation order.
    const std::vector<std::unique_ptr<TBotConversa>> &Conversas() const { return FConversas; }
    TNotifyConversa OnInteracao; // the dialogue's entry point
    // Where conversations in progress are kept across restarts; none: they are not kept. Must
    // outlive the manager.
    TConversasGravadas *Gravacao = nullptr;
    // Who is behind an id that is no phone number; none: only the phone a message carries counts.
    // Must outlive the manager.
    TTelefonesContato *Telefones = nullptr;
    // Takes back the conversations Gravacao holds, in their order, with their situation, step and
    // what remains of their countdown (an expired one ends without its notice), and the pauses of chats
    // a person of the company serves for what is left of them. Returns how many conversations.
    qsizetype Restaurar();
    // Writes to Gravacao what it does not hold yet (after the ERP could not be written to).
    void GuardarTodas();
    // A person of the company took over a chat the robot was not paused in: id and the contact's
    // name where the robot knew it.
    std::function<void(const QString &id, const QString &nome)> OnAtendimentoHumano;

    // Marks every contact chat read at once and queues its first message for ProcessarResposta.
    // The list is only read during the call.
    // The list is shared and read-only: the queued jobs keep it alive instead of copying messages.
    void AdministrarChatList(IZaptoSender &AZapto, const TChatListPtr &AChats);
    // PFone: the number the page gave with the chat, when the message itself carries none.
    void ProcessarResposta(const TMessagePtr &PMensagem, const QString &PFone = {});
    // A message the account sent without the robot: the robot keeps silent in that chat for
    // PausaHumano from now, and its conversation there ends without a word.
    void AtendimentoHumano(const TMessagesClass &AMessagem);
    // The robot keeps out of the chat (a person of the company wrote there within PausaHumano).
    bool EmAtendimentoHumano(const QString &id) const;
    // The same for any chat of the person with that phone number (a phone chat and a private id).
    bool EmAtendimentoHumano(const QString &id, const QString &telefone) const;
    TBotConversa *BuscarConversa(const QString &id) const;
    // The conversation of the chat id, or of the person with that phone number in another chat.
    TBotConversa *BuscarPessoa(const QString &id, const QString &telefone) const;
    TBotConversa *NovaConversa(const TMessagesClass &AMessage);
    TBotConversa *BuscarConversaEmEspera() const;
    TBotConversa *AtenderProximoEmEspera();
    void ProcessarInteracao(TBotConversa *conversa);
    void ConversaSituacaoAlterada(TBotConversa *conversa);

    TSerialQueue &Fila() const { return *FFila; }
    // Nothing queued or running, and no conversation waiting for an outside reply.
    bool Ocioso() const;

private:
    void Enfileirar(std::function<void()> job);
    void TomarResposta(TBotConversa *conversa, const TMessagesClass &AMessagem);
    void Continuar(TBotConversa *conversa, const std::function<void()> &continuacao);
    void EncerrarConversa(TBotConversa *conversa);
    void Remover(TBotConversa *conversa);
    bool Contem(const TBotConversa *conversa) const;
    TBotConversa *Criar();
    // Writes the conversation to Gravacao while it is in progress.
    void Guardar(TBotConversa *conversa);
    // The dialogue's turn, the conversation written once it has answered.
    void InteragirEGuardar(TBotConversa *conversa);
    void LiberarParaHumano(const QString &id, const QString &telefone);
    // The phone number of the sender id, fone being what the page gave beside it.
    QString TelefoneDe(const QString &id, const QString &fone) const;
    qint32 PosicaoNaFila(const TBotConversa *conversa) const;

    std::unique_ptr<TSerialQueue> FFilaPropria;
    QPointer<TSerialQueue> FFila;
    std::vector<std::unique_ptr<TBotConversa>> FConversas;
    int FEmInteracao = 0; // depth of OnInteracao calls under way
    qint64 FOrdem = 0;    // the latest conversation's TBotConversa::Ordem
    // chat id -> end of the pause of a person of the company
    QHash<QString, QDeadlineTimer> FPausas;
};
