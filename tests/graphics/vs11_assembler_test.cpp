/*
 * Checks the vs.1.0 and vs.1.1 assembler by feeding it source text and comparing the result with
 * token values written out by hand. One helper assembles a string into a fresh result; another
 * puts a version line before a single instruction and strips the version and end tokens from the
 * output. Tables of cases cover encodings and refusals, while separate tests cover def constants,
 * comments, an early end of text and the slot limit. The tests share no state, so they can run in
 * any order.
 */
#include "graphics/vs11_assembler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Tokens = std::vector<uint32_t>;

// The success flag is dropped here, so callers judge the outcome by r.error and r.tokens.
gfx::Vs11Result Assemble(const std::string& text) {
    gfx::Vs11Result r;
    gfx::AssembleVs11(text.data(), text.size(), &r);
    return r;
}

// The tokens of one instruction line, without the version and end tokens.
Tokens Body(const std::string& line) {
    gfx::Vs11Result r = Assemble("vs.1.1\n" + line + "\n");
    EXPECT_TRUE(r.error.empty()) << line << ": " << r.error;
    // EXPECT_TRUE lets the function run on after a failure, and ASSERT cannot be used in a
    // function that returns a value. A refused line leaves no tokens, so without this test begin()
    // + 1 and end() - 1 would point outside the vector.
    if (r.tokens.size() < 2) return {};
    return Tokens(r.tokens.begin() + 1, r.tokens.end() - 1);
}

TEST(Vs11Assembler, MeshShaderGivesTheWorkedTokens) {
    const char* text =
        "vs.1.1\nm4x4 oPos, v0, c4\nm3x3 r1, v3, c0\ndp3 r2.x, r1, -c20\n"
        "max r2.x, r2.x, c22.w\nmad oD0, r2.x, c22.x, c22.y\nmov oT0.xy, v7\n";
    // An operand token holds the register number in its low bits, the write mask or swizzle from
    // bit 16 and negation at bit 24. For -c20 that gives 0xA1E40014: 0x14 is 20, 0xE4 is the plain
    // xyzw swizzle and the 1 after the A is the minus sign. For c22.w, 0xFF picks w four times.
    const Tokens expected = {
        0xFFFE0101, 0x00000014, 0xC00F0000, 0x90E40000, 0xA0E40004, 0x00000017, 0x800F0001,
        0x90E40003, 0xA0E40000, 0x00000008, 0x80010002, 0x80E40001, 0xA1E40014, 0x0000000B,
        0x80010002, 0x80000002, 0xA0FF0016, 0x00000004, 0xD00F0000, 0x80000002, 0xA0000016,
        0xA0550016, 0x00000001, 0xE0030000, 0x90E40007, 0x0000FFFF,
    };
    gfx::Vs11Result r;
    ASSERT_TRUE(gfx::AssembleVs11(text, std::strlen(text), &r)) << r.error;
    EXPECT_EQ(r.tokens, expected);
    // Starts are indexes into tokens, with the version token at 0. m4x4 takes an opcode, a
    // destination and two sources, so the next start is 1 + 4 = 5; mad has three sources, so 17 +
    // 5 = 22.
    EXPECT_EQ(r.instructionStarts, (std::vector<size_t>{1, 5, 9, 13, 17, 22}));
}

// The line has no version line and the tokens have no version or end token, because Body adds the
// one and strips the others.
struct LineCase {
    const char* line;
    Tokens tokens;
};

