// Assembler for Direct3D 8 vertex shader text (vs.1.0 / vs.1.1) into the DWORD token
// stream that IDirect3DDevice8::CreateVertexShader takes.
//
// Platform-free: D3DXAssembleShader (graphics/d3dx8.h) wraps it on Windows; the vsasm
// tool and the fuzzer call it directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

struct Vs11Result {
    std::vector<uint32_t> tokens;  // version token .. 0x0000FFFF; empty on failure
    std::string error;             // "line N: ..." on failure, empty on success
    int errorLine = 0;             // 1-based line of the first error, 0 on success
    // Index into `tokens` of every instruction token, in source order (for listings).
    std::vector<size_t> instructionStarts;
    // Constants set by `def`: Direct3D 8 vertex shaders take them in the declaration, so
    // each def becomes D3DVSD_CONST(register, 1) and its four floats, to be placed before
    // the declaration's D3DVSD_END(). They are not part of `tokens`.
    std::vector<uint32_t> constantTokens;
};

// Assembles `length` bytes of `text` (need not be zero-terminated; a zero byte ends the
// text early). Accepted:
//   - the version line "vs.1.0" or "vs.1.1" before any instruction;
//   - one instruction per line: nop mov add sub mad mul rcp rsq dp3 dp4 min max slt sge
//     exp log lit dst frc expp logp m4x4 m4x3 m3x4 m3x3 m3x2, and def (see
//     constantTokens);
//   - registers r0-r11, v0-v15, c0-c95, c[a0.x + n], a0 (written by mov only), oPos,
//     oFog, oPts, oD0-oD1, oT0-oT7; write masks, swizzles of 1 to 4 components,
//     negation;
//   - comments: ';' and '//' to the end of the line, '/* ... */'.
// The vs.1.1 rules are checked: one distinct constant and one distinct input register per
// instruction, 128 instruction slots, scalar operands for rcp/rsq/exp/log/expp/logp.
// `sub` is emitted as `add` with the second operand negated, the encoding the Direct3D 8
// runtime documents for vertex shaders.
// Returns true on success.
bool AssembleVs11(const char* text, size_t length, Vs11Result* result);

}  // namespace gfx
