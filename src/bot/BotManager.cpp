#include "bot/BotManager.h"

#include "bot/ConversasGravadas.h"
#include "bot/SerialQueue.h"
#include "bot/TelefonesContato.h"
#include "whatsapp/ChatList.h"
#include "whatsapp/ZaptoSender.h"

#include <QDateTime>
#include <QJsonObject>
#include <QScopeGuard>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

TBotManager::TBotManager(QObject *owner, TSerialQueue *fila)
    : QObject(owner)
{
    if (!fila) {
        FFilaPropria = std::make_unique<TSerialQueue>();
        fila = FFilaPropria.get();
    }
    FFila = fila;
}

TBotManager::~TBotManager()
{
    FConversas.clear();
}

void TBotManager::Enfileirar(std::function<void()> job)
{
    if (FFila)
        FFila->Enqueue(std::move(job));
    else
        job();
}

void TBotManager::AdministrarChatList(IZaptoSender &AZapto, const TChatListPtr &AChats)
{
    for (const auto &chat : AChats->result()) {
        if (!chat || chat->isGroup())
            continue;
        const TMessagesClass *primeira = chat->messages().empty() ? nullptr : chat->messages().front().get();
        // The contact's number beside a private id: the chat's, or its first message's when the
        // customer wrote it.
        const bool doCliente = primeira && primeira->sender() && !primeira->sender()->isMe();
        const QString fone = !chat->phone().isEmpty() ? chat->phone()
                             : doCliente              ? primeira->phone()
                                                      : QString();
        // The person serving the chat (or another chat of the same person) must see the customer's
        // messages as unread (and a read could also delete the chat).
        if (EmAtendimentoHumano(chat->id(), TelefoneDe(chat->id(), fone)))
            continue;
        AZapto.ReadMessages(chat->id());
        // Only the first message of a chat counts; a chat without one, or without its sender, is not
        // something the page should send and is left alone.
        if (!primeira || !primeira->sender())
            continue;
        const TMessagesClass &first = *primeira;
        if (first.sender()->isMe())
            continue;
        // The job shares the list, which keeps the message alive; the number the page gave with the
        // chat goes with its message.
        TMessagePtr message(AChats, &first);
        const QString foneDoChat = first.phone().isEmpty() ? fone : QString();
        Enfileirar([self = QPointer<TBotManager>(this), message, foneDoChat] {
            if (self)
                self->ProcessarResposta(message, foneDoChat);
        });
    }
}

void TBotManager::ProcessarResposta(const TMessagePtr &PMensagem, const QString &PFone)
{
    const TMessagesClass &AMessagem = *PMensagem;
    if (!AMessagem.sender())
        return;
    const QString id = AMessagem.sender()->id();
    const QString telefone = TelefoneDe(id, !AMessagem.phone().isEmpty() ? AMessagem.phone() : PFone);
    if (EmAtendimentoHumano(id, telefone))
        return;
    // One person, one conversation: a phone chat and a private id with the same number share it.
    TBotConversa *conversa = BuscarPessoa(id, telefone);
    if (!conversa) {
        conversa = NovaConversa(AMessagem);
        conversa->Telefone = telefone;
    } else if (conversa->Telefone.isEmpty()) {
        conversa->Telefone = telefone; // known from now on: the next greeting recognises the customer
    }
    // A repeat is the same message again: its timestamp, and its id where the page gives one. The
    // timestamp counts whole seconds, so two messages of one second are two messages.
    if (conversa->IDMensagem == AMessagem.t()) {
        if (AMessagem.id().isEmpty() || conversa->IdsMensagem.isEmpty() ||
            conversa->IdsMensagem.contains(AMessagem.id()))
            return;
    } else {
        conversa->IdsMensagem.clear();
    }
    conversa->IDMensagem = AMessagem.t();
    conversa->IdsMensagem.append(AMessagem.id());
    if (!conversa->Ocupada()) {
        TomarResposta(conversa, AMessagem);
        return;
    }
    // Kept with the ids taken, so the message is not taken again after a restart.
    Guardar(conversa);
    // The contact is active even while its step waits: the countdown starts anew now, and the
    // message is taken after the step, in order.
    conversa->ReiniciarTimer();
    conversa->Adiar([self = QPointer<TBotManager>(this), c = QPointer<TBotConversa>(conversa), PMensagem, PFone] {
        if (!self)
            return;
        if (c && self->Contem(c))
            self->TomarResposta(c, *PMensagem);
        else
            self->ProcessarResposta(PMensagem, PFone); // the conversation ended meanwhile: a new one starts
    });
}

