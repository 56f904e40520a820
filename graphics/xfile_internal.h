// What the parts of the X reader share (xfile_*.cpp): the tokens that both encodings lex
// into, the two lexers and the MSZIP inflater. Users of the reader include xfile.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/xfile.h"

namespace gfx {
namespace xfile_detail {

inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

enum class Tok : uint8_t {
    kEnd,
    kName,
    kString,
    kInteger,
    kFloat,
    kGuid,
    kLBrace,
    kRBrace,
    kLParen,
    kRParen,
    kLBracket,
    kRBracket,
    kLAngle,
    kRAngle,
    kDot,
    kComma,
    kSemicolon,
    kEllipsis,
    // Keywords.
    kTemplate,
    kArray,
    kWord,
    kDword,
    kFloatType,
    kDouble,
    kChar,
    kUchar,
    kSword,
    kSdword,
    kVoid,
    kLpstr,
    kUnicode,
    kCstring,
    kBinary,
    kBinaryResource,
};

struct Token {
    Tok type;
    uint32_t where;     // line (text) or byte offset (binary), for messages
    uint32_t integer;   // kInteger
    double real;        // kFloat
    std::string text;   // kName, kString; the word as written for text numbers
    uint8_t guid[16];   // kGuid, in memory layout
};

// Binary lists expand to one token per value; the cap keeps a hostile count or a huge
// inflated file from asking for more memory than any real file needs.
constexpr size_t kMaxTokens = size_t(1) << 24;

// Both lexers read `n` bytes at `p`, the 16-byte header included (lexing starts after
// it), and append to `out`. On a fault they set `error` to "line N: ..." or
// "offset N: ..." (XWhere) and return false.
bool LexText(const uint8_t* p, size_t n, const XFile& file, std::vector<Token>* out, std::string* error);
bool LexBinary(const uint8_t* p, size_t n, const XFile& file, std::vector<Token>* out, std::string* error);

// MSZIP: after the 16-byte header a DWORD with the size of the whole inflated file (the
// header counted), then chunks of WORD inflated size (at most 32 KB), WORD stored size,
// and that many bytes: "CK" and raw deflate data whose dictionary is the last 32 KB
// inflated before it. `out` receives the inflated data after the header. Every size is
// checked against what is really there, what really inflates and kXMaxInflatedBytes;
// a fault sets `error` to "offset N of the compressed file: ..." and returns false.
bool InflateMszip(const uint8_t* p, size_t n, std::vector<uint8_t>* out, std::string* error);

}  // namespace xfile_detail
}  // namespace gfx
