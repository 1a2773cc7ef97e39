#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

// The candidate a customer picked, for the pickup (Coleta: EnderecoColeta, LatOrigem, LngOrigem)
// or for the delivery (EnderecoEntrega, LatDestino, LngDestino).
struct TEnderecoEscolhido final
{
    bool Coleta = false;
    QString Endereco;
    double Latitude = 0;
    double Longitude = 0;
};

// One coordinate in decimal degrees as address services write it: optional sign, digits, and
// either "." or "," before the decimals (never a thousands separator). Nothing when it does not read.
std::optional<double> lerCoordenada(const QString &texto);

// A point that can be priced: both coordinates finite and in range, and not the (0, 0) that an
// unread or missing coordinate leaves behind.
bool pontoValido(double latitude, double longitude);

// A candidate "address#latitude#longitude" read whole: the address piece without surrounding blanks
// and both coordinates. Nothing when a piece is missing, the address is blank or the point is not
// valid, so such a candidate is never offered or priced.
std::optional<TEnderecoEscolhido> lerCandidato(const QString &candidato);

// Candidate `indice` (from 1) of Listaendereco_aux, for the pickup when origem_destino is "O",
// otherwise for the delivery. Raises EPakumoError when there is no such candidate or it cannot be
// read as lerCandidato reads it.
TEnderecoEscolhido configuracoordenadas(const QString &origem_destino, int indice,
                                        const QStringList &Listaendereco_aux);

// Straight-line distance in km between two points in decimal degrees, on a sphere of 40030 km
// circumference.
double calcDistancia(double LatIni, double LonIni, double LatFim, double LonFim);

// The reading of a Google Distance Matrix reply: the driving distance in km, 0 when Google reports a
// status other than OK or no distance for the pair. Raises EPakumoError with "Atenção ocorreu uma
// falha ao calcular a distância pelo Google. Codigo: " + the reply body for an HTTP error status, and
// for any other failure (no connection, time-out, a reply that is not JSON).
using TLeituraDistancia = std::function<double()>;

// The robot's calcDistanciaGoogle, without waiting: asks Google for the driving distance between two
// points written "latitude,longitude" with "." decimals. done gets the reply's reading from the event
// loop, never inside this call, and never once context is destroyed.
void calcDistanciaGoogleAsync(const QString &origem, const QString &destino, const QString &google_chave,
                              QObject *context, std::function<void(const TLeituraDistancia &km)> done);
