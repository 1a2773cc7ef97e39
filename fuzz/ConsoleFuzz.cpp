// The console intake without the window: a line of the page becomes its envelope, and the answer is
// read into the record the console window would build for its type (FrmConsoleRouting.cpp).
#include "FuzzMain.h"

#include "whatsapp/ChatList.h"
#include "whatsapp/ConsoleMessage.h"
#include "whatsapp/ContactListRecords.h"
#include "whatsapp/MessageRecords.h"
#include "whatsapp/QrCodeRecords.h"
#include "whatsapp/ResponseRecords.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    IniciarFuzz(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString line = TextoDe(data, size);
    // The intake logs and drops any other line before parsing it.
    if (!line.startsWith(u"{\""))
        return 0;
    const TResponseConsoleMessage envelope(line);
    const QString result = envelope.result();
    try {
        switch (envelope.TypeHeader()) {
        case Th_GetUnreadMessages:
        case Th_GetAllChats:
            TChatList{result};
            break;
        case Th_GetQrCodeForm:
        case Th_GetQrCodeWEB:
            TQrCodeClass{envelope.JsonString(), TClassPadrao::ConstructionOptions};
            break;
        case Th_OnHumanMessage:
            TMessagesClass{UnwrapResult(result)};
            break;
        case Th_GetMe:
            TGetMeClass{UnwrapResult(result), TClassPadrao::ConstructionOptions};
            break;
        case Th_GetAllContacts:
            TRetornoAllContacts{result};
            break;
        case Th_GetAllGroupContacts:
            TClassAllGroupContacts{result, TClassPadrao::ConstructionOptions};
            break;
        case Th_OnChangeConnect:
            TOnChangeConnect{result};
            break;
        case Th_GetBatteryLevel:
            TResponseBattery{result};
            break;
        default:
            break;
        }
    } catch (const std::exception &) {
        // The intake reports what a record raises and goes on: not a finding.
    }
    return 0;
}
