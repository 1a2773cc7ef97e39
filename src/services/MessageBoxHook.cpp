#include "MessageBoxHook.h"

#include "ServicesLogging.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

std::mutex gHandlerMutex;
TMessageBoxHandler gHandler;

bool HasDisplay()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr)
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != u"offscreen" && platform != u"minimal";
}

// The window the operator is looking at: a modal dialog, the active window, a visible window kept
// on top, any visible window, in that order.
QWidget *FrontWindow()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    QWidget *visible = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->isMinimized() || window->windowType() == Qt::ToolTip ||
            window->windowType() == Qt::Popup)
            continue;
        if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return window;
        if (!visible)
            visible = window;
    }
    return visible;
}

bool AnyWindowOnTop()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget *window) {
        return window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

TModalResult ShowDialog(const TMessageBoxRequest &request)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (request.Type) {
    case TMsgDlgType::mtInformation:
        icon = QMessageBox::Information;
        break;
    case TMsgDlgType::mtWarning:
        icon = QMessageBox::Warning;
        break;
    case TMsgDlgType::mtError:
        icon = QMessageBox::Critical;
        break;
    case TMsgDlgType::mtConfirmation:
        icon = QMessageBox::Question;
        break;
    }
    const bool yesNo = request.Buttons == TMsgDlgButtons::mbYesNo;
    const QString caption = request.Caption.isEmpty() ? QCoreApplication::applicationName() : request.Caption;
    // Without a parent the box may open behind the window that asked (which may be kept on top) and
    // the program looks frozen. On the heap: a parent that goes while the box waits takes it along.
    QPointer<QMessageBox> box =
        new QMessageBox(icon, caption, request.Text,
                        yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, FrontWindow());
    if (AnyWindowOnTop())
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    // Portuguese whether or not Qt's own translations are installed.
    if (yesNo) {
        box->button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
        box->button(QMessageBox::No)->setText(QStringLiteral("Não"));
    }
    QTimer::singleShot(0, box, [box] {
        box->raise();
        box->activateWindow();
    });
    const int answer = box->exec();
    delete box.data();
    if (!yesNo)
        return TModalResult::mrOk;
    return answer == QMessageBox::Yes ? TModalResult::mrYes : TModalResult::mrNo;
}

TModalResult DefaultHandler(const TMessageBoxRequest &request)
{
    if (!HasDisplay()) {
        // Nobody can answer: note the text and go on as if the usual button was pressed.
        qCWarning(lcServices).noquote() << "message box:" << request.Text;
        return request.Buttons == TMsgDlgButtons::mbYesNo ? TModalResult::mrYes : TModalResult::mrOk;
    }
    return ShowMessageBoxDialog(request);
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
    return Show(text, caption, TMsgDlgType::mtConfirmation, TMsgDlgButtons::mbYesNo) == TModalResult::mrYes;
}

TModalResult ShowMessageBoxDialog(const TMessageBoxRequest &request)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (QThread::currentThread() == app->thread())
        return ShowDialog(request);
    TModalResult result = TModalResult::mrOk;
    QMetaObject::invokeMethod(
        app, [&] { result = ShowDialog(request); }, Qt::BlockingQueuedConnection);
    return result;
}

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler)
{
    std::lock_guard lock(gHandlerMutex);
    std::swap(gHandler, handler);
    return handler;
}

TMessageBoxRecorder::TMessageBoxRecorder()
{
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
