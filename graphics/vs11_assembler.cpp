/*
 * Turns vs.1.1 or vs.1.0 shader assembly text into Direct3D 8 shader tokens in one pass.
 * SplitLines first reduces the text to trimmed, numbered lines; Run takes the first as the version
 * and hands each later one to Instruction, which looks it up in kOps, parses its operands, checks
 * them and appends tokens. The checks also rewrite operands, so they must run before the tokens
 * are packed. Constants from def go to a separate token list and take no instruction slots. The
 * first error stops the run through Fail, which empties all token output and leaves only the
 * message and its line.
 */
#include "graphics/vs11_assembler.h"

#include <cctype>
#include <cstring>

#include "graphics/text_case.h"

namespace gfx {
namespace {

// Parameter token fields of the Direct3D 8 shader binary.
constexpr uint32_t kParamBit = 0x80000000u;
// Bits that Instruction ORs into a source token. The register index stays at or below 95, so it
// cannot reach the relative bit.
constexpr uint32_t kNegate = 0x01000000u;
constexpr uint32_t kRelative = 0x00002000u;
// Two bits per component, lowest pair first: x=0, y=1<<2, z=2<<4, w=3<<6 add up to 0xE4, which
// reads xyzw unchanged.
constexpr uint32_t kIdentitySwizzle = 0xE4u;

// These values are shifted straight into bits 28 and up of a parameter token, so they are part of
// the binary format and cannot be renumbered. kRastOut covers three registers told apart by index:
// 0 for oPos, 1 for oFog, 2 for oPts.
enum RegType : uint32_t {
    kTemp = 0,
    kInput = 1,
    kConst = 2,
    kAddr = 3,
    kRastOut = 4,
    kAttrOut = 5,
    kTexCrdOut = 6,
};

// The register limits are exclusive, so the last constant is c95. kMaxSlots is inclusive: a
// program of exactly 128 slots passes.
constexpr uint32_t kMaxTemp = 12;
constexpr uint32_t kMaxInput = 16;
constexpr uint32_t kMaxConst = 96;
constexpr uint32_t kMaxSlots = 128;

enum OpKind {
    kPlain,   // vector operands
    kScalar,  // one source, must select a single component
    kMatrix,  // second source is the first row of a matrix of `rows` registers
    kDef,
};

// One row of the mnemonic table. `sources` leaves out the destination, so an ordinary instruction
// takes sources + 1 operands.
struct OpInfo {
    const char* name;
    uint32_t opcode;
    int sources;
    OpKind kind;
    int rows;   // kMatrix only
    int slots;  // instruction slots the vs.1.1 limit counts
};

// Names are compared at full length, so "exp" and "expp" do not clash and the order of rows does
// not matter. add and sub share opcode 2; CheckSources makes up the difference by flipping the
// sign of the second source of sub. Opcode 0 is treated by Instruction as the one operation
// without operands.
const OpInfo kOps[] = {
    {"nop", 0, 0, kPlain, 0, 1},     {"mov", 1, 1, kPlain, 0, 1},
    {"add", 2, 2, kPlain, 0, 1},     {"sub", 2, 2, kPlain, 0, 1},
    {"mad", 4, 3, kPlain, 0, 1},     {"mul", 5, 2, kPlain, 0, 1},
    {"rcp", 6, 1, kScalar, 0, 1},    {"rsq", 7, 1, kScalar, 0, 1},
    {"dp3", 8, 2, kPlain, 0, 1},     {"dp4", 9, 2, kPlain, 0, 1},
    {"min", 10, 2, kPlain, 0, 1},    {"max", 11, 2, kPlain, 0, 1},
    {"slt", 12, 2, kPlain, 0, 1},    {"sge", 13, 2, kPlain, 0, 1},
    {"exp", 14, 1, kScalar, 0, 10},  {"log", 15, 1, kScalar, 0, 10},
    {"lit", 16, 1, kPlain, 0, 3},    {"dst", 17, 2, kPlain, 0, 1},
    {"frc", 19, 1, kPlain, 0, 3},    {"m4x4", 20, 2, kMatrix, 4, 4},
    {"m4x3", 21, 2, kMatrix, 3, 3},  {"m3x4", 22, 2, kMatrix, 4, 4},
    {"m3x3", 23, 2, kMatrix, 3, 3},  {"m3x2", 24, 2, kMatrix, 2, 2},
    {"expp", 78, 1, kScalar, 0, 1},  {"logp", 79, 1, kScalar, 0, 1},
    {"def", 81, 0, kDef, 0, 0},
};

// A parsed operand before packing. ParseOperand writes only what the text states and relies on
// these defaults for the rest, so it needs a fresh Operand each time. Destinations use `mask`,
// sources use `swizzle`.
struct Operand {
    uint32_t type = 0;
    uint32_t index = 0;
    bool relative = false;
    bool negate = false;
    // Tells a plain register from one with an explicit .xyzw, which give the same mask. oFog is
    // accepted without a suffix, but oFog.xyzw is refused.
    bool hasSuffix = false;
    uint32_t mask = 0xF;              // destination
    uint32_t swizzle = kIdentitySwizzle;  // source
    int components = 0;               // letters after the dot
};

// Text of nothing but whitespace gives an empty string, because the end index stops at the start
// index. It also removes the carriage return left by CRLF line ends.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Reads a decimal number of at most 5 digits from s[pos..]; false if none.
bool ReadNumber(const std::string& s, size_t* pos, uint32_t* value) {
    // Works on a local position, so `*pos` and `*value` stay untouched on failure.
    size_t p = *pos;
    uint32_t v = 0;
    int digits = 0;
    while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) {
        // Five digits reach at most 99999, so the sum cannot overflow 32 bits. A longer number is
        // refused as a whole, not cut short.
        if (++digits > 5) return false;
        v = v * 10 + static_cast<uint32_t>(s[p] - '0');
        ++p;
    }
    if (digits == 0) return false;
    *pos = p;
    *value = v;
    return true;
}

// Gives the component number used both as a bit position in write masks and as a two-bit swizzle
// value; -1 for any other letter, including r, g, b and a.
int ComponentIndex(char c) {
    switch (LowerAscii(c)) {
        case 'x': return 0;
        case 'y': return 1;
        case 'z': return 2;
        case 'w': return 3;
        default: return -1;
    }
}

// Holds only a pointer to the caller's result, which must outlive it, and appends to the lists
// there without clearing them first, so the result has to start out empty.
class Assembler {
public:
    explicit Assembler(Vs11Result* result) : result_(result) {}

