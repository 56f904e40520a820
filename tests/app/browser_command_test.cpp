/*
 * Checks how a registered browser command and a web address are joined into one command line. A
 * table of cases covers the placing of the address, its escaping and its refusal; a second test
 * walks the edge of the buffer size. Both look at the output text as well as the status, since a
 * refused address must leave an empty string and not a partial command.
 */
#include "app/browser_command.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the table: the inputs, the status wanted and the exact text wanted in the buffer,
// which is empty for refusals. The what text is printed when a row fails.
struct Case {
    const char* what;
    const char* command;
    const char* address;
    BrowserCommandStatus status;
    const char* expected;
};

// Escaping turns a quote, blank, backslash, tab or line break into %XX, so the address stays a
// single argument: a blank becomes %20. A percent sign already in the address is kept, as %41
// shows.
TEST(BrowserCommand, BuildsTheCommandLine) {
    const Case cases[] = {
        // The three forms of registered command.
        {"quoted placeholder", "\"C:\\Web\\browser.exe\" -osint -url \"%1\"", "http://orrintal.example/velmaris",
         BrowserCommandStatus::Built, "\"C:\\Web\\browser.exe\" -osint -url \"http://orrintal.example/velmaris\""},
        {"no placeholder", "C:\\Web\\browser.exe -nohome", "http://a.example", BrowserCommandStatus::Built,
         "C:\\Web\\browser.exe -nohome http://a.example"},
        {"unquoted placeholder stays", "C:\\Web\\browser.exe %1", "http://a.example", BrowserCommandStatus::Built,
         "C:\\Web\\browser.exe %1 http://a.example"},
        {"only the first placeholder", "b.exe \"%1\" \"%1\"", "https://a", BrowserCommandStatus::Built,
         "b.exe \"https://a\" \"%1\""},
        {"empty address", "b.exe \"%1\"", "", BrowserCommandStatus::Built, "b.exe \"\""},
        {"scheme in capitals", "b.exe", "HTTPS://A.example/x?q=1&r=%41", BrowserCommandStatus::Built,
         "b.exe HTTPS://A.example/x?q=1&r=%41"},

        // Addresses that try to leave their quotes or their argument.
        {"double quote closes the placeholder", "b.exe \"%1\"", "http://x\" --load-extension=C:\\evil \"",
         BrowserCommandStatus::Built, "b.exe \"http://x%22%20--load-extension=C:%5Cevil%20%22\""},
        {"blank adds an argument", "b.exe", "http://x -new-instance", BrowserCommandStatus::Built,
         "b.exe http://x%20-new-instance"},
        {"trailing backslash escapes the closing quote", "b.exe \"%1\" -x", "http://x\\", BrowserCommandStatus::Built,
         "b.exe \"http://x%5C\" -x"},
        {"tab and line break", "b.exe", "http://x\t-a\r\n-b", BrowserCommandStatus::Built,
         "b.exe http://x%09-a%0D%0A-b"},
        {"a switch instead of an address", "b.exe \"%1\"", "--renderer-cmd-prefix=calc", BrowserCommandStatus::NotWebAddress, ""},
        {"a program instead of an address", "b.exe \"%1\"", "C:\\Windows\\System32\\calc.exe",
         BrowserCommandStatus::NotWebAddress, ""},
        {"another scheme", "b.exe \"%1\"", "file:///C:/Windows/", BrowserCommandStatus::NotWebAddress, ""},
        {"script scheme", "b.exe \"%1\"", "javascript:alert(1)", BrowserCommandStatus::NotWebAddress, ""},
        {"scheme without slashes", "b.exe", "http:evil", BrowserCommandStatus::NotWebAddress, ""},
        {"leading blank", "b.exe", " http://x", BrowserCommandStatus::NotWebAddress, ""},
    };
    for (const Case& c : cases) {
        // Starting from a non-empty text shows that a refusal really clears the buffer.
        char out[BrowserCommandSize] = "unchanged";
        EXPECT_EQ(BuildBrowserCommand(c.command, c.address, out, sizeof(out)), c.status) << c.what;
        EXPECT_EQ(std::string(out), c.expected) << c.what;
    }
}

TEST(BrowserCommand, RefusesALineThatWouldNotFitRatherThanCutIt) {
    // "b.exe \"" + address + "\"" is 8 bytes of command around the address; with the
    // NUL, 251 address bytes fill the 260 exactly.
    const std::string fits = "http://" + std::string(251 - 7, 'a');
    char out[BrowserCommandSize];
    EXPECT_EQ(BuildBrowserCommand("b.exe \"%1\"", fits.c_str(), out, sizeof(out)), BrowserCommandStatus::Built);
    EXPECT_EQ(std::string(out).size(), 259u);

    // One more letter makes 260 characters, leaving no place for the NUL.
    const std::string tooLong = fits + "a";
    EXPECT_EQ(BuildBrowserCommand("b.exe \"%1\"", tooLong.c_str(), out, sizeof(out)), BrowserCommandStatus::TooLong);
    // The buffer still held the previous result, so this proves it was emptied.
    EXPECT_STREQ(out, "");

    // Escapes count three bytes each: a short address can still overflow.
    const std::string quotes = "http://" + std::string(84, '"');
    // The 84 quotes grow to 252 bytes; with 7 for the scheme and 8 for the command that makes 267,
    // past the 259 available.
    EXPECT_EQ(BuildBrowserCommand("b.exe \"%1\"", quotes.c_str(), out, sizeof(out)), BrowserCommandStatus::TooLong);

    // A command that fills the buffer on its own leaves no room for the address.
    const std::string command(259, 'c');
    // Even an empty address is refused here, rather than the bare command being returned.
    EXPECT_EQ(BuildBrowserCommand(command.c_str(), "", out, sizeof(out)), BrowserCommandStatus::TooLong);
}

}  // namespace
