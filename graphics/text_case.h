// ASCII case folding for the readers of text formats (X files, shader assembly), whose
// names and keywords match whatever their case. Byte-wise in the C locale: non-ASCII
// bytes compare as they are.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace gfx {

inline char LowerAscii(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// True when `a` and `b` are the same text but for the case of letters.
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

// `s` with every letter in lower case, as a key for case-insensitive lookups.
inline std::string ToLowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

}  // namespace gfx
