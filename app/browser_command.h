// The command line that starts the registered browser on a web address. The
// address comes from the registry, so it is treated as outside input: it can
// never add arguments or commands to the browser's command line.
#pragma once

#include <cstddef>

// The browser command and the finished command line, NUL included.
constexpr size_t BrowserCommandSize = 260;

enum class BrowserCommandStatus {
    Built,
    NotWebAddress,  // neither empty nor an http:// or https:// address
    TooLong,        // the command line would not fit; it is refused, never cut
};

// True for the addresses the program hands to a browser or to the shell: the
// empty address (an empty browser window) and http:// or https:// addresses, the
// scheme in any case.
bool IsWebAddress(const char* address);

// Builds the command line from the registered `command` and `address` into `out`
// (`capacity` bytes). The first quoted placeholder "%1" of the command takes the
// address between its quotes; without one, a blank and the address are appended
// and the rest of the command stays as it is, an unquoted %1 included.
//
// Inside the address, blanks, control characters, double quotes and backslashes
// are written as %XX escapes: none of them has a meaning of its own in a web
// address that the escape would lose, and without them the address is a single
// argument however the command quotes it. `out` is left empty unless Built.
BrowserCommandStatus BuildBrowserCommand(const char* command, const char* address, char* out, size_t capacity);
