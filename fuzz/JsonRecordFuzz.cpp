// The JSON record mapper: any JSON object read into a chat list (nested records, arrays, text, flags,
// numbers, enums), written back, and read again. What is written must read back as itself.
#include "FuzzMain.h"

#include "whatsapp/ChatList.h"

#include <QJsonDocument>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    IniciarFuzz(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!doc.isObject())
        return 0;
    TJsonErrors errors;
    TChatList first;
    first.FromJsonObject(doc.object(), errors);
    const QJsonObject written = first.ToJsonObject();

    TChatList second;
    TJsonErrors again;
    second.FromJsonObject(written, again);
    if (!again.isEmpty() || second.ToJsonObject() != written)
        std::abort();
    return 0;
}
