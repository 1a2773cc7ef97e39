#include "desktop/MessageBoxDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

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

} // namespace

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

void InstallMessageBoxDialogs()
{
    SetMessageBoxDefault([](const TMessageBoxRequest &request) {
        return HasDisplay() ? ShowMessageBoxDialog(request) : AnswerUnattended(request);
    });
}
