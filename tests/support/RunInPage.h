#pragma once

#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>

#include <memory>
#include <optional>

namespace pakumo::test {

// Runs script in the page's own world and waits, with events flowing, up to ms for its value; an
// invalid value without a page or when none came in time. The wait ends as soon as the value is
// there; a value that comes after it lands where nobody reads any more.
inline QVariant runInPage(QWebEnginePage *page, const QString &script, int ms)
{
    if (!page)
        return {};
    struct TAnswer
    {
        std::optional<QVariant> Value;
        QEventLoop *Loop = nullptr;
    };
    auto answer = std::make_shared<TAnswer>();
    page->runJavaScript(script, [answer](const QVariant &result) {
        answer->Value = result;
        if (answer->Loop)
            answer->Loop->quit();
    });
    if (!answer->Value) {
        QEventLoop loop;
        answer->Loop = &loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        answer->Loop = nullptr;
    }
    return answer->Value.value_or(QVariant());
}

} // namespace pakumo::test