    // Drops everything assembled so far, so a failed run never leaves a partial program behind. It
    // returns false so that callers can report and leave in one statement.
    bool Fail(int line, const std::string& message) {
        result_->tokens.clear();
        result_->instructionStarts.clear();
        result_->constantTokens.clear();
        result_->errorLine = line;
        result_->error = "line " + std::to_string(line) + ": " + message;
        return false;
    }

    // Drives the whole assembly. On success `tokens` holds the version token, the instructions in
    // source order and the end token.
    bool Run(const char* text, size_t length) {
        std::vector<std::string> lines;
        std::vector<int> lineNumbers;
        if (!SplitLines(text, length, &lines, &lineNumbers)) return false;

        bool haveVersion = false;
        uint32_t slots = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            int number = lineNumbers[i];
            // The first non-empty line must be the version, whatever its letter case. A version
            // line further down reaches Instruction and fails there as an unknown instruction.
            if (!haveVersion) {
                std::string v = ToLowerAscii(line);
                if (v == "vs.1.1" || v == "vs_1_1") {
                    result_->tokens.push_back(0xFFFE0101u);
                } else if (v == "vs.1.0" || v == "vs_1_0") {
                    result_->tokens.push_back(0xFFFE0100u);
                } else {
                    return Fail(number, "expected the version line vs.1.1 before '" + line + "'");
                }
                haveVersion = true;
                continue;
            }
            int used = 0;
            if (!Instruction(line, number, &used)) return false;
            // Slots are summed by cost, not by line: an m4x4 adds 4 and an exp 10, so thirteen exp
            // lines (130 slots) are already too many. The error names the line that crosses the
            // limit.
            slots += static_cast<uint32_t>(used);
            if (slots > kMaxSlots) {
                return Fail(number, "program exceeds the 128 instruction slots of vs.1.1");
            }
        }
        // Only text without any line left after stripping gets here, since a first line either
        // sets haveVersion or fails.
        if (!haveVersion) {
            return Fail(lineNumbers.empty() ? 1 : lineNumbers.back(), "missing version line vs.1.1");
        }
        // The end token closes the program; it is not listed in instructionStarts.
        result_->tokens.push_back(0x0000FFFFu);
        return true;
    }

private:
    // Strips comments and returns the non-empty lines with their 1-based numbers.
    bool SplitLines(const char* text, size_t length, std::vector<std::string>* lines,
                    std::vector<int>* numbers) {
        std::string current;
        int line = 1;
        int currentLine = 1;
        size_t i = 0;
        // Stores the pending line if anything is left after trimming and empties the buffer either
        // way, so blank and comment-only lines vanish while their numbers still count.
        auto flush = [&]() {
            std::string t = Trim(current);
            if (!t.empty()) {
                lines->push_back(t);
                numbers->push_back(currentLine);
            }
            current.clear();
        };
        // A NUL ends the text even before `length`. The checks of i + 1 against `length` let the
        // text come without a terminator.
        while (i < length && text[i] != '\0') {
            char c = text[i];
            if (c == '\n') {
                flush();
                ++line;
                currentLine = line;
                ++i;
            } else if (c == ';' || (c == '/' && i + 1 < length && text[i + 1] == '/')) {
                while (i < length && text[i] != '\0' && text[i] != '\n') ++i;
            } else if (c == '/' && i + 1 < length && text[i + 1] == '*') {
                int startLine = line;
                i += 2;
                bool closed = false;
                while (i < length && text[i] != '\0') {
                    if (text[i] == '*' && i + 1 < length && text[i + 1] == '/') {
                        i += 2;
                        closed = true;
                        break;
                    }
                    // Newlines inside the comment still have to be counted, or later errors would
                    // name the wrong line.
                    if (text[i] == '\n') {
                        // An instruction may not be split by a comment across lines.
                        flush();
                        ++line;
                        currentLine = line;
                    }
                    ++i;
                }
                // Reports where the comment began, as the end of the text would say little about
                // the cause.
                if (!closed) return Fail(startLine, "unterminated /* comment");
                current.push_back(' ');
            } else {
                if (current.empty()) currentLine = line;
                current.push_back(c);
                ++i;
            }
        }
        // The last line may lack a newline and would be lost without this.
        flush();
        return true;
    }

