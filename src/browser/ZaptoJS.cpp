#include "browser/ZaptoJS.h"

#include "services/AssinaturaDestacada.h"
#include "services/CSVImport.h"
#include "services/HttpExchange.h"
#include "services/MessageBoxHook.h"
#include "services/PakumoError.h"
#include "services/funcoes.h"
#include "browser/CEFConfig.h"
#include "whatsapp/WhatsappLogging.h"
#include "whatsapp/ZaptoLog.h"
#include "whatsapp/ZaptoText.h"
#include "whatsapp/ZaptoTextUtils.h"

#include <QFile>
#include <QGuiApplication>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTimer>
#include <QVersionNumber>

#include <exception>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMinimumLines = 1400;

// Downloads an address, waiting in a local event loop for at most its time-out.
class TUrlIndy final
{
public:
    void SetTimeOut(int seconds) { FTimeOut = seconds; }

    // The whole body of a successful answer; empty on any failure, with PErro saying why.
    QByteArray GetUrl(const QString &PUrl, QString &PErro) const
    {
        THttpRequest request;
        request.Url = QUrl(PUrl);
        request.TimeoutMs = FTimeOut * 1000;
        request.FollowRedirects = true;
        request.HoldUserInput = true;
        const THttpReply reply = httpExchange(request);
        const bool ok = !reply.TimedOut && reply.NetworkError == QNetworkReply::NoError;
        const QByteArray body = ok ? reply.Body : QByteArray();
        if (!ok)
            PErro = reply.TimedOut ? u"sem resposta em %1 s"_s.arg(FTimeOut) : reply.NetworkErrorString;
        else if (body.isEmpty())
            PErro = u"resposta vazia"_s;
        return body;
    }

private:
    int FTimeOut = 10;
};

// The script's lines from its bytes; a byte-order mark selects the encoding, UTF-8 otherwise.
QStringList linesOf(const QByteArray &bytes)
{
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    QString text = decoder.decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return TextListLines(text);
}

// Written beside the target and renamed over it: the file is the old one or the new one, whole.
bool writeFileAtomically(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    qCWarning(lcWhatsapp) << "could not write the script to" << fileName << file.errorString();
    return false;
}

// The whole file, read once; the file's own error when it cannot be read.
QByteArray readBytes(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EPakumoError(TZaptoText::Text(Tx_FileError).replace(u"%s"_s, fileName));
    return file.readAll();
}

// The reason a refresh was not used goes to the driver log and to the program's warnings.
void refreshRefused(const QString &reason, const QString &what = u"Script JS não atualizado: "_s)
{
    const QString text = what + reason;
    // The driver log is plain ASCII.
    LogAdd(Acentos(text));
    qCWarning(lcWhatsapp).noquote() << text;
}

QString formatted(QString text, const QStringList &values)
{
    for (const QString &value : values) {
        const qsizetype at = text.indexOf(u"%s"_s);
        if (at < 0)
            break;
        text.replace(at, 2, value);
    }
    return text;
}

void showVersionError(const QString &text)
{
    ShowError(text, QGuiApplication::applicationDisplayName());
}

// "3.2.0.0" -> 300200000000: every piece padded with zeros and cut to three digits.
qint64 versionNumber(QString text)
{
    text.replace(u',', u'.');
    QString digits;
    for (const QString &piece : text.split(u'.', Qt::SkipEmptyParts))
        digits += (piece + u"000"_s).left(3);
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok);
    return ok ? number : 0;
}

// Version_JS below the held one, piece by piece as numbers ("1.10" after "1.9"); texts that are no
// version refuse nothing.
bool olderThan(const QString &candidate, const QString &held)
{
    const QVersionNumber a = QVersionNumber::fromString(candidate.trimmed());
    const QVersionNumber b = QVersionNumber::fromString(held.trimmed());
    return !a.isNull() && !b.isNull() && QVersionNumber::compare(a, b) < 0;
}

} // namespace

bool VerificaCompatibilidadeVersao(const QString &Required, const QString &Actual)
{
    return versionNumber(Actual) >= versionNumber(Required);
}

TZaptoJS::TZaptoJS(QObject *POwner)
    : QObject(POwner)
{
    if (TCEFConfig *cef = GlobalCEFApp())
        FJSURL = cef->JSUrl();
    else
        FJSURL = ZaptoDefaultJSUrl.toString();
    UpdateNow();
}