TEST(Vs11Assembler, EveryInstructionAndModifier) {
    // Write masks count x as 1, y as 2, z as 4 and w as 8, so r0.xzw is 0xD. Swizzles use two bits
    // per component, the first one lowest: .wzy is padded to w, z, y, y, or 3 + 8 + 16 + 64 =
    // 0x5B. oFog gets the full mask 0xF with or without .x, and c[a0.x + n] sets 0x2000 beside the
    // offset n.
    const LineCase cases[] = {
        {"nop", {0x00000000}},
        {"mov r0, r1", {0x00000001, 0x800F0000, 0x80E40001}},
        {"add r0, r1, r2", {0x00000002, 0x800F0000, 0x80E40001, 0x80E40002}},
        // sub is add with the second operand negated; a negated one flips back.
        {"sub r0, r1, r2", {0x00000002, 0x800F0000, 0x80E40001, 0x81E40002}},
        {"sub r0, r1, -r2", {0x00000002, 0x800F0000, 0x80E40001, 0x80E40002}},
        {"mad r0, r1, r2, r3", {0x00000004, 0x800F0000, 0x80E40001, 0x80E40002, 0x80E40003}},
        {"mul r0, r1, c2", {0x00000005, 0x800F0000, 0x80E40001, 0xA0E40002}},
        {"rcp r0.w, r1.x", {0x00000006, 0x80080000, 0x80000001}},
        {"rsq r0, v1.w", {0x00000007, 0x800F0000, 0x90FF0001}},
        {"dp3 r0.x, r1, r2", {0x00000008, 0x80010000, 0x80E40001, 0x80E40002}},
        {"dp4 r0.y, r1, c3", {0x00000009, 0x80020000, 0x80E40001, 0xA0E40003}},
        {"min r0, r1, r2", {0x0000000A, 0x800F0000, 0x80E40001, 0x80E40002}},
        {"max r0, r1, r2", {0x0000000B, 0x800F0000, 0x80E40001, 0x80E40002}},
        {"slt r0, r1, r2", {0x0000000C, 0x800F0000, 0x80E40001, 0x80E40002}},
        {"sge r0, r1, r2", {0x0000000D, 0x800F0000, 0x80E40001, 0x80E40002}},
        {"exp r0, r1.y", {0x0000000E, 0x800F0000, 0x80550001}},
        {"log r0, r1.z", {0x0000000F, 0x800F0000, 0x80AA0001}},
        {"lit r0, r1", {0x00000010, 0x800F0000, 0x80E40001}},
        {"dst r0, r1, r2", {0x00000011, 0x800F0000, 0x80E40001, 0x80E40002}},
        {"frc r0.xy, r1", {0x00000013, 0x80030000, 0x80E40001}},
        {"m4x4 r0, v0, c0", {0x00000014, 0x800F0000, 0x90E40000, 0xA0E40000}},
        {"m4x3 r0.xyz, v0, c0", {0x00000015, 0x80070000, 0x90E40000, 0xA0E40000}},
        {"m3x4 r0, v0, c0", {0x00000016, 0x800F0000, 0x90E40000, 0xA0E40000}},
        {"m3x3 r1.xyz, v3, c0", {0x00000017, 0x80070001, 0x90E40003, 0xA0E40000}},
        {"m3x2 r0.xy, v0, c0", {0x00000018, 0x80030000, 0x90E40000, 0xA0E40000}},
        {"expp r0, r1.x", {0x0000004E, 0x800F0000, 0x80000001}},
        {"logp r0, r1.w", {0x0000004F, 0x800F0000, 0x80FF0001}},
        // Registers.
        {"mov a0.x, v1.x", {0x00000001, 0xB0010000, 0x90000001}},
        {"mov r0, c[a0.x + 5]", {0x00000001, 0x800F0000, 0xA0E42005}},
        {"mov r0, c[ 7+a0.x ]", {0x00000001, 0x800F0000, 0xA0E42007}},
        {"mov r0, c[a0.x]", {0x00000001, 0x800F0000, 0xA0E42000}},
        {"mov oFog, r0.x", {0x00000001, 0xC00F0001, 0x80000000}},
        {"mov oFog.x, r0.x", {0x00000001, 0xC00F0001, 0x80000000}},
        {"mov oPts, r0.x", {0x00000001, 0xC00F0002, 0x80000000}},
        {"mov oD1, -r0.zyxw", {0x00000001, 0xD00F0001, 0x81C60000}},
        {"mov oT7.xyz, v15", {0x00000001, 0xE0070007, 0x90E4000F}},
        {"mov r11, c95", {0x00000001, 0x800F000B, 0xA0E4005F}},
        // Swizzle shorthands replicate the last component.
        {"mov r0, r1.y", {0x00000001, 0x800F0000, 0x80550001}},
        {"mov r0, r1.xy", {0x00000001, 0x800F0000, 0x80540001}},
        {"mov r0, r1.wzy", {0x00000001, 0x800F0000, 0x805B0001}},
        {"mov r0.xzw, r1.wzyx", {0x00000001, 0x800D0000, 0x801B0001}},
        // Negation on each source position separately.
        {"mad r0, -r1, r2, r3", {0x00000004, 0x800F0000, 0x81E40001, 0x80E40002, 0x80E40003}},
        {"mad r0, r1, -r2, r3", {0x00000004, 0x800F0000, 0x80E40001, 0x81E40002, 0x80E40003}},
        {"mad r0, r1, r2, -r3", {0x00000004, 0x800F0000, 0x80E40001, 0x80E40002, 0x81E40003}},
        // Case and comments.
        {"MOV R0, V1 ; trailing", {0x00000001, 0x800F0000, 0x90E40001}},
        {"mov r0, /* inline */ v1 // trailing", {0x00000001, 0x800F0000, 0x90E40001}},
    };
    // EXPECT_EQ keeps the loop going after a mismatch, so one run lists the wrong rows together,
    // labelled with their source lines.
    for (const LineCase& c : cases) {
        EXPECT_EQ(Body(c.line), c.tokens) << c.line;
    }
}