    // Assembles one line: finds the operation, splits the operands at commas, parses and checks
    // them, then appends the opcode token, the destination token and one token per source.
    // `slotsUsed` receives the cost that Run adds up.
    bool Instruction(const std::string& line, int number, int* slotsUsed) {
        size_t p = 0;
        while (p < line.size() && !std::isspace(static_cast<unsigned char>(line[p]))) ++p;
        std::string name = line.substr(0, p);
        const OpInfo* op = nullptr;
        for (const OpInfo& candidate : kOps) {
            if (EqualsNoCase(name, candidate.name)) {
                op = &candidate;
                break;
            }
        }
        if (op == nullptr) return Fail(number, "unknown instruction '" + name + "'");

        std::vector<std::string> args;
        std::string rest = Trim(line.substr(p));
        if (!rest.empty()) {
            size_t start = 0;
            for (;;) {
                size_t comma = rest.find(',', start);
                args.push_back(Trim(rest.substr(start, comma == std::string::npos ? std::string::npos
                                                                                  : comma - start)));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        }
        // Splitting keeps empty pieces, so a doubled or trailing comma, as in "mov r0, v0,", is
        // caught here instead of being ignored.
        for (const std::string& a : args) {
            if (a.empty()) return Fail(number, "empty operand in '" + line + "'");
        }

        // def leaves before the operand count and the opcode token, because its values are
        // numbers, not registers, and its output goes to constantTokens.
        if (op->kind == kDef) return Def(*op, args, number, slotsUsed);

        size_t expected = op->opcode == 0 ? 0 : static_cast<size_t>(op->sources + 1);
        if (args.size() != expected) {
            return Fail(number, std::string(op->name) + " takes " + std::to_string(expected) +
                                    " operands, found " + std::to_string(args.size()));
        }
        // The index of the opcode token within `tokens`. The first instruction starts at 1, after
        // the version token.
        size_t start = result_->tokens.size();
        result_->instructionStarts.push_back(start);
        result_->tokens.push_back(op->opcode);
        *slotsUsed = op->slots;
        if (op->opcode == 0) return true;

        Operand dst;
        if (!ParseOperand(args[0], true, number, &dst)) return false;
        if (!CheckDestination(*op, dst, number)) return false;

        // All sources are parsed before any is checked, since the rules in CheckSources compare
        // them with each other and with the destination.
        std::vector<Operand> srcs(static_cast<size_t>(op->sources));
        for (int s = 0; s < op->sources; ++s) {
            if (!ParseOperand(args[static_cast<size_t>(s) + 1], false, number, &srcs[static_cast<size_t>(s)])) {
                return false;
            }
        }
        if (!CheckSources(*op, dst, &srcs, number)) return false;

        // The type sits at bit 28 and the mask at bit 16: oPos with a full mask gives 0xC00F0000.
        result_->tokens.push_back(kParamBit | (dst.type << 28) | (dst.mask << 16) | dst.index);
        // For example, -c[a0.x+5] packs as 0xA1E42005: parameter bit and type 2, negate, identity
        // swizzle, relative bit, index 5.
        for (const Operand& s : srcs) {
            result_->tokens.push_back(kParamBit | (s.type << 28) | (s.negate ? kNegate : 0u) |
                                      (s.swizzle << 16) | (s.relative ? kRelative : 0u) | s.index);
        }
        return true;
    }

    // Appends five tokens to constantTokens: a header with the register, then the four values. For
    // c5 the header is 0x82000005. Nothing is added to `tokens` or instructionStarts.
    bool Def(const OpInfo& op, const std::vector<std::string>& args, int number, int* slotsUsed) {
        if (args.size() != 5) return Fail(number, "def takes a constant register and four values");
        Operand dst;
        if (!ParseOperand(args[0], true, number, &dst)) return false;
        // The operand parser accepts every register form, so the restriction to a plain constant
        // is made here. c[5] passes like c5, while c[a0.x+5] does not.
        if (dst.type != kConst || dst.relative || dst.hasSuffix) {
            return Fail(number, "def needs a constant register c0-c95 without a mask");
        }
        uint32_t values[4];
        for (int i = 0; i < 4; ++i) {
            const std::string& a = args[static_cast<size_t>(i) + 1];
            char* end = nullptr;
            float f = std::strtof(a.c_str(), &end);
            // The whole operand must be consumed, so "1.0f" or "2 3" is refused. Trimming
            // beforehand means trailing blanks do not trip this.
            if (end == a.c_str() || *end != '\0') {
                return Fail(number, "def value '" + a + "' is not a number");
            }
            // Stores the bit pattern of the float, not a converted integer: 1.0 becomes
            // 0x3F800000.
            std::memcpy(&values[i], &f, 4);
        }
        (void)op;
        result_->constantTokens.push_back(0x80000000u | (1u << 25) | dst.index);
        for (uint32_t v : values) result_->constantTokens.push_back(v);
        *slotsUsed = 0;
        return true;
    }

    // Reads an optional minus, a register name and an optional component suffix into `out`. It
    // judges only the form of the operand; whether the register may be read or written in this
    // place is left to CheckDestination and CheckSources.
    bool ParseOperand(const std::string& textIn, bool destination, int number, Operand* out) {
        std::string text = textIn;
        size_t p = 0;
        if (!text.empty() && text[0] == '-') {
            if (destination) return Fail(number, "a destination cannot be negated: '" + textIn + "'");
            out->negate = true;
            p = 1;
            while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
        }
        // Register name up to '[' or '.'.
        size_t nameEnd = p;
        while (nameEnd < text.size() && text[nameEnd] != '[' && text[nameEnd] != '.') ++nameEnd;
        // Trimming the name lets "c [5]" match as well as "c[5]".
        std::string name = ToLowerAscii(Trim(text.substr(p, nameEnd - p)));
        size_t q = nameEnd;

        // Matches a prefix followed by nothing but digits. Returns 1 on a match, 0 when the name
        // is something else, and -1 when the form fits but the number is too high, so r12 is
        // reported as out of range while r1x is an unknown register.
        auto numbered = [&](const char* prefix, uint32_t type, uint32_t limit) -> int {
            size_t n = std::strlen(prefix);
            if (name.size() <= n || name.compare(0, n, prefix) != 0) return 0;
            size_t pos = n;
            uint32_t value = 0;
            if (!ReadNumber(name, &pos, &value) || pos != name.size()) return 0;
            if (value >= limit) return -1;
            out->type = type;
            out->index = value;
            return 1;
        };

        int found = 0;
        // Must come before the numbered registers, where a bare "c" without digits would not
        // match.
        if (name == "c" && q < text.size() && text[q] == '[') {
            size_t close = text.find(']', q);
            if (close == std::string::npos) return Fail(number, "missing ']' in '" + textIn + "'");
            if (!ParseConstIndex(text.substr(q + 1, close - q - 1), number, textIn, out)) return false;
            q = close + 1;
            found = 1;
        } else if (name == "a0") {
            out->type = kAddr;
            out->index = 0;
            found = 1;
        } else if (name == "opos") {
            out->type = kRastOut;
            out->index = 0;
            found = 1;
        } else if (name == "ofog") {
            out->type = kRastOut;
            out->index = 1;
            found = 1;
        } else if (name == "opts") {
            out->type = kRastOut;
            out->index = 2;
            found = 1;
        } else {
            const struct {
                const char* prefix;
                uint32_t type;
                uint32_t limit;
            } numberedRegs[] = {
                {"r", kTemp, kMaxTemp},     {"v", kInput, kMaxInput}, {"c", kConst, kMaxConst},
                {"od", kAttrOut, 2},        {"ot", kTexCrdOut, 8},
            };
            // A result of -1 also ends the search, which keeps the out-of-range message from being
            // replaced by the unknown-register one.
            for (const auto& r : numberedRegs) {
                found = numbered(r.prefix, r.type, r.limit);
                if (found != 0) break;
            }
            if (found < 0) return Fail(number, "register out of range: '" + textIn + "'");
        }
        if (found == 0) return Fail(number, "unknown register '" + textIn + "'");

        // `q` now stands after the name or after the closing bracket, so a suffix is read the same
        // way for c5.x and c[5].x.
        if (q < text.size()) {
            if (text[q] != '.') return Fail(number, "unexpected text after the register in '" + textIn + "'");
            std::string suffix = text.substr(q + 1);
            if (suffix.empty() || suffix.size() > 4) {
                return Fail(number, "bad component selector in '" + textIn + "'");
            }
            int comps[4];
            for (size_t i = 0; i < suffix.size(); ++i) {
                comps[i] = ComponentIndex(suffix[i]);
                if (comps[i] < 0) return Fail(number, "bad component selector in '" + textIn + "'");
            }
            out->hasSuffix = true;
            out->components = static_cast<int>(suffix.size());
            if (destination) {
                uint32_t mask = 0;
                int last = -1;
                for (size_t i = 0; i < suffix.size(); ++i) {
                    // Each component must come after the one before it, which rules out repeats as
                    // well: .xz gives mask 0x5, while .zx and .xx are refused.
                    if (comps[i] <= last) {
                        return Fail(number, "write mask must list x, y, z, w in order: '" + textIn + "'");
                    }
                    last = comps[i];
                    mask |= 1u << comps[i];
                }
                out->mask = mask;
            } else {
                uint32_t swz = 0;
                // A short selector repeats its last letter to fill four places. .xy reads as xyyy,
                // 0x54, and .y as yyyy, 0x55.
                for (int i = 0; i < 4; ++i) {
                    int c = comps[i < out->components ? i : out->components - 1];
                    swz |= static_cast<uint32_t>(c) << (2 * i);
                }
                out->swizzle = swz;
            }
        }
        return true;
    }

    // The inside of c[...]: "a0.x + n", "n + a0.x", "a0.x" or "n".
    bool ParseConstIndex(const std::string& inside, int number, const std::string& whole, Operand* out) {
        // Blanks are dropped and letters lowered first, so the comparisons below need only one
        // spelling: " A0.x + 5 " becomes "a0.x+5".
        std::string s;
        for (char c : inside) {
            if (!std::isspace(static_cast<unsigned char>(c))) s.push_back(LowerAscii(c));
        }
        out->type = kConst;
        uint32_t offset = 0;
        bool relative = false;
        size_t pos = 0;
        if (s.compare(0, 4, "a0.x") == 0) {
            relative = true;
            pos = 4;
            if (pos < s.size()) {
                if (s[pos] != '+') return Fail(number, "bad relative address in '" + whole + "'");
                ++pos;
                if (!ReadNumber(s, &pos, &offset)) return Fail(number, "bad relative address in '" + whole + "'");
            }
        } else {
            // Here the number comes first, or stands alone. Empty brackets also end up here and
            // fail for want of a digit.
            if (!ReadNumber(s, &pos, &offset)) return Fail(number, "bad constant index in '" + whole + "'");
            if (pos < s.size()) {
                // After the number only "+a0.x" may follow, and it must end the text. For "5+a0.x"
                // the offset is 5 and the position moves from 1 to 6.
                if (s.compare(pos, 5, "+a0.x") != 0 || pos + 5 != s.size()) {
                    return Fail(number, "bad relative address in '" + whole + "'");
                }
                relative = true;
                pos += 5;
            }
        }
        if (pos != s.size()) return Fail(number, "bad constant index in '" + whole + "'");
        // The offset has to name an existing constant even with a0.x added, although the final
        // address is known only when the shader runs.
        if (offset >= kMaxConst) return Fail(number, "register out of range: '" + whole + "'");
        out->index = offset;
        out->relative = relative;
        return true;
    }

    // Checks that the register may be written by this operation and, for oFog, oPts and a0, sets
    // the mask that goes into the token. `dst` is therefore changed, and must be packed only
    // afterwards.
    bool CheckDestination(const OpInfo& op, Operand& dst, int number) {
        switch (dst.type) {
            case kTemp:
            case kAttrOut:
                break;
            case kRastOut:
                if (dst.index != 0) {
                    // oFog and oPts are scalar: the whole mask is written whatever was given.
                    if (dst.hasSuffix && dst.mask != 0x1) {
                        return Fail(number, "oFog and oPts take only the .x mask");
                    }
                    dst.mask = 0xF;
                }
                break;
            case kTexCrdOut:
                // Only masks that start at x and have no gaps are allowed, so oT0.xy passes and
                // oT0.yz does not.
                if (dst.mask != 0x1 && dst.mask != 0x3 && dst.mask != 0x7 && dst.mask != 0xF) {
                    return Fail(number, "texture coordinate outputs take the masks .x, .xy, .xyz or .xyzw");
                }
                break;
            case kAddr:
                if (op.opcode != 1) return Fail(number, "a0 can only be written by mov");
                if (dst.hasSuffix && dst.mask != 0x1) return Fail(number, "a0 takes only the .x mask");
                // A bare a0 parses with the full mask, so it is narrowed to .x here.
                dst.mask = 0x1;
                break;
            default:
                return Fail(number, "this register cannot be written");
        }
        if (dst.relative) return Fail(number, "a destination cannot be addressed relatively");
        return true;
    }

    // Applies the rules that span several operands: one constant and one input register per
    // instruction, room for matrix rows, and no overlap of a matrix operation's destination with
    // its sources. It also turns sub into an add by changing the second source.
    bool CheckSources(const OpInfo& op, const Operand& dst, std::vector<Operand>* srcs, int number) {
        bool haveConst = false, haveInput = false;
        uint32_t constIndex = 0, inputIndex = 0;
        bool constRelative = false;
        for (size_t i = 0; i < srcs->size(); ++i) {
            Operand& s = (*srcs)[i];
            if (s.type != kTemp && s.type != kInput && s.type != kConst) {
                return Fail(number, "this register cannot be read");
            }
            // Only the second source of a matrix operation spans several registers; the vector
            // before it counts as one.
            int rows = (op.kind == kMatrix && i == 1) ? op.rows : 1;
            uint32_t limit = s.type == kTemp ? kMaxTemp : s.type == kInput ? kMaxInput : kMaxConst;
            // For m4x4, c92 still fits because 92 + 4 = 96, while c93 does not. A relative operand
            // is left out, since its real first row depends on a0.
            if (!s.relative && s.index + static_cast<uint32_t>(rows) > limit) {
                return Fail(number, "matrix operand runs past the last register");
            }
            // rcp r0, r1.w passes, while a bare r1 or r1.xy is refused because its four places do
            // not all read the same component.
            if (op.kind == kScalar && (!s.hasSuffix || !IsReplicate(s))) {
                return Fail(number, std::string(op.name) +
                                        " needs a single source component (.x, .y, .z or .w)");
            }
            if (s.type == kConst) {
                // Using the same constant twice is fine, even with different swizzles or signs. c1
                // and c[a0.x+1] have the same index but count as different registers.
                if (haveConst && (constIndex != s.index || constRelative != s.relative)) {
                    return Fail(number, "vs.1.1 reads only one constant register per instruction");
                }
                haveConst = true;
                constIndex = s.index;
                constRelative = s.relative;
            } else if (s.type == kInput) {
                if (haveInput && inputIndex != s.index) {
                    return Fail(number, "vs.1.1 reads only one input register per instruction");
                }
                haveInput = true;
                inputIndex = s.index;
            }
            // Rows are computed one after another, so writing a source could spoil what later rows
            // read. m4x4 r2, v0, r0 reads r0 to r3 and is refused; the vector source is covered
            // too, as a range of one.
            if (op.kind == kMatrix && dst.type == kTemp && s.type == kTemp &&
                dst.index >= s.index && dst.index < s.index + static_cast<uint32_t>(rows)) {
                return Fail(number, std::string(op.name) + " cannot write one of its source registers");
            }
        }
        // Flips the sign instead of setting it, so a source that was already negated turns
        // positive: sub r0, r1, -r2 is packed as add r0, r1, r2.
        if (std::strcmp(op.name, "sub") == 0) (*srcs)[1].negate = !(*srcs)[1].negate;
        return true;
    }

    // Rebuilds the swizzle from its lowest component repeated four times and compares. .y gives
    // 0x55 and passes; the identity 0xE4 would need to be 0x00 and fails.
    static bool IsReplicate(const Operand& s) {
        uint32_t c = s.swizzle & 3u;
        return s.swizzle == (c | c << 2 | c << 4 | c << 6);
    }

    Vs11Result* result_;
};

}  // namespace

bool AssembleVs11(const char* text, size_t length, Vs11Result* result) {
    *result = Vs11Result();
    if (text == nullptr) length = 0;
    Assembler assembler(result);
    return assembler.Run(text == nullptr ? "" : text, length);
}

}  // namespace gfx
