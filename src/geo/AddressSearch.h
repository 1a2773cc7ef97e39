#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// Searches the typed address in the company's address-search service (below `site`, with the key
// `chave`), replaces Listaendereco_aux by the candidates found ("address#latitude#longitude") and
// returns their numbered listing: keycap, blank, the address up to before "Brazil" (the whole address
// piece when that leaves nothing), and the two characters \n, for the first ten candidates. A
// candidate that lerCandidato cannot read (pieces missing, blank address, coordinates unreadable,
// out of range or both 0) is left out. Never raises: when the service cannot be reached, does not answer in
// time or answers with an error status, the listing and the list are empty. Waits for the reply with events
// flowing: only the installation check (Pakumo --check) asks this way; the robot's conversations search with
// buscarPlacesAsync. The list is only touched after the reply, so it may belong to a conversation that is
// busy.
QString buscarPlaces(QStringList &Listaendereco_aux, const QString &endereco, const QString &site,
                     const QString &chave);

// The robot's address search (the same search, without waiting): done gets the candidates (empty on any
// failure) from the event loop, never inside this call, and never once context is destroyed.
void buscarPlacesAsync(const QString &endereco, const QString &site, const QString &chave, QObject *context,
                       std::function<void(const QStringList &candidatos)> done);

// The listing of a candidate list, as above.
QString listaEnderecos(const QStringList &candidatos);