TEST(Vs11Assembler, DefBecomesConstantDeclarationTokens) {
    // One def stands before the instruction and one after it, so both places must be accepted.
    gfx::Vs11Result r = Assemble("vs.1.1\ndef c3, 1.0, -2, 0.5, 0\nmov r0, c3\ndef c95, 0, 0, 0, 1e0\n");
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.tokens, (Tokens{0xFFFE0101, 0x00000001, 0x800F0000, 0xA0E40003, 0x0000FFFF}));
    // A def yields five tokens in source order: a header, then four floats as raw bits. The header
    // is 0x82000000 plus the register number, so c95 gives 0x8200005F, and -2 is stored as
    // 0xC0000000.
    EXPECT_EQ(r.constantTokens, (Tokens{0x82000003, 0x3F800000, 0xC0000000, 0x3F000000, 0, 0x8200005F, 0, 0, 0,
                                        0x3F800000}));
}

TEST(Vs11Assembler, EmptyProgramAndComments) {
    EXPECT_EQ(Assemble("vs.1.1\n").tokens, (Tokens{0xFFFE0101, 0x0000FFFF}));
    // A block comment that spans a line break may come ahead of the version, and the last line
    // needs no newline.
    EXPECT_EQ(Assemble("; header\n// more\n/* a\nb */ vs.1.0").tokens, (Tokens{0xFFFE0100, 0x0000FFFF}));
    // A zero byte ends the text even when the length says more.
    const char text[] = "vs.1.1\nmov r0, r1\n\0garbage";
    gfx::Vs11Result r;
    // sizeof also counts the bytes after the embedded zero, so reading on would reach the word
    // garbage. The five tokens are the version, three for mov and the end.
    ASSERT_TRUE(gfx::AssembleVs11(text, sizeof text, &r)) << r.error;
    EXPECT_EQ(r.tokens.size(), 5u);
}

// The says field is a fragment that the message must contain, so the rest of the wording can
// change freely. Lines count from 1, with the version line and blank lines included.
struct RefusedCase {
    const char* text;
    int line;
    const char* says;
};

