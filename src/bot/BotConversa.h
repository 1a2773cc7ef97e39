#pragma once

#include "bot/ConversaTypes.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

class QTimer;
class TSerialQueue;

// One WhatsApp contact's conversation: who it is, its situation and dialogue step, what the dialogue
// gathered for a delivery, and the inactivity timer that ends it when the contact falls silent.
class TBotConversa final : public QObject
{
    Q_OBJECT

public:
    // With a queue, the timer's expiry runs as a job of that queue (see TSerialQueue).
    explicit TBotConversa(QObject *owner = nullptr, TSerialQueue *fila = nullptr);
    ~TBotConversa() override;

    TTipoUsuario TipoUsuario = tpCliente;
    TSituacaoConversa Situacao() const { return FSituacao; }
    QString ID;              // sender id, "number@c.us"; lookup key and address of every reply
    QString Telefone;        // ID up to its first "@"
    double IDMensagem = 0;   // timestamp ("t") of the last message taken
    QStringList IdsMensagem; // the page's ids of the messages taken at that timestamp
    QString Nome;
    QString Responsavel;
    QString Descricao;
    qint32 Etapa = 0;
    QString Pergunta; // the last text sent
    QString Resposta; // the last message taken
    double Lat = 0;
    double Lng = 0;
    double LatOrigem = 0;
    double LngOrigem = 0;
    double LatDestino = 0;
    double LngDestino = 0;
    QStringList Listaendereco_aux;
    QString CidadeOrigem;
    QString RuaOrigem;
    QString NumeroOrigem;
    QString BairroOrigem;
    QString RuaDestino;
    QString NumeroDestino;
    QString BairroDestino;
    QString CidadeDestino;
    QString Forma_pagto;
    QString Apelido;
    QString Complemento;
    qint32 TempoInatividade() const { return FTempoInatividade; }
    const QTimer &TimerSleep() const { return *FTimerSleep; }
    TNotifyConversa OnSituacaoAlterada; // after every change of situation
    TNotifyConversa OnRespostaRecebida; // set by the manager; never raised here
    quint64 AvisoInstabilidade = 0;     // the ERP outage this contact was last told about
    qint32 IDEntrega = 0;
    // Valid while the ERP's answer to this contact's run insert is unknown: the second it was sent
    // at, to look the run up before anything else is said.
    QTime HoraRegistro;
    QDateTime Data;
    QString EnderecoCliente;
    QString EnderecoColeta;
    QString EnderecoEntrega;
    qint32 IDInc = 0;
    double Km = 0;
    double Valor = 0;
    qint32 Usuario = 0;
    qint32 Cliente = 0;
    QString Opcaoentrega;
    QString Tipo_calculo;
    qint64 Ordem = 0; // the manager's creation order, kept across restarts (who waits longest)
    // The contact writes from an id that is no phone number and no number is known for it: it was
    // told once to call the company instead.
    bool AvisoSemNumero = false;
    bool AvisoFila = false; // told its place in the waiting line (once)
    qint32 PosicaoFila = 0; // place in the waiting line from 1, set by the manager; 0 when not waiting

    // Stores the situation and raises OnSituacaoAlterada; the inactivity timer runs in saNova and
    // saEmAtendimento (a running countdown is left as it is) and stops in every other situation.
    void SetSituacao(TSituacaoConversa value);
    void SetTempoInatividade(qint32 ms);
    // Starts the full countdown anew, in saNova and saEmAtendimento only.
    void ReiniciarTimer();
    // The moment the running countdown ends, ms since the epoch; 0 when none runs.
    qint64 Prazo() const { return FPrazo; }
    // Runs the countdown until the moment prazo (ms since the epoch; one already past expires at
    // once), in saNova and saEmAtendimento only; later countdowns have the full time again.
    void RetomarContagem(qint64 prazo);
    // The timer's expiry: the conversation becomes saInativa.
    void TimerSleepExecute();

    using TTrabalho = std::function<void()>;
    // The current step waits for an outside reply (address search, distance). Nothing of the
    // conversation runs meanwhile: its later messages and its expiry wait behind it (Adiar).
    bool Pendente() const { return FPendente; }
    // Pending, or work still waiting behind a step that was.
    bool Ocupada() const { return FPendente || !FAdiados.empty(); }
    // Parks the current step until Continuar.
    void Estacionar() { FPendente = true; }
    // The outside reply is in: the continuation runs as a job of the queue (through OnContinuar
    // when set), then the work that waited behind it, in order, until a step parks again.
    void Continuar(TTrabalho continuacao);
    // Runs job now, or after the parked step and the work already waiting behind it.
    void Adiar(TTrabalho job);
    // Runs a continuation; set by the manager, which counts it as an interaction.
    std::function<void(TBotConversa *conversa, const TTrabalho &continuacao)> OnContinuar;

private:
    void SetTimerEnabled(bool enabled);
    void StartCountdown();
    void TimerExpired();
    void Expirar(quint64 countdown);
    void AgendarAdiados();
    void ExecutarAdiado();

    TSituacaoConversa FSituacao = saIndefinido;
    qint32 FTempoInatividade = 0;
    std::unique_ptr<QTimer> FTimerSleep;
    bool FTimerEnabled = false;
    // Changes whenever the countdown starts or stops, so that a queued expiry of an earlier countdown
    // is dropped.
    quint64 FCountdown = 0;
    qint64 FPrazo = 0;
    QPointer<TSerialQueue> FFila;
    bool FPendente = false;
    bool FAdiadosAgendados = false;
    std::deque<TTrabalho> FAdiados;
};
