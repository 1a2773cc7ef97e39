#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

class QTcpServer;
class QTcpSocket;

// The company's address-search page as the demo has it: GET /sistema/getPlaces.php?chave=..&endereco=
// "street,number,district,city" answers "address#latitude#longitude|..." for the streets of a small
// list, or the typed address at the centre of its city when the list does not know the street.
class TDemoAddressService final : public QObject
{
    Q_OBJECT

public:
    // placesFile: lines "street;district;city;state;postcode;latitude;longitude", "#" comments, street
    // "*" for a city's centre. Raises std::runtime_error when it cannot be read or nothing listens.
    explicit TDemoAddressService(const QString &placesFile, QObject *parent = nullptr);
    ~TDemoAddressService() override;

    // "http://127.0.0.1:port", the value for the parameter row's `site`.
    QUrl BaseUrl() const;

    // The candidates for a typed address, in the service's reply format.
    QStringList Candidates(const QString &typed) const;

private:
    struct TPlace
    {
        QString Street;
        QString District;
        QString City;
        QString State;
        QString Postcode;
        QString Lat;
        QString Lng;
    };

    void Serve(QTcpSocket *socket);
    QString Candidate(const TPlace &place, const QString &street, const QString &number) const;

    std::vector<TPlace> FPlaces;
    QTcpServer *FServer;
};
