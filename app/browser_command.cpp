/*
 * Turns a registered command and a web address into one bounded command line. The address is
 * checked by its scheme first, then copied byte by byte with escapes, while the command's own text
 * is copied unchanged. Each piece goes through one writer that remembers an overflow, so pieces
 * are appended without checks and the outcome is tested once at the end.
 */
#include "app/browser_command.h"

#include <cstring>

namespace {

// Only `text` is folded, so `prefix` must be lower case. A shorter text stops at its NUL, which
// differs from the prefix character.
bool StartsWithNoCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        char c = *text;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *prefix) return false;
    }
    return true;
}

bool NeedsEscape(unsigned char c) { return c <= ' ' || c == 0x7F || c == '"' || c == '\\'; }

// Appends to a bounded buffer; false once something did not fit.
struct Writer {
    char* out;
    size_t capacity;
    size_t length = 0;
    bool fits = true;

    void Put(const char* text, size_t count) {
        // `length` stays below `capacity`, so the subtraction cannot wrap, and >= keeps a byte for
        // the NUL: with 10 bytes left, 9 fit and 10 do not.
        if (!fits || count >= capacity - length) {
            fits = false;
            return;
        }
        memcpy(out + length, text, count);
        length += count;
        out[length] = '\0';
    }
    void PutAddress(const char* address) {
        static const char hex[] = "0123456789ABCDEF";
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(address); *p; ++p) {
            if (NeedsEscape(*p)) {
                // The high and low four bits pick the digits, so a blank, 0x20, becomes %20.
                const char escape[3] = {'%', hex[*p >> 4], hex[*p & 15]};
                Put(escape, 3);
            } else {
                Put(reinterpret_cast<const char*>(p), 1);
            }
        }
    }
};

}  // namespace

bool IsWebAddress(const char* address) {
    if (!address) return false;
    return address[0] == '\0' || StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://");
}

BrowserCommandStatus BuildBrowserCommand(const char* command, const char* address, char* out, size_t capacity) {
    if (!out || capacity == 0) return BrowserCommandStatus::TooLong;
    out[0] = '\0';
    if (!IsWebAddress(address)) return BrowserCommandStatus::NotWebAddress;
    if (!command) command = "";

    Writer writer{out, capacity};
    const char* placeholder = strstr(command, "\"%1\"");
    if (placeholder) {
        writer.Put(command, static_cast<size_t>(placeholder - command) + 1);  // up to and with the opening quote
        writer.PutAddress(address);
        writer.Put(placeholder + 3, strlen(placeholder + 3));                // the closing quote and the rest
    } else {
        writer.Put(command, strlen(command));
        writer.Put(" ", 1);
        writer.PutAddress(address);
    }
    if (!writer.fits) {
        out[0] = '\0';
        return BrowserCommandStatus::TooLong;
    }
    return BrowserCommandStatus::Built;
}
