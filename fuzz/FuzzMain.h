#pragma once

#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <cstdint>

// The application object the records' construction expects (it lets events flow), made once; Qt's
// messages are dropped so that libFuzzer's own output stays readable.
inline void IniciarFuzz(int *argc, char ***argv)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static QCoreApplication app(*argc, *argv);
}

inline QString TextoDe(const std::uint8_t *data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}
