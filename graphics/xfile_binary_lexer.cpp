// The binary encoding's lexer: 16-bit token ids, some followed by a record (names,
// strings, integers, GUIDs, integer and float lists); lists expand to one token per value.
#include <cmath>
#include <cstring>

#include "graphics/xfile_internal.h"

namespace gfx {
namespace xfile_detail {
namespace {

// Token ids of the binary encoding. Those up to 7 carry a record after the id.
enum BinaryTokenId : uint16_t {
    kTokenName = 1,          // DWORD length, then that many bytes
    kTokenString = 2,        // the same, then a ';' or ',' token
    kTokenInteger = 3,       // one DWORD
    kTokenGuid = 5,          // 16 bytes in memory layout
    kTokenIntegerList = 6,   // DWORD count, then that many DWORDs
    kTokenFloatList = 7,     // DWORD count, then that many floats (doubles with "0064")
    kTokenOBrace = 10,
    kTokenCBrace = 11,
    kTokenOParen = 12,
    kTokenCParen = 13,
    kTokenOBracket = 14,
    kTokenCBracket = 15,
    kTokenOAngle = 16,
    kTokenCAngle = 17,
    kTokenDot = 18,
    kTokenComma = 19,
    kTokenSemicolon = 20,
    kTokenTemplate = 31,
    kTokenWord = 40,
    kTokenDword = 41,
    kTokenFloat = 42,
    kTokenDouble = 43,
    kTokenChar = 44,
    kTokenUchar = 45,
    kTokenSword = 46,
    kTokenSdword = 47,
    kTokenVoid = 48,
    kTokenLpstr = 49,
    kTokenUnicode = 50,
    kTokenCstring = 51,
    kTokenArray = 52,
};

// The ids that stand alone, and what they mean.
const struct {
    // The id as stored in the file. No id occurs twice, so the search in LexBinary finds at most
    // one row. Ids that carry a record have no row, because the switch handles them first.
    uint16_t id;
    Tok tok;
} kStandAlone[] = {
    {kTokenOBrace, Tok::kLBrace},     {kTokenCBrace, Tok::kRBrace},       {kTokenOParen, Tok::kLParen},
    {kTokenCParen, Tok::kRParen},     {kTokenOBracket, Tok::kLBracket},   {kTokenCBracket, Tok::kRBracket},
    {kTokenOAngle, Tok::kLAngle},     {kTokenCAngle, Tok::kRAngle},       {kTokenDot, Tok::kDot},
    {kTokenComma, Tok::kComma},       {kTokenSemicolon, Tok::kSemicolon}, {kTokenTemplate, Tok::kTemplate},
    {kTokenWord, Tok::kWord},         {kTokenDword, Tok::kDword},         {kTokenFloat, Tok::kFloatType},
    {kTokenDouble, Tok::kDouble},     {kTokenChar, Tok::kChar},           {kTokenUchar, Tok::kUchar},
    {kTokenSword, Tok::kSword},       {kTokenSdword, Tok::kSdword},       {kTokenVoid, Tok::kVoid},
    {kTokenLpstr, Tok::kLpstr},       {kTokenUnicode, Tok::kUnicode},     {kTokenCstring, Tok::kCstring},
    {kTokenArray, Tok::kArray},
};

}  // namespace

// Walks the bytes once with the cursor `i`. Every record is measured against `n - i` before it is
// read, so the cursor stays within `n` and the subtraction cannot wrap. A header with nothing
// after it gives no tokens and true. No end token is appended, and after a fault the tokens lexed
// so far remain in `out`.
bool LexBinary(const uint8_t* p, size_t n, const XFile& file, std::vector<Token>* out, std::string* error) {
    size_t i = 16;
    const bool doubles = file.doubles;
    // Callers pass the offset where the token id starts, not the cursor, so a truncated record is
    // reported at the id that announced it.
    auto fail = [&](size_t at, const char* m) {
        *error = XWhere(file, static_cast<uint32_t>(at)) + ": " + m;
        return false;
    };
    while (i < n) {
        size_t at = i;
        if (n - i < 2) return fail(at, "truncated token");
        const uint16_t id = ReadU16(p + i);
        i += 2;
        // kEnd stands for an id not recognised yet; the default case tests for it after its
        // search.
        Token t{Tok::kEnd, static_cast<uint32_t>(at), 0, 0.0, std::string(), {}};
        if (out->size() >= kMaxTokens) return fail(at, "too many tokens");
        switch (id) {
            case kTokenName:
            case kTokenString: {
                if (n - i < 4) return fail(at, "truncated name");
                uint32_t len = ReadU32(p + i);
                i += 4;
                // Comparing with the bytes left avoids computing `i + len`, which could wrap where
                // size_t has 32 bits. With 10 bytes left, a length of 10 passes and 11 fails; a
                // length of 0 gives an empty text.
                if (len > n - i) return fail(at, "name runs past the end");
                t.type = id == kTokenName ? Tok::kName : Tok::kString;
                t.text.assign(reinterpret_cast<const char*>(p + i), len);
                i += len;
                out->push_back(std::move(t));
                break;
            }
            case kTokenInteger:
                if (n - i < 4) return fail(at, "truncated integer");
                t.type = Tok::kInteger;
                t.integer = ReadU32(p + i);
                // The value goes into both number fields, unsigned: 0xFFFFFFFF becomes
                // 4294967295.0 in `real`, not -1.
                t.real = t.integer;
                i += 4;
                out->push_back(std::move(t));
                break;
            case kTokenGuid:
                if (n - i < 16) return fail(at, "truncated GUID");
                t.type = Tok::kGuid;
                std::memcpy(t.guid, p + i, 16);
                i += 16;
                out->push_back(std::move(t));
                break;
            case kTokenIntegerList:
            case kTokenFloatList: {
                if (n - i < 4) return fail(at, "truncated list");
                uint64_t count = ReadU32(p + i);
                i += 4;
                uint64_t width = (id == kTokenFloatList && doubles) ? 8 : 4;
                // The product is taken in 64 bits: a count of 0x40000000 with width 4 is 2^32,
                // which 32 bits would wrap to 0 and let through.
                if (count * width > n - i) return fail(at, "list runs past the end");
                // The check before the switch left out->size() below kMaxTokens, so this
                // difference is at least 1. A list that is too long is refused before its first
                // value is stored.
                if (count > kMaxTokens - out->size()) return fail(at, "too many tokens");
                for (uint64_t k = 0; k < count; ++k) {
                    // Each value carries its own offset, so a later message can point into the
                    // middle of a long list.
                    Token e{Tok::kEnd, static_cast<uint32_t>(i), 0, 0.0, std::string(), {}};
                    if (id == kTokenIntegerList) {
                        e.type = Tok::kInteger;
                        e.integer = ReadU32(p + i);
                        e.real = e.integer;
                    } else {
                        e.type = Tok::kFloat;
                        if (width == 8) {
                            double d;
                            std::memcpy(&d, p + i, 8);
                            e.real = d;
                        } else {
                            float f;
                            std::memcpy(&f, p + i, 4);
                            e.real = f;
                        }
                        // NaN and infinity become 0 here, so that no non-finite number leaves the
                        // lexer.
                        if (!std::isfinite(e.real)) e.real = 0.0;
                    }
                    i += static_cast<size_t>(width);
                    out->push_back(std::move(e));
                }
                break;
            }
            default: {
                for (const auto& s : kStandAlone) {
                    if (s.id == id) t.type = s.tok;
                }
                // The length of an unknown token's record is unknown too, so the next token cannot
                // be found and lexing stops.
                if (t.type == Tok::kEnd) return fail(at, "unknown token");
                out->push_back(std::move(t));
                break;
            }
        }
    }
    return true;
}

}  // namespace xfile_detail
}  // namespace gfx
