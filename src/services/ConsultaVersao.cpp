/*
 * Performs the version query as one SOAP 1.1 POST. Envelope builds the request body, httpExchange
 * sends it, and LerResposta pulls either the returned version or the fault text out of the reply.
 * ConsultaVersao turns every unusable outcome into an EPakumoError. It checks time-out, SOAP
 * fault, network error and missing answer in that order.
 */
#include "ConsultaVersao.h"

#include "HttpExchange.h"
#include "PakumoError.h"
#include "TextoErroRede.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <optional>

namespace {

const QString SoapEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// The operation element declares the service namespace as its default, so it and its cnpj and
// modulo children sit in that namespace without a prefix; writeEndDocument closes every element
// still open.
QByteArray Envelope(const QString &ns, const QString &cnpj, const QString &modulo)
{
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeNamespace(SoapEnvelopeNs, QStringLiteral("soap"));
    xml.writeStartElement(SoapEnvelopeNs, QStringLiteral("Envelope"));
    xml.writeStartElement(SoapEnvelopeNs, QStringLiteral("Body"));
    xml.writeStartElement(QStringLiteral("ConsultaVersao"));
    xml.writeDefaultNamespace(ns);
    xml.writeTextElement(QStringLiteral("cnpj"), cnpj);
    xml.writeTextElement(QStringLiteral("modulo"), modulo);
    xml.writeEndDocument();
    return body;
}

struct Resposta
{
    bool Falha = false;
    QString Texto; // the version, or the fault's text
};

// The answer's "return" element or the fault's "faultstring"; nothing when the body is not such an
// envelope. Prefixes are free; the envelope elements are known by their namespace.
std::optional<Resposta> LerResposta(const QByteArray &body)
{
    QXmlStreamReader xml(body);
    auto isSoap = [&xml](QStringView name) {
        return xml.namespaceUri() == SoapEnvelopeNs && xml.name() == name;
    };
    // The root must be the SOAP Envelope; other children, such as a Header, are skipped until the
    // Body is reached.
    if (!xml.readNextStartElement() || !isSoap(u"Envelope"))
        return {};
    while (xml.readNextStartElement()) {
        if (!isSoap(u"Body")) {
            xml.skipCurrentElement();
            continue;
        }
        if (!xml.readNextStartElement())
            return {};
        // Only the first child of the Body is examined, and any element other than Fault is taken
        // as the operation's answer whatever its name.
        const bool falha = isSoap(u"Fault");
        const QStringView procurado = falha ? u"faultstring" : u"return";
        while (xml.readNextStartElement()) {
            if (xml.name() == procurado) {
                // The wanted element is matched by local name alone, in any namespace, and text
                // inside nested elements is joined in.
                const QString texto = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (xml.hasError())
                    return {};
                return Resposta{falha, texto.trimmed()};
            }
            xml.skipCurrentElement();
        }
        return {};
    }
    return {};
}

} // namespace

QString ConsultaVersao(const TAtualizaVersaoSettings &settings, const QString &cnpj, const QString &modulo)
{
    THttpRequest request;
    request.Method = QByteArrayLiteral("POST");
    request.Url = settings.ServicoVersaoUrl;
    // SOAPAction carries the namespace followed by #ConsultaVersao, wrapped in double quotes as
    // SOAP 1.1 writes that header.
    request.Headers = {
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/xml; charset=utf-8")},
        {QByteArrayLiteral("SOAPAction"),
         '"' + (settings.ServicoVersaoNamespace + QStringLiteral("#ConsultaVersao")).toUtf8() + '"'},
    };
    request.Body = Envelope(settings.ServicoVersaoNamespace, cnpj, modulo);
    request.TimeoutMs = settings.ServicoVersaoTimeoutMs;
    // Input waits until the answer is in; the windows still repaint.
    request.HoldUserInput = true;
    const THttpReply reply = httpExchange(request);

    if (reply.TimedOut)
        throw EPakumoError(
            QStringLiteral("Tempo de espera esgotado (%1 ms) sem resposta do serviço de versões")
                .arg(settings.ServicoVersaoTimeoutMs));
    // A SOAP fault comes with status 500; its own text says more than the status.
    const std::optional<Resposta> resposta = LerResposta(reply.Body);
    if (resposta && resposta->Falha)
        throw EPakumoError(
            QStringLiteral("O serviço de versões recusou a consulta: %1").arg(resposta->Texto));
    if (reply.NetworkError != QNetworkReply::NoError)
        throw EPakumoError(QStringLiteral("Falha de comunicação com o serviço de versões: %1")
                               .arg(TextoErroRede(reply.NetworkError, reply.NetworkErrorString)));
    // Also reached when the body parses but lacks the Envelope, the Body or the wanted element
    // inside it.
    if (!resposta)
        throw EPakumoError(QStringLiteral("Resposta do serviço de versões sem a versão"));
    return resposta->Texto;
}
