#pragma once

#include "whatsapp/ChatRecords.h"

// The chats of a chat-list answer: {"result":[ chat, chat, ... ]}.
class TChatList final : public TClassPadraoList<TChatClass>
{
    PAKUMO_JSON_RECORD(TChatList)

public:
    TChatList();
    explicit TChatList(const QString &pAJsonString);
    ~TChatList() override;
};