TZaptoJS::~TZaptoJS() = default;

void TZaptoJS::DelFileTemp()
{
    // Nothing of the refresh touches a disk: the verified bytes are the ones held.
}

bool TZaptoJS::UpdateNow()
{
    TCEFConfig *cef = GlobalCEFApp();
    const bool recent = cef && !cef->PathJsOverdue();
    const bool localFile = cef && QFile::exists(cef->PathJs());
    bool result;
    // Without an address there is nothing to refresh from: the script beside the program counts.
    if (!FAutoUpdate || FJSURL.isEmpty() || (recent && localFile)) {
        result = AtualizarInternamente(Tup_Local);
    } else {
        result = AtualizarInternamente(Tup_Web);
        if (!result)
            result = AtualizarInternamente(Tup_Local);
    }
    FReady = FJSScript.size() >= kMinimumLines;
    return result;
}

bool TZaptoJS::AtualizarInternamente(TFormaUpdate PForma)
{
    TCEFConfig *cef = GlobalCEFApp();
    const QString pathJs = cef ? cef->PathJs() : QString();
    std::exception_ptr error;
    bool fromWeb = false;
    std::optional<TScriptBytes> source;
    try {
        // The bytes read and checked are the bytes held: nothing is read back by name.
        source = PForma == Tup_Local ? PegarLocalJS() : PegarLocalJS_Web();
        if (source) {
            const TZaptoJSDefine held = FZaptoJSDefine;
            const bool holding = FJSScript.size() >= kMinimumLines && !FJSVersion.isEmpty();
            const QStringList lines = linesOf(source->Script);
            if (!ValidaJs(lines) || FZaptoJSDefine.Version_JS.isEmpty()) {
                FJSScript.clear();
            } else if (holding && olderThan(FZaptoJSDefine.Version_JS, FJSVersion)) {
                // An older script may carry a hole that a newer one closed: a replay is refused.
                refreshRefused(u"a versão "_s + FZaptoJSDefine.Version_JS + u" é anterior à "_s + FJSVersion +
                                   u" em uso ("_s + source->From + u")"_s,
                               u"Script JS recusado: "_s);
                FZaptoJSDefine = held;
            } else {
                FJSScript = lines;
                FJSVersion = FZaptoJSDefine.Version_JS;
                fromWeb = PForma == Tup_Web;
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    // What is held decides, also when nothing was read: a web refresh that was not used keeps the
    // held script, and with a valid one it counts as a load (the next try is due in 50 minutes).
    bool result = false;
    if (FJSScript.size() < kMinimumLines) {
        FJSScript.clear();
        FJSVersion.clear();
    } else {
        if (cef)
            cef->UpdateDateIniFile();
        // A verified download replaces the file beside the program (and its signature) with its
        // exact bytes, only now that it proved to be a usable script.
        if (fromWeb && !pathJs.isEmpty()) {
            if (!source->Signature.isEmpty())
                writeFileAtomically(pathJs + u".sig"_s, source->Signature);
            writeFileAtomically(pathJs, source->Script);
        }
        if (OnUpdateJS)
            OnUpdateJS(this);
        result = true;
    }
    if (error)
        std::rethrow_exception(error);
    return result;
}

std::optional<TZaptoJS::TScriptBytes> TZaptoJS::PegarLocalJS() const
{
    TCEFConfig *cef = GlobalCEFApp();
    const QString pathJs = cef ? cef->PathJs() : QString();
    if (pathJs.isEmpty() || !QFile::exists(pathJs))
        return std::nullopt;
    TScriptBytes local{readBytes(pathJs), {}, pathJs};
    // With a key, the file beside the program is a script like any other: it runs only signed.
    const TAssinaturaDestacada assinatura(cef->JSPublicKey());
    if (!assinatura.TemChave())
        return local;
    QFile sig(pathJs + u".sig"_s);
    if (!sig.open(QIODevice::ReadOnly)) {
        refreshRefused(pathJs + u" sem "_s + sig.fileName() + u" (há chave pública em ConfTZapto.ini)"_s,
                       u"Script JS local recusado: "_s);
        return std::nullopt;
    }
    local.Signature = sig.read(4096);
    QString motivo;
    if (!assinatura.Confere(local.Script, local.Signature, &motivo)) {
        refreshRefused(motivo + u" ("_s + pathJs + u")"_s, u"Script JS local recusado: "_s);
        return std::nullopt;
    }
    return local;
}

std::optional<TZaptoJS::TScriptBytes> TZaptoJS::PegarLocalJS_Web() const
{
    if (FJSURL.isEmpty())
        return std::nullopt;
    // The script runs inside the logged-in page: it comes only over an authenticated channel and
    // only with a signature of the company's key.
    if (QUrl(FJSURL).scheme().compare(u"https"_s, Qt::CaseInsensitive) != 0) {
        refreshRefused(u"o endereço "_s + FJSURL + u" não é https"_s);
        return std::nullopt;
    }
    TCEFConfig *cef = GlobalCEFApp();
    const TAssinaturaDestacada assinatura(cef ? cef->JSPublicKey() : QString());
    if (!assinatura.TemChave()) {
        refreshRefused(u"nenhuma chave pública em ConfTZapto.ini ([Tzapto Comp] Chave Publica JS)"_s);
        return std::nullopt;
    }
    TUrlIndy client;
    client.SetTimeOut(FAutoUpdateTimeOut);
    QString erro;
    const QByteArray script = client.GetUrl(FJSURL, erro);
    if (script.isEmpty()) {
        refreshRefused(u"falha ao baixar "_s + FJSURL + u": "_s + erro);
        return std::nullopt;
    }
    const QString sigUrl = FJSURL + u".sig"_s;
    const QByteArray signature = client.GetUrl(sigUrl, erro);
    if (signature.isEmpty()) {
        refreshRefused(u"falha ao baixar a assinatura "_s + sigUrl + u": "_s + erro);
        return std::nullopt;
    }
    QString motivo;
    if (!assinatura.Confere(script, signature, &motivo)) {
        refreshRefused(motivo + u" ("_s + FJSURL + u")"_s);
        return std::nullopt;
    }
    return TScriptBytes{script, signature, FJSURL};
}

bool TZaptoJS::ValidaJs(const QStringList &TValor)
{
    TCEFConfig *cef = GlobalCEFApp();
    if (cef && cef->ErrorInt())
        return false;
    if (TValor.size() < kMinimumLines)
        return false;
    if (!TValor.at(0).contains(u';'))
        return false;
    if (!ReadCSV(TValor.at(0), TValor.at(1)))
        return false;
    const QString text = TValor.join(u"\r\n"_s);
    for (const QString &marker : {u"!window.Store"_s, u"window.WAPI"_s, u"window.Store.Chat."_s}) {
        if (!text.contains(marker, Qt::CaseInsensitive))
            return false;
    }
    const QString component = ZaptoComponentVersion.toString();
    const QString engine = ZaptoEngineVersion.toString();
    if (!VerificaCompatibilidadeVersao(FZaptoJSDefine.Version_TZaptoMin, component)) {
        if (cef)
            cef->SetError();
        if (OnErrorInternal)
            showVersionError(TZaptoText::Text(Tx_ScriptVersionIncompatible));
        return false;
    }
    if (!VerificaCompatibilidadeVersao(FZaptoJSDefine.Version_CEF4Min, engine)) {
        if (cef)
            cef->SetError();
        if (OnErrorInternal)
            showVersionError(formatted(TZaptoText::Text(Tx_EngineVersionIncompatible),
                                       {FZaptoJSDefine.Version_CEF4Min, engine}));
        return false;
    }
    LogAdd(u"Versao TZapto: "_s + component);
    LogAdd(u"Versao  JS.ABR: "_s + FZaptoJSDefine.Version_JS);
    LogAdd(u"Versao     CEF: "_s + engine);
    LogAdd(u" "_s);
    return true;
}

bool TZaptoJS::ReadCSV(const QString &PLineCab, const QString &PLineValues)
{
    try {
        TCSVImport csv;
        csv.SetSeparador(u';');
        if (!csv.ImportarCSV_viaTexto(PLineCab.mid(2, 5000) + u"\r\n"_s + PLineValues.mid(2, 5000)))
            return false;
        if (csv.Registros().RecordCount() < 1)
            return false;
        const TMemTable &records = csv.Registros();
        FZaptoJSDefine.Version_JS = records.FieldByName(u"Version_JS"_s);
        FZaptoJSDefine.Version_TZaptoMin = records.FieldByName(u"Version_TZaptoMin"_s);
        FZaptoJSDefine.Version_CEF4Min = records.FieldByName(u"Version_CEF4Min"_s);
        return true;
    } catch (...) {
        return false;
    }
}
