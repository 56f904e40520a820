// The error messages as the user reads them: every result code through the host's
// MessageForResult against the program's real string table.
#include <gtest/gtest.h>

#include <cstring>

#include "app/win_derud_screensaver.h"
#include "tests/platform/support/result_messages.h"
#include "tests/host/support/win_host_access.h"

namespace {

// The texts of the string table (code page 1252: 0x92 is the closing quote).
const char* MessageText(int id) {
    switch (id) {
    case 2100: return "Si e verificato un problema con questo screen saver.";
    // The escape \x92 ends before the u, which is no hexadecimal digit. Directly before a letter
    // from a to f it would take that letter in as well.
    case 2101: return "Direct3D 8.0 forse non e stato inizializzato. Installa l\x92ultima versione di DirectX.";
    case 2102: return "Impossibile inizializzare screen saver.";
    case 2103: return "Impossibile creare device Direct3D.";
    case 2104: return "Impossibile trovare dispositivi compatibili con Direct3D.";
    case 2105: return "Non sono stati trovati dispositivi Direct3D.";
    case 2106: return "Questo screen saver richiede funzionalita che non sono disponibili sul tuo hardware.";
    case 2107:
        return "Questo screen saver richiede funzionalita che non sono disponibili sul tuo hardware con le "
               "correnti impostazioni di visualizzazione desktop.";
    case 2108: return "Impossibile caricare file richiesti.";
    case 2109: return "Impossibile resettare dispositivo Direct3D.";
    case 2110: return "Non abbastanza memoria.";
    case 2111: return "Non abbastanza memoria video.";
    case 2112: return "Preview non disponibile";
    }
    // An id outside 2100 to 2112 expects an empty text, which matches the buffer below if it is
    // left untouched.
    return "";
}

// Walks the shared case table and checks two things for a code: the return value against
// ownMessage, and the text against the string with the case's id.
TEST(ResultMessages, EveryCodeShowsItsTextFromTheStringTable) {
    HostAccess<CDerudScreensaver> saver;
    saver.instance = GetModuleHandleA(nullptr);
    for (const ResultMessageCase& c : kResultMessageCases) {
        // Cleared again for each code, so a call that writes nothing cannot pass on the text of
        // the case before it.
        char text[512] = "";
        const bool own = saver.MessageForResult(static_cast<ResultCode>(c.code), text, sizeof(text));
        EXPECT_EQ(own, c.ownMessage) << c.name;
        EXPECT_STREQ(text, MessageText(c.messageId)) << c.name;
    }
}

}  // namespace
