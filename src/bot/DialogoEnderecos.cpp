/*
 * Turns an address typed in parts, or the registered one, into the text and points a run is priced
 * from. The comma-joined parts are tidied, stored as the address and sent to the places search.
 * The candidate list that comes back is kept on the conversation and shown for a numbered choice;
 * an empty list sends the street prompt again. A chosen candidate's text and coordinates then fill
 * either the pickup or the delivery fields.
 */
#include "bot/Dialogo.h"

#include "bot/MensagensBot.h"
#include "data/BotDAO.h"
#include "geo/AddressSearch.h"
#include "geo/Distance.h"

using namespace Qt::StringLiterals;

namespace {

// Trailing blanks, then one trailing comma, as left by an empty last part.
QString SemFinal(QString texto)
{
    // Every character at or below a space counts as a blank, control characters included. For
    // example, "RUA A,10,CENTRO, " becomes "RUA A,10,CENTRO", because the last part was a lone
    // space.
    qsizetype n = texto.size();
    while (n > 0 && texto.at(n - 1) <= u' ')
        --n;
    texto.truncate(n);
    if (texto.endsWith(u','))
        texto.chop(1);
    return texto;
}

} // namespace

void TDialogo::enviarEnderecoColeta()
{
    TBotConversa &c = *conversaAtual;
    c.EnderecoCliente = FDao.retornaEnderecoCliente(c.Cliente);
    EnviarMensagem(2, MensagensBot::EnderecoColeta(c.EnderecoCliente));
}

void TDialogo::configuracoordenadas(const QString &tipo, int n)
{
    TBotConversa &c = *conversaAtual;
    // The branch follows the Coleta flag returned with the candidate, not the tipo text passed in.
    const TEnderecoEscolhido escolhido = ::configuracoordenadas(tipo, n, c.Listaendereco_aux);
    if (escolhido.Coleta) {
        c.EnderecoColeta = escolhido.Endereco;
        c.LatOrigem = escolhido.Latitude;
        c.LngOrigem = escolhido.Longitude;
    } else {
        c.EnderecoEntrega = escolhido.Endereco;
        c.LatDestino = escolhido.Latitude;
        c.LngDestino = escolhido.Longitude;
    }
}

void TDialogo::EnviarMenu_processaEnderecoColeta(const QString &endereco)
{
    TBotConversa &c = *conversaAtual;
    const QString texto = SemFinal(endereco);
    // Stored before the search, so the typed address is held while the reply is awaited; a chosen
    // candidate replaces it later.
    c.EnderecoColeta = texto;
    BuscarCandidatos(texto, [this] {
        TBotConversa &c = *conversaAtual;
        if (!c.Listaendereco_aux.isEmpty()) {
            EnviarMensagem(4, MensagensBot::CandidatosColeta(listaEnderecos(c.Listaendereco_aux)));
            return;
        }
        // Nothing found: asked again, never priced from coordinates nobody gave.
        EnviarMensagem(10, MensagensBot::EnderecoNaoEncontrado());
        EnviarMenu_solicitaRuaColeta();
    });
}

void TDialogo::EnviarMenu_processaEnderecoEntrega(const QString &endereco)
{
    TBotConversa &c = *conversaAtual;
    const QString texto = SemFinal(endereco);
    c.EnderecoEntrega = texto;
    BuscarCandidatos(texto, [this] {
        TBotConversa &c = *conversaAtual;
        if (!c.Listaendereco_aux.isEmpty()) {
            EnviarMensagem(6, MensagensBot::CandidatosEntrega(listaEnderecos(c.Listaendereco_aux)));
            return;
        }
        EnviarMensagem(13, MensagensBot::EnderecoNaoEncontrado());
        EnviarMenu_solicitaRuaEntrega();
    });
}

void TDialogo::BuscarCandidatos(const QString &texto, std::function<void()> mostrar)
{
    TBotConversa *conversa = conversaAtual;
    // The reply belongs to the conversation: gone with it, it is never read.
    buscarPlacesAsync(
        texto, Parametro(u"site"_s), Parametro(u"google_chave"_s), conversa,
        [this, retomar = Retomada(conversa), mostrar = std::move(mostrar)](const QStringList &candidatos) {
            retomar([this, candidatos, mostrar] {
                conversaAtual->Listaendereco_aux = candidatos;
                mostrar();
            });
        });
    // Parked only after the request is issued; the reply's handler reaches the conversation
    // through retomar.
    conversa->Estacionar();
}
