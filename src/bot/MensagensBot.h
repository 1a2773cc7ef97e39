#pragma once

#include <QString>

// Every text the robot sends, composed from its inserted values only: nothing here reads a
// conversation, the database or the clock. Line breaks are the two characters backslash and n;
// the driver turns them into real ones inside the page.
namespace MensagensBot {

// Emoji, written as code points: rendered copies tend to lose their zero-width joiners.
namespace Emoji {
QString Persona();         // woman office worker, medium-light skin
QString Frowning();        // woman frowning, medium-light skin
QString RaisedHand();      // woman raising hand, medium-light skin
QString Desk();            // woman tipping hand, medium-light skin
QString FacePalm();        // woman facepalming
QString Keycap(int digit); // 0 to 9
QString Clock();
QString Crying();
QString CrossMark();
QString Interrobang();
QString Handshake();
QString Banknote();
QString Memo();
QString CheckMark();
QString Books();
QString Star();
QString PointingUp();
QString Grinning();
QString MagnifyingGlass();
QString ThumbsUp();
QString FoldedHands();
} // namespace Emoji

// Shared pieces.
QString LinhaVoltarMenu();
QString GeraMenu();
// The company as customers are told to reach it: trade name (trimmed) and telephone as stored.
QString ContatoEmpresa(const QString &fantasia, const QString &fone);

// Greeting with the main menu.
QString Menu_Principal(const QString &nome, const QString &fantasia, const QString &horarioAtendimento);
QString AvisoClienteNaohabilitado(const QString &contatoEmpresa);
QString Menu_PrincipalForaHorario(const QString &nome, const QString &horarioAtendimento);
// Caption of the address card.
QString Endereco();
QString Menu_ConsultarEntrega();
QString Cancelamento(const QString &contatoEmpresa);
// Registered addresses of more than 20 characters are offered; shorter ones are taken as outdated.
QString EnderecoColeta(const QString &enderecoCliente);
QString SolicitaRuaColeta();
QString SolicitaNumero();
QString SolicitaBairro();
QString SolicitaCidade();
QString CandidatosColeta(const QString &listagem);
// The search found no candidate for the typed address; the street prompt of the same side follows.
QString EnderecoNaoEncontrado();
QString SolicitaRuaEntrega();
QString CandidatosEntrega(const QString &listagem);
QString Responsavel();
QString SolicitaValorEntrega();
// distanciaTexto is already formatted; valorCalculado tells a priced run from a typed value.
QString Observacoes(const QString &distanciaTexto, bool valorCalculado, double valor,
                    const QString &tempoColeta);
QString FalhaDistancia(const QString &contatoEmpresa);
// The run could not be recorded, or a run could not be looked up: the customer is handed to the
// company instead of being shown a number or a report that does not exist.
QString FalhaRegistro(const QString &contatoEmpresa);
QString FalhaConsulta(const QString &contatoEmpresa);

struct TResumoEntrega
{
    int IDEntrega = 0;
    QString Responsavel;
    double Valor = 0;
    QString TempoColeta;
    QString EnderecoColeta;
    QString EnderecoEntrega;
    QString Complemento;
    QString Apelido;
};
QString Resumo(const TResumoEntrega &resumo);

QString StatusEncontrado(const QString &status);
QString StatusNaoEncontrado(const QString &numero);
QString AvisoOpcaoInvalida();
QString AvisoInativo(const QString &nome);
// The ERP cannot be reached: the customer is asked to write again in a few minutes.
QString InstabilidadeSistema();
// The contact writes from an id that shows no phone number and none is known: it is asked to call
// the company (never to type a number: anyone could type someone else's).
QString NumeroNaoIdentificado(const QString &fantasia, const QString &fone);
// Every place is taken: the contact's true place in the waiting line, from 1.
QString PosicaoFila(int posicao);

} // namespace MensagensBot