void TBotManager::TomarResposta(TBotConversa *conversa, const TMessagesClass &AMessagem)
{
    // A message held behind a step is dropped when a person took the chat over meanwhile.
    if (EmAtendimentoHumano(conversa->ID, conversa->Telefone))
        return;
    // The answer goes to the chat this message came from; the row follows the conversation.
    if (const QString id = AMessagem.sender() ? AMessagem.sender()->id() : QString();
        !id.isEmpty() && id != conversa->ID) {
        if (Gravacao)
            Gravacao->Apagar(conversa->ID);
        conversa->ID = id;
    }
    conversa->Resposta = AMessagem.body();
    if (AMessagem.lat() != 0 && AMessagem.lng() != 0) {
        conversa->Lat = AMessagem.lat();
        conversa->Lng = AMessagem.lng();
    }
    conversa->ReiniciarTimer();
    InteragirEGuardar(conversa);
}

void TBotManager::InteragirEGuardar(TBotConversa *conversa)
{
    // Written after the dialogue has answered but before the answer leaves (sends go out once the
    // running work has returned): every question the customer sees is one the ERP knows.
    const auto guardar =
        qScopeGuard([self = QPointer<TBotManager>(this), c = QPointer<TBotConversa>(conversa)] {
            if (self)
                self->Guardar(c);
        });
    ProcessarInteracao(conversa);
}

void TBotManager::AtendimentoHumano(const TMessagesClass &AMessagem)
{
    const QString id = !AMessagem.chatId().isEmpty() ? AMessagem.chatId() : AMessagem.to();
    if (PausaHumano <= 0 || id.isEmpty() || AMessagem.isGroupMsg() || id.endsWith(u"@g.us"))
        return;
    // Ended pauses are forgotten here, so the table holds only chats a person serves now.
    FPausas.removeIf([](const auto &pausa) { return pausa.value().hasExpired(); });
    const bool nova = !FPausas.contains(id);
    FPausas.insert(id, QDeadlineTimer(std::chrono::milliseconds(PausaHumano)));
    // Kept in the ERP too, so that a restart during the pause does not talk over the person.
    if (Gravacao)
        Gravacao->GravarPausa(id, QDateTime::currentMSecsSinceEpoch() + PausaHumano);
    if (!nova)
        return;
    // The message is the account's own: a number beside it would be the company's, not the customer's.
    const QString telefone = TelefoneDe(id, {});
    if (OnAtendimentoHumano) {
        const TBotConversa *conversa = BuscarPessoa(id, telefone);
        OnAtendimentoHumano(id, conversa ? conversa->Nome : QString());
    }
    // The conversation goes in the queue's turn, never under a running step.
    Enfileirar([self = QPointer<TBotManager>(this), id, telefone] {
        if (self)
            self->LiberarParaHumano(id, telefone);
    });
}

bool TBotManager::EmAtendimentoHumano(const QString &id) const
{
    const auto it = FPausas.constFind(id);
    return it != FPausas.constEnd() && !it->hasExpired();
}

bool TBotManager::EmAtendimentoHumano(const QString &id, const QString &telefone) const
{
    if (EmAtendimentoHumano(id))
        return true;
    if (telefone.isEmpty())
        return false;
    for (auto it = FPausas.cbegin(); it != FPausas.cend(); ++it) {
        const QString outro = Telefones                                   ? Telefones->Conhecido(it.key())
                              : TTelefonesContato::IdDeTelefone(it.key()) ? it.key().section(u'@', 0, 0)
                                                                          : QString();
        if (outro == telefone && !it->hasExpired())
            return true;
    }
    return false;
}

QString TBotManager::TelefoneDe(const QString &id, const QString &fone) const
{
    if (Telefones)
        return Telefones->Telefone(id, fone);
    if (TTelefonesContato::IdDeTelefone(id))
        return id.section(u'@', 0, 0);
    // Without a table only what the message carries; an id without "@" has no number (as before).
    return id.contains(u'@') ? TTelefonesContato::Numero(fone) : QString();
}

void TBotManager::LiberarParaHumano(const QString &id, const QString &telefone)
{
    // No notice, no expiry: the person speaks for the company now. A place it held goes to the
    // next waiting contact; after the pause the customer starts afresh.
    TBotConversa *conversa = BuscarPessoa(id, telefone);
    if (!conversa || !EmAtendimentoHumano(id))
        return;
    const bool tinhaLugar = conversa->Situacao() != saEmEspera;
    Remover(conversa);
    if (tinhaLugar)
        AtenderProximoEmEspera();
}

bool TBotManager::Ocioso() const
{
    return (!FFila || FFila->IsIdle()) &&
           std::none_of(FConversas.begin(), FConversas.end(), [](const auto &c) { return c->Ocupada(); });
}

TBotConversa *TBotManager::BuscarConversa(const QString &id) const
{
    const auto it = std::find_if(FConversas.begin(), FConversas.end(),
                                 [&id](const auto &conversa) { return conversa->ID == id; });
    return it != FConversas.end() ? it->get() : nullptr;
}

