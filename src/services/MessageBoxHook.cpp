/*
 * Sends every message box through one replaceable handler kept in a global under a mutex.
 * MessageBox copies the handler under the lock and calls it after the lock is released, so a
 * handler can show a box or install another handler without blocking on the same mutex. The lookup
 * goes from the installed handler to the default set by SetMessageBoxDefault, and then to
 * AnswerUnattended. TMessageBoxRecorder installs itself when constructed and puts the previous
 * handler back when destroyed, so nested recorders restore correctly only when destroyed in
 * reverse order.
 */
#include "MessageBoxHook.h"

#include "PakumoError.h"
#include "ServicesLogging.h"

namespace {

// One mutex guards both gHandler and gDefault.
std::mutex gHandlerMutex;
TMessageBoxHandler gHandler;

TMessageBoxHandler gDefault;

TModalResult DefaultHandler(const TMessageBoxRequest &request)
{
    TMessageBoxHandler shown;
    {
        std::lock_guard lock(gHandlerMutex);
        shown = gDefault;
    }
    // Called outside the lock for the same reason as in MessageBox.
    return shown ? shown(request) : AnswerUnattended(request);
}

TModalResult Show(const QString &text, const QString &caption, TMsgDlgType type, TMsgDlgButtons buttons)
{
    return MessageBox(TMessageBoxRequest{text, caption, type, buttons});
}

} // namespace

TModalResult MessageBox(const TMessageBoxRequest &request)
{
    TMessageBoxHandler handler;
    {
        std::lock_guard lock(gHandlerMutex);
        handler = gHandler;
    }
    return handler ? handler(request) : DefaultHandler(request);
}

void ShowMessage(const QString &text)
{
    Show(text, {}, TMsgDlgType::mtInformation, TMsgDlgButtons::mbOK);
}

void ShowError(const QString &text, const QString &caption)
{
    Show(text, caption, TMsgDlgType::mtError, TMsgDlgButtons::mbOK);
}

void ShowWarning(const QString &text, const QString &caption)
{
    Show(text, caption, TMsgDlgType::mtWarning, TMsgDlgButtons::mbOK);
}

bool Confirm(const QString &text, const QString &caption)
{
    // Any result other than mrYes, including mrOk from a handler that ignores the buttons, counts
    // as No.
    return Show(text, caption, TMsgDlgType::mtConfirmation, TMsgDlgButtons::mbYesNo) == TModalResult::mrYes;
}

TModalResult AnswerUnattended(const TMessageBoxRequest &request)
{
    // Nobody can answer: note the text and go on as if the usual button was pressed.
    qCWarning(lcServices).noquote() << "message box:" << request.Text;
    // Yes/No questions get mrYes; every other box gets mrOk.
    return request.Buttons == TMsgDlgButtons::mbYesNo ? TModalResult::mrYes : TModalResult::mrOk;
}

void SetMessageBoxDefault(TMessageBoxHandler handler)
{
    std::lock_guard lock(gHandlerMutex);
    gDefault = std::move(handler);
}

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler)
{
    std::lock_guard lock(gHandlerMutex);
    // The swap leaves the old handler in the parameter, which is returned so the caller can
    // restore it.
    std::swap(gHandler, handler);
    return handler;
}

TMessageBoxRecorder::TMessageBoxRecorder()
{
    // The lambda captures this; the destructor removes it before the recorder's members go. FMutex
    // is separate from the global mutex because the handler runs outside it.
    FPrevious = SetMessageBoxHandler([this](const TMessageBoxRequest &request) {
        std::lock_guard lock(FMutex);
        FRequests.push_back(request);
        return request.Buttons == TMsgDlgButtons::mbYesNo ? FAnswer : TModalResult::mrOk;
    });
}

TMessageBoxRecorder::~TMessageBoxRecorder()
{
    SetMessageBoxHandler(std::move(FPrevious));
}

void TMessageBoxRecorder::SetAnswer(TModalResult answer)
{
    std::lock_guard lock(FMutex);
    FAnswer = answer;
}

std::vector<TMessageBoxRequest> TMessageBoxRecorder::Requests() const
{
    std::lock_guard lock(FMutex);
    return FRequests;
}

QStringList TMessageBoxRecorder::Texts() const
{
    std::lock_guard lock(FMutex);
    QStringList texts;
    for (const TMessageBoxRequest &request : FRequests)
        texts.append(request.Text);
    return texts;
}

void MostrarErros(const QLoggingCategory &categoria, const char *onde, const std::function<void()> &acao)
{
    // EPakumoAbort also derives from std::exception, so it must be caught before the last clause,
    // or its fixed text would be shown. Exceptions not derived from std::exception pass through.
    try {
        acao();
    } catch (const EPakumoAbort &) {
    } catch (const EPakumoError &e) {
        qCWarning(categoria).noquote() << onde << e.text();
        ShowError(e.text());
    } catch (const std::exception &e) {
        qCWarning(categoria).noquote() << onde << e.what();
        ShowError(QString::fromUtf8(e.what()));
    }
}
