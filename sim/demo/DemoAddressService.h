#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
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
    // The service with fixed replies: repliesFile is a JSON object mapping the address text as the
    // service receives it in `endereco` (URL-decoded) to the whole reply body; any other text gets
    // an empty reply. Raises std::runtime_error when it cannot be read or is not such an object.
    static std::unique_ptr<TDemoAddressService> WithReplies(const QString &repliesFile,
                                                            QObject *parent = nullptr);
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

    TDemoAddressService(QHash<QString, QString> replies, QObject *parent);
    void Listen();
    void Serve(QTcpSocket *socket);
    QByteArray Body(const QString &typed) const;
    QString Candidate(const TPlace &place, const QString &street, const QString &number) const;

    std::vector<TPlace> FPlaces;
    bool FFixed = false;
    QHash<QString, QString> FReplies;
    QTcpServer *FServer;
};
