#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <vector>

// Every modal message box of the program goes through one replaceable handler: the program shows
// real dialogs, tests and headless runs install a recorder so that nothing waits for a person.

enum class TMsgDlgType
{
    mtInformation,
    mtWarning,
    mtError,
    mtConfirmation
};
enum class TMsgDlgButtons
{
    mbOK,
    mbYesNo
};
enum class TModalResult
{
    mrOk,
    mrYes,
    mrNo
};

struct TMessageBoxRequest final
{
    QString Text;
    QString Caption; // empty: the application's name
    TMsgDlgType Type = TMsgDlgType::mtInformation;
    TMsgDlgButtons Buttons = TMsgDlgButtons::mbOK;
};

using TMessageBoxHandler = std::function<TModalResult(const TMessageBoxRequest &)>;

// Shows the box through the installed handler, from any thread; without one through the default
// (the real dialog once a program with windows set it, see desktop/MessageBoxDialog.h). Without
// either the text goes to the log and the answer is OK for an OK box and Yes for a question.
TModalResult MessageBox(const TMessageBoxRequest &request);
// Information box with an OK button.
void ShowMessage(const QString &text);
// Box with an error icon and an OK button.
void ShowError(const QString &text, const QString &caption = {});

// Runs an operator's action: an error escaping it ends that action, is logged under categoria with
// onde, and the operator sees its text (ShowError); a silent abort ends it without a word.
void MostrarErros(const QLoggingCategory &categoria, const char *onde, const std::function<void()> &acao);
// Warning box with an OK button.
void ShowWarning(const QString &text, const QString &caption = {});
// Yes/No question; true only for Yes.
bool Confirm(const QString &text, const QString &caption = {});

// Notes the text in the log and answers as if the usual button was pressed (OK, or Yes).
TModalResult AnswerUnattended(const TMessageBoxRequest &request);
// Sets what shows a box when no handler is installed (empty: AnswerUnattended). The widgets live
// above this library, so the program's windows put the real dialog here.
void SetMessageBoxDefault(TMessageBoxHandler handler);

// Installs a handler (an empty one restores the default) and returns the previous one.
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler);

// Installs a handler that records every box and answers without showing anything; the previous
// handler comes back when the recorder goes.
class TMessageBoxRecorder final
{
public:
    TMessageBoxRecorder();
    ~TMessageBoxRecorder();
    TMessageBoxRecorder(const TMessageBoxRecorder &) = delete;
    TMessageBoxRecorder &operator=(const TMessageBoxRecorder &) = delete;

    // Answer given to Yes/No questions (Yes unless changed); OK boxes are answered OK.
    void SetAnswer(TModalResult answer);

    // What was shown, in order (boxes may come from any thread).
    std::vector<TMessageBoxRequest> Requests() const;
    QStringList Texts() const;

private:
    mutable std::mutex FMutex;
    std::vector<TMessageBoxRequest> FRequests;
    TModalResult FAnswer = TModalResult::mrYes;
    TMessageBoxHandler FPrevious;
};
