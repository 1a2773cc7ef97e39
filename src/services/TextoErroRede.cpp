/*
 * Turns a QNetworkReply error code into an operator-facing Portuguese sentence and appends the
 * technical detail in parentheses. Significado maps related codes to shared sentences, gives an
 * empty text for NoError and falls back to a generic communication failure for any code not
 * listed. TextoErroRede then joins the sentence and the detail so that neither an empty sentence
 * nor an empty detail leaves stray parentheses.
 */
#include "TextoErroRede.h"

namespace {

// Several codes share one sentence; for example all five proxy failures read "Falha no proxy da
// rede".
QString Significado(QNetworkReply::NetworkError erro)
{
    switch (erro) {
    case QNetworkReply::NoError:
        return {};
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("O servidor recusou a conexão");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("O servidor fechou a conexão antes de terminar");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Servidor não encontrado (verifique a internet e o endereço)");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("O servidor demorou demais para responder");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("A transferência foi interrompida");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Falha na conexão segura (certificado ou SSL)");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("Sem acesso à rede no momento");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("O servidor redirecionou para um endereço que não pode ser seguido");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral("Falha no proxy da rede");
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("O proxy da rede pediu usuário e senha");
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::AuthenticationRequiredError:
        return QStringLiteral("Acesso negado pelo servidor");
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentGoneError:
        return QStringLiteral("Arquivo não encontrado no servidor");
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return QStringLiteral("O servidor está com problemas ou indisponível");
    // Any code not named above, including codes added to Qt later, lands here.
    default:
        return QStringLiteral("Falha de comunicação com o servidor");
    }
}

} // namespace

QString TextoErroRede(QNetworkReply::NetworkError erro, const QString &detalhe)
{
    const QString texto = Significado(erro);
    // Without detail the sentence alone is returned, and for NoError that is empty.
    if (detalhe.isEmpty())
        return texto;
    // Only NoError gives an empty sentence, so here the detail stands alone.
    if (texto.isEmpty())
        return detalhe;
    // ConnectionRefusedError with "Connection refused" gives "O servidor recusou a conexão
    // (Connection refused)".
    return texto + QStringLiteral(" (") + detalhe + u')';
}
