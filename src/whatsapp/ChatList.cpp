/*
 * Chat list record: it reuses the list base's member table, so parsing fills "result" with chats.
 */
#include "whatsapp/ChatList.h"

const TJsonMemberTable &TChatList::StaticJsonMembers()
{
    return TClassPadraoList<TChatClass>::StaticJsonMembers();
}

TChatList::TChatList() = default;

TChatList::TChatList(const QString &pAJsonString)
{
    Construir(pAJsonString, ConstructionOptions);
}

TChatList::~TChatList() = default;