TBotConversa *TBotManager::BuscarPessoa(const QString &id, const QString &telefone) const
{
    if (TBotConversa *conversa = BuscarConversa(id))
        return conversa;
    if (telefone.isEmpty())
        return nullptr;
    const auto it = std::find_if(FConversas.begin(), FConversas.end(), [&telefone](const auto &conversa) {
        return conversa->Telefone == telefone;
    });
    return it != FConversas.end() ? it->get() : nullptr;
}

qint32 TBotManager::PosicaoNaFila(const TBotConversa *conversa) const
{
    qint32 posicao = 0;
    for (const auto &c : FConversas) {
        if (c->Situacao() == saEmEspera)
            ++posicao;
        if (c.get() == conversa)
            return c->Situacao() == saEmEspera ? posicao : 0;
    }
    return 0;
}

TBotConversa *TBotManager::Criar()
{
    auto nova = std::make_unique<TBotConversa>(nullptr, FFila.data());
    TBotConversa *conversa = nova.get();
    conversa->SetTempoInatividade(TempoInatividade);
    conversa->Ordem = ++FOrdem;
    const QPointer<TBotManager> self(this);
    conversa->OnSituacaoAlterada = [self](TBotConversa *c) {
        if (self)
            self->ConversaSituacaoAlterada(c);
    };
    conversa->OnRespostaRecebida = [self](TBotConversa *c) {
        if (self)
            self->ProcessarInteracao(c);
    };
    conversa->OnContinuar = [self](TBotConversa *c, const std::function<void()> &continuacao) {
        if (self)
            self->Continuar(c, continuacao);
    };
    FConversas.push_back(std::move(nova));
    return conversa;
}

TBotConversa *TBotManager::NovaConversa(const TMessagesClass &AMessage)
{
    const bool admitida = static_cast<qint64>(FConversas.size()) < Simultaneos;
    TBotConversa *conversa = Criar();
    // An unset pass phrase must not turn every empty message into the administrator's.
    conversa->TipoUsuario = !SenhaADM.isEmpty() && AMessage.body() == SenhaADM ? tpAdm : tpCliente;
    if (const TSenderClass *sender = AMessage.sender()) {
        conversa->ID = sender->id();
        const qsizetype arroba = conversa->ID.indexOf(u'@');
        conversa->Telefone = arroba >= 0 ? conversa->ID.left(arroba) : QString();
        conversa->Nome = !sender->pushname().isEmpty() ? sender->pushname() : sender->formattedName();
    }
    conversa->SetSituacao(admitida || conversa->TipoUsuario == tpAdm ? saNova : saEmEspera);
    return conversa;
}

TBotConversa *TBotManager::BuscarConversaEmEspera() const
{
    const auto it = std::find_if(FConversas.begin(), FConversas.end(),
                                 [](const auto &conversa) { return conversa->Situacao() == saEmEspera; });
    return it != FConversas.end() ? it->get() : nullptr;
}

TBotConversa *TBotManager::AtenderProximoEmEspera()
{
    TBotConversa *conversa = BuscarConversaEmEspera();
    if (!conversa)
        return nullptr;
    conversa->SetSituacao(saNova);
    conversa->ReiniciarTimer();
    InteragirEGuardar(conversa);
    return conversa;
}

void TBotManager::ProcessarInteracao(TBotConversa *conversa)
{
    if (!OnInteracao)
        return;
    if (conversa)
        conversa->PosicaoFila = PosicaoNaFila(conversa);
    ++FEmInteracao;
    const auto fim = qScopeGuard([self = QPointer<TBotManager>(this)] {
        if (self)
            --self->FEmInteracao;
    });
    OnInteracao(conversa);
}

void TBotManager::Continuar(TBotConversa *conversa, const std::function<void()> &continuacao)
{
    // A reply for a conversation that has ended, or that a person took over, meanwhile is dropped.
    if (!Contem(conversa) || EmAtendimentoHumano(conversa->ID, conversa->Telefone))
        return;
    // The continuation is the dialogue at work, like OnInteracao: an ending waits until it returned.
    ++FEmInteracao;
    const auto fim = qScopeGuard([self = QPointer<TBotManager>(this), c = QPointer<TBotConversa>(conversa)] {
        if (!self)
            return;
        --self->FEmInteracao;
        self->Guardar(c);
    });
    continuacao();
}

