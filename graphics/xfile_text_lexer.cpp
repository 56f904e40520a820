// The text encoding's lexer: whitespace and comments skipped, punctuation, GUIDs,
// strings, numbers, names and keywords (matched whatever their case).
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "graphics/text_case.h"
#include "graphics/xfile_internal.h"

namespace gfx {
namespace xfile_detail {
namespace {

// Each entry is compared with a whole word, so "array" is a keyword while "arrays" stays a name.
// The scan stops at the first match, so a word added twice would take the token of its first row.
const struct {
    const char* word;
    Tok tok;
} kKeywords[] = {
    {"template", Tok::kTemplate}, {"array", Tok::kArray},     {"word", Tok::kWord},
    {"dword", Tok::kDword},       {"float", Tok::kFloatType}, {"double", Tok::kDouble},
    {"char", Tok::kChar},         {"uchar", Tok::kUchar},     {"sword", Tok::kSword},
    {"sdword", Tok::kSdword},     {"void", Tok::kVoid},       {"string", Tok::kLpstr},
    {"unicode", Tok::kUnicode},   {"cstring", Tok::kCstring}, {"binary", Tok::kBinary},
    {"binary_resource", Tok::kBinaryResource},
};

// Signs and dots count as word characters, so "-1.5e+3", "Box01.mesh" and "..." each reach
// ClassifyWord in one piece. The cast matters: isalnum is undefined for a negative char other than
// EOF.
bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '+' || c == '.';
}

int HexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// <xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx> into the GUID's memory layout: Data1, Data2 and
// Data3 little-endian, Data4 in order. False unless there are exactly 32 digits.
bool GuidFromText(const uint8_t* p, size_t n, uint8_t out[16]) {
    uint8_t digits[32];
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) {
        int h = HexValue(p[i]);
        if (h < 0) continue;
        // Checked before the store, so a 33rd digit is refused instead of running past the array.
        if (count == 32) return false;
        digits[count++] = static_cast<uint8_t>(h);
    }
    if (count != 32) return false;
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(digits[2 * i] << 4 | digits[2 * i + 1]);
    // Each entry is the text byte that goes to that place in memory. A first group of 01234567
    // gives bytes 01 23 45 67, which are stored as 67 45 23 01.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 16; ++i) out[i] = bytes[order[i]];
    return true;
}

// Classifies one word of the text encoding.
bool ClassifyWord(const std::string& w, Token* t) {
    if (w == "...") {
        t->type = Tok::kEllipsis;
        return true;
    }
    if (w == ".") {
        t->type = Tok::kDot;
        return true;
    }
    size_t i = 0;
    bool negative = false;
    if (i < w.size() && (w[i] == '-' || w[i] == '+')) {
        negative = w[i] == '-';
        ++i;
    }
    size_t digitsStart = i;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i;
    size_t intDigits = i - digitsStart;
    if (intDigits > 0 && i == w.size()) {
        // At most ten digits are converted, so strtoull cannot overflow and the range check below
        // sees the true value: 4294967295 passes, 4294967296 is refused. Leading zeros count
        // towards the ten.
        if (intDigits > 10) return false;
        uint64_t v = std::strtoull(w.c_str() + digitsStart, nullptr, 10);
        if (v > 0xFFFFFFFFull) return false;
        t->type = Tok::kInteger;
        // A negative value is kept as its 32-bit two's complement, so "-1" gives 0xFFFFFFFF here
        // and -1.0 in `real`. The parser can then take whichever form the field needs.
        t->integer = negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(v)) : static_cast<uint32_t>(v);
        t->real = negative ? -static_cast<double>(v) : static_cast<double>(v);
        return true;
    }
    // Exporters write NaN as 1.#IND00 or 1.#QNAN0; read those as 0.
    if (intDigits > 0 && i + 1 < w.size() && w[i] == '.' && w[i + 1] == '#') {
        t->type = Tok::kFloat;
        t->real = 0.0;
        return true;
    }
    size_t frac = 0;
    if (i < w.size() && w[i] == '.') {
        ++i;
        size_t fs = i;
        while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i;
        frac = i - fs;
    }
    // One digit on either side of the dot is enough, so "1." and ".5" are both floats.
    if (intDigits + frac > 0) {
        if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
            size_t save = i;
            ++i;
            if (i < w.size() && (w[i] == '-' || w[i] == '+')) ++i;
            size_t es = i;
            while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i;
            // An 'e' with no digits after it is no exponent. Stepping back leaves i short of the
            // end, so "1.5e" is not taken as a float and goes on to the name rule.
            if (i == es) i = save;
        }
        if (i == w.size()) {
            t->type = Tok::kFloat;
            t->real = std::strtod(w.c_str(), nullptr);
            // A value beyond the range of double, such as 1e999, comes back from strtod as
            // infinity; it becomes 0 so that no infinite value enters the token list.
            if (!std::isfinite(t->real)) t->real = 0.0;
            return true;
        }
    }
    // Anything else made of name characters is a name (exporters write names such as
    // "1_-_Default" or "Box01.mesh").
    bool hasNameChar = false;
    // A name needs at least one letter or underscore, which turns away leftovers such as "1-2" or
    // a lone "-". A '-' inside a name is accepted, a '+' is not.
    for (char c : w) {
        if (c == '+' || c == '#') return false;
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') hasNameChar = true;
    }
    if (!hasNameChar) return false;
    t->type = Tok::kName;
    for (const auto& k : kKeywords) {
        if (EqualsNoCase(w, k.word)) {
            t->type = k.tok;
            break;
        }
    }
    // Keywords keep their text too, in the spelling of the file.
    t->text = w;
    return true;
}

}  // namespace

