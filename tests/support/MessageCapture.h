/*
 * Installs a handler that appends every Qt log message to one static list while the object lives,
 * and puts the previous handler back on destruction. The list is cleared on construction and
 * shared by every instance, so nested captures see each other's messages.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>

namespace pakumo::test {

// Collects the program's log messages (qDebug, qCWarning...) while it lives; they are not printed.
class MessageCapture final
{
public:
    MessageCapture()
        : FAnterior(qInstallMessageHandler(&Guardar))
    {
        Mensagens().clear();
    }
    ~MessageCapture() { qInstallMessageHandler(FAnterior); }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QStringList Containing(const QString &texto) const { return Mensagens().filter(texto); }
    const QStringList &All() const { return Mensagens(); }

private:
    static QStringList &Mensagens()
    {
        static QStringList mensagens;
        return mensagens;
    }
    static void Guardar(QtMsgType, const QMessageLogContext &, const QString &mensagem)
    {
        Mensagens().append(mensagem);
    }

    // This is the handler that was in place before, restored by the destructor.
    QtMessageHandler FAnterior;
};

} // namespace pakumo::test