void TBotManager::ConversaSituacaoAlterada(TBotConversa *conversa)
{
    if (!conversa || (conversa->Situacao() != saInativa && conversa->Situacao() != saFinalizada))
        return;
    if (!Contem(conversa))
        return;
    if (FEmInteracao > 0) {
        // Changed by the dialogue while it handles a conversation: the ending (which calls the
        // dialogue again) runs after the dialogue has returned.
        Enfileirar([self = QPointer<TBotManager>(this), c = QPointer<TBotConversa>(conversa)] {
            if (self && c && self->Contem(c) && (c->Situacao() == saInativa || c->Situacao() == saFinalizada))
                self->EncerrarConversa(c);
        });
        return;
    }
    EncerrarConversa(conversa);
}

void TBotManager::EncerrarConversa(TBotConversa *conversa)
{
    // The dialogue's last message may fail; the place must be freed and the next contact served
    // all the same, or a failing notice would hold the place for ever.
    std::exception_ptr erro;
    try {
        // No notice in a chat a person serves now.
        if (!EmAtendimentoHumano(conversa->ID, conversa->Telefone))
            ProcessarInteracao(conversa);
    } catch (...) {
        erro = std::current_exception();
    }
    Remover(conversa);
    try {
        AtenderProximoEmEspera();
    } catch (...) {
        if (!erro)
            erro = std::current_exception();
    }
    if (erro)
        std::rethrow_exception(erro);
}

void TBotManager::Remover(TBotConversa *conversa)
{
    const auto it = std::find_if(FConversas.begin(), FConversas.end(),
                                 [conversa](const auto &c) { return c.get() == conversa; });
    if (it == FConversas.end())
        return;
    std::unique_ptr<TBotConversa> removida = std::move(*it);
    FConversas.erase(it);
    if (Gravacao)
        Gravacao->Apagar(removida->ID);
    // Its own expiry chain may still be running: destroy it only after the running work.
    if (FFila)
        FFila->DestroyAfterWork(std::move(removida));
    else
        removida.release()->deleteLater();
}

bool TBotManager::Contem(const TBotConversa *conversa) const
{
    return std::any_of(FConversas.begin(), FConversas.end(),
                       [conversa](const auto &c) { return c.get() == conversa; });
}

void TBotManager::Guardar(TBotConversa *conversa)
{
    if (!Gravacao || !conversa || !Contem(conversa))
        return;
    const TSituacaoConversa situacao = conversa->Situacao();
    // An ending one is about to be removed.
    if (situacao == saNova || situacao == saEmAtendimento || situacao == saEmEspera)
        Gravacao->Gravar(*conversa);
}

void TBotManager::GuardarTodas()
{
    if (!Gravacao)
        return;
    Gravacao->ApagarPendentes();
    for (const auto &conversa : FConversas)
        Guardar(conversa.get());
}

qsizetype TBotManager::Restaurar()
{
    if (!Gravacao)
        return 0;
    const qint64 agora = QDateTime::currentMSecsSinceEpoch();
    // A person still serving a chat keeps it for what is left of the pause.
    const QHash<QString, qint64> pausas = Gravacao->LerPausas(agora);
    for (auto it = pausas.cbegin(); it != pausas.cend(); ++it)
        FPausas.insert(it.key(), QDeadlineTimer(it.value() - agora));
    qsizetype restauradas = 0;
    for (const TConversaGravada &registro : Gravacao->Ler()) {
        const auto situacao = static_cast<TSituacaoConversa>(registro.Situacao);
        const bool ativa = situacao == saNova || situacao == saEmAtendimento;
        if (BuscarConversa(registro.Contato) || (!ativa && situacao != saEmEspera))
            continue;
        // Expired while the program was down: ended without its notice, which the page could not
        // send yet and which would reach the customer long after the fact. One in a chat a person
        // serves was stopped before its release.
        if ((ativa && registro.Prazo > 0 && registro.Prazo <= agora && TempoInatividade > 0) ||
            EmAtendimentoHumano(registro.Contato)) {
            Gravacao->Apagar(registro.Contato);
            continue;
        }
        TBotConversa *conversa = Criar();
        TConversasGravadas::Aplicar(registro, *conversa);
        FOrdem = qMax(FOrdem, conversa->Ordem);
        conversa->SetSituacao(situacao);
        conversa->RetomarContagem(registro.Prazo);
        ++restauradas;
    }
    // Creation order is the waiting queue's order.
    std::stable_sort(FConversas.begin(), FConversas.end(),
                     [](const auto &a, const auto &b) { return a->Ordem < b->Ordem; });
    // Places freed by those that expired go to the contacts waiting longest; their next message
    // starts at the greeting (the page cannot send one yet).
    qint64 emAtendimento = std::count_if(FConversas.begin(), FConversas.end(),
                                         [](const auto &c) { return c->Situacao() != saEmEspera; });
    while (emAtendimento < Simultaneos) {
        TBotConversa *proximo = BuscarConversaEmEspera();
        if (!proximo)
            break;
        proximo->SetSituacao(saNova);
        Guardar(proximo);
        ++emAtendimento;
    }
    return restauradas;
}