bool LexText(const uint8_t* p, size_t n, const XFile& file, std::vector<Token>* out, std::string* error) {
    // The first 16 bytes are the file header and hold no tokens. Input no longer than that yields
    // no tokens and still succeeds.
    size_t i = 16;
    uint32_t line = 1;
    // `line` is captured by reference, so an error names the line reached at the time of the
    // failure.
    auto fail = [&](const std::string& m) {
        *error = XWhere(file, line) + ": " + m;
        return false;
    };
    while (i < n) {
        char c = static_cast<char>(p[i]);
        if (c == '\n') {
            ++line;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\0' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        // The newline that ends the comment is left for the main loop, which counts it.
        if (c == '#' || (c == '/' && i + 1 < n && p[i + 1] == '/')) {
            while (i < n && p[i] != '\n') ++i;
            continue;
        }
        // kEnd serves as "not decided yet": if the switch leaves it in place, the character is no
        // single-character token. The line is stored now, so a string spanning several lines
        // carries the line of its opening quote.
        Token t{Tok::kEnd, line, 0, 0.0, std::string(), {}};
        switch (c) {
            case '{': t.type = Tok::kLBrace; break;
            case '}': t.type = Tok::kRBrace; break;
            case '(': t.type = Tok::kLParen; break;
            case ')': t.type = Tok::kRParen; break;
            case '[': t.type = Tok::kLBracket; break;
            case ']': t.type = Tok::kRBracket; break;
            case '>': t.type = Tok::kRAngle; break;
            case ',': t.type = Tok::kComma; break;
            case ';': t.type = Tok::kSemicolon; break;
            default: break;
        }
        // Each pass appends at most one token, so this single check bounds the list. It comes
        // after the skipping of blanks and comments, so these may still follow the last permitted
        // token.
        if (out->size() >= kMaxTokens) return fail("too many tokens");
        if (t.type != Tok::kEnd) {
            out->push_back(std::move(t));
            ++i;
            continue;
        }
        if (c == '<') {
            // A GUID <xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx>: kept, since a reference may
            // name an object by its GUID.
            size_t j = i + 1;
            while (j < n && j - i <= 40 && (std::isxdigit(p[j]) || p[j] == '-' || p[j] == ' ')) ++j;
            // The scan takes up to 40 characters, room for the 36 of a GUID and a few spaces.
            // Without a closing '>' right after them, only the '<' is consumed and the rest is
            // lexed again as ordinary tokens. With it, the digit count must be right or the whole
            // file is refused.
            if (j < n && p[j] == '>' && j - i > 1) {
                if (!GuidFromText(p + i + 1, j - i - 1, t.guid)) return fail("malformed GUID");
                t.type = Tok::kGuid;
                out->push_back(std::move(t));
                i = j + 1;
            } else {
                t.type = Tok::kLAngle;
                out->push_back(std::move(t));
                ++i;
            }
            continue;
        }
        if (c == '"') {
            size_t j = i + 1;
            // There are no escapes: a backslash is an ordinary character and the next quote ends
            // the string. Newlines inside are counted here because the main loop never sees them.
            while (j < n && p[j] != '"') {
                if (p[j] == '\n') ++line;
                ++j;
            }
            if (j >= n) return fail("unterminated string");
            t.type = Tok::kString;
            t.text.assign(reinterpret_cast<const char*>(p + i + 1), j - i - 1);
            out->push_back(std::move(t));
            i = j + 1;
            continue;
        }
        if (IsWordChar(c)) {
            size_t j = i;
            // '#' starts a comment, except in the 1.#IND00 that exporters write for NaN.
            while (j < n && (IsWordChar(static_cast<char>(p[j])) ||
                             (p[j] == '#' && j > i && p[j - 1] == '.' &&
                              (std::isdigit(p[i]) || p[i] == '-')))) {
                ++j;
            }
            std::string w(reinterpret_cast<const char*>(p + i), j - i);
            if (!ClassifyWord(w, &t)) return fail("bad token '" + w.substr(0, 40) + "'");
            // Numbers keep their spelling beside their value, cut to 40 characters.
            if (t.type == Tok::kInteger || t.type == Tok::kFloat) t.text = w.substr(0, 40);
            out->push_back(std::move(t));
            i = j;
            continue;
        }
        return fail("unexpected character");
    }
    return true;
}

}  // namespace xfile_detail
}  // namespace gfx