TEST(Vs11Assembler, RefusedInputsNameTheLine) {
    // Matrix macros are checked over the rows they read: m4x4 with c93 would need c93 to c96, but
    // c95 is the last, and a matrix at r0 covers r0 to r3, which clashes with the destination r2.
    const RefusedCase cases[] = {
        {"", 1, "version"},
        {"mov r0, r1\n", 1, "version"},
        {"vs.2.0\n", 1, "version"},
        {"vs.1.1\nfoo r0, r1\n", 2, "unknown instruction"},
        {"vs.1.1\n\nmov r0\n", 3, "operands"},
        {"vs.1.1\nmov r0, r1, r2\n", 2, "operands"},
        {"vs.1.1\nmov r12, r0\n", 2, "out of range"},
        {"vs.1.1\nmov r0, v16\n", 2, "out of range"},
        {"vs.1.1\nmov oT8, r0\n", 2, "out of range"},
        {"vs.1.1\nmov r0, c96\n", 2, "out of range"},
        {"vs.1.1\nmov oD2, r0\n", 2, "out of range"},
        {"vs.1.1\nmov r0, c[a0.x + 96]\n", 2, "out of range"},
        {"vs.1.1\nmov r0, c[a0.y + 1]\n", 2, "constant index"},
        {"vs.1.1\nmov r0, c[a0.x + 1\n", 2, "]"},
        {"vs.1.1\nmov r0, q1\n", 2, "unknown register"},
        {"vs.1.1\nmov v0, r0\n", 2, "cannot be written"},
        {"vs.1.1\nmov c0, r0\n", 2, "cannot be written"},
        {"vs.1.1\nmov r0, oPos\n", 2, "cannot be read"},
        {"vs.1.1\nmov r0, a0.x\n", 2, "cannot be read"},
        {"vs.1.1\nadd a0.x, r0, r1\n", 2, "a0"},
        {"vs.1.1\nmov -r0, r1\n", 2, "negated"},
        {"vs.1.1\nmov r0.yx, r1\n", 2, "order"},
        {"vs.1.1\nmov r0.xyzwx, r1\n", 2, "selector"},
        {"vs.1.1\nmov r0, r1.q\n", 2, "selector"},
        {"vs.1.1\nmov oT0.yz, r0\n", 2, "masks"},
        {"vs.1.1\nmov oFog.y, r0\n", 2, ".x"},
        {"vs.1.1\nadd r0, c1, c2\n", 2, "one constant"},
        {"vs.1.1\nadd r0, v1, v2\n", 2, "one input"},
        {"vs.1.1\nrcp r0, r1\n", 2, "single source component"},
        {"vs.1.1\nrsq r0, r1.xy\n", 2, "single source component"},
        {"vs.1.1\nm4x4 r0, v0, c93\n", 2, "past the last"},
        {"vs.1.1\nm3x3 r1, r1, c0\n", 2, "cannot write"},
        {"vs.1.1\nm4x4 r2, v0, r0\n", 2, "cannot write"},
        {"vs.1.1\ndef c0, 1, 2, 3\n", 2, "def"},
        {"vs.1.1\ndef c0, 1, 2, x, 4\n", 2, "not a number"},
        {"vs.1.1\nmov r0, r1 /* open\n", 2, "unterminated"},
        {"vs.1.1\nmov r0,, r1\n", 2, "empty operand"},
        {"vs.1.1\nvs.1.1\n", 2, "unknown instruction"},
    };
    for (const RefusedCase& c : cases) {
        gfx::Vs11Result r = Assemble(c.text);
        // A refusal must leave no partial program, even when the version line before it was valid.
        EXPECT_TRUE(r.tokens.empty()) << c.text;
        EXPECT_EQ(r.errorLine, c.line) << c.text << " -> " << r.error;
        EXPECT_NE(r.error.find("line " + std::to_string(c.line) + ":"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.text << " -> " << r.error;
    }
}

TEST(Vs11Assembler, SlotLimitCountsMacroExpansions) {
    std::string ok = "vs.1.1\n";
    // An m4x4 costs four slots, so 32 of them fill the limit exactly. Counting source lines
    // instead would accept the extra nop below.
    for (int i = 0; i < 32; ++i) ok += "m4x4 r0, v0, c0\n";  // 128 slots
    EXPECT_TRUE(Assemble(ok).error.empty()) << Assemble(ok).error;
    gfx::Vs11Result over = Assemble(ok + "nop\n");
    EXPECT_EQ(over.errorLine, 34);
    EXPECT_NE(over.error.find("128"), std::string::npos);
}

}  // namespace
