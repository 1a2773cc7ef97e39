#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>

namespace pakumo::test {

// Collects the program's log messages (qDebug to qCritical, every category) while it lives.
class ScopedMessageCapture final
{
public:
    ScopedMessageCapture()
        : FAnterior(qInstallMessageHandler(&Guardar))
    {
        Mensagens().clear();
    }
    ~ScopedMessageCapture() { qInstallMessageHandler(FAnterior); }
    ScopedMessageCapture(const ScopedMessageCapture &) = delete;
    ScopedMessageCapture &operator=(const ScopedMessageCapture &) = delete;

    qsizetype Containing(const QString &texto) const
    {
        return std::count_if(Mensagens().cbegin(), Mensagens().cend(),
                             [&](const QString &m) { return m.contains(texto); });
    }
    QStringList All() const { return Mensagens(); }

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

    QtMessageHandler FAnterior;
};

} // namespace pakumo::test
