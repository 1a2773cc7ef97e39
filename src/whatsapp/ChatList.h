#pragma once

#include "whatsapp/ChatRecords.h"

#include <memory>

// The chats of a chat-list answer: {"result":[ chat, chat, ... ]}.
class TChatList final : public TClassPadraoList<TChatClass>
{
    PAKUMO_JSON_RECORD(TChatList)

public:
    TChatList();
    explicit TChatList(const QString &pAJsonString);
    ~TChatList() override;
};

// A chat list handed on as it is: read-only and shared, so it may cross to another thread and stay
// alive for the jobs that read it, with nothing copied.
using TChatListPtr = std::shared_ptr<const TChatList>;
