// The published Direct3D 8 layouts that platform-free code needs.
//
// On Windows they come from the system headers (d3d8.h); elsewhere the same layouts are
// declared here so the core (math, sea, camera, parsers) builds and is tested
// natively. Keep both sides identical: the static_asserts below guard it.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#include <d3d8.h>
#else

// Fixed-width types keep these at 32 bits where the native long has 64.
typedef int32_t HRESULT;
typedef uint32_t DWORD;
typedef int BOOL;

typedef struct _D3DVECTOR {
    float x, y, z;
} D3DVECTOR;

typedef struct _D3DCOLORVALUE {
    float r, g, b, a;
} D3DCOLORVALUE;

typedef struct _D3DMATRIX {
    // Both views cover the same 16 floats, row by row: _11 is m[0][0] and _41 is m[3][0], the
    // start of the translation row in Direct3D's row-vector convention.
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
} D3DMATRIX;

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
// The hexadecimal literal is unsigned; the cast makes it negative, which the sign tests below
// depend on.
#define E_FAIL ((HRESULT)0x80004005)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define E_NOTIMPL ((HRESULT)0x80004001)
// Tests only the sign, so S_FALSE (1) counts as success too.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

typedef enum _D3DFORMAT {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_A8 = 28,
    D3DFMT_X4R4G4B4 = 30,
    D3DFMT_L8 = 50,
    D3DFMT_D16_LOCKABLE = 70,
    D3DFMT_D32 = 71,
    D3DFMT_D15S1 = 73,
    D3DFMT_D24S8 = 75,
    D3DFMT_D16 = 80,
    D3DFMT_D24X8 = 77,
    D3DFMT_D24X4S4 = 79,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
    // Never a real format: the large value makes the enum occupy 32 bits, as in the system header.
    D3DFMT_FORCE_DWORD = 0x7fffffff
} D3DFORMAT;

typedef enum _D3DDEVTYPE {
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
    D3DDEVTYPE_SW = 3,
    D3DDEVTYPE_FORCE_DWORD = 0x7fffffff
} D3DDEVTYPE;

#define D3DCREATE_MULTITHREADED 0x00000004L
#define D3DCREATE_PUREDEVICE 0x00000010L
// Device creation takes exactly one of the software, hardware and mixed vertex processing flags;
// the other flags are combined with it.
#define D3DCREATE_SOFTWARE_VERTEXPROCESSING 0x00000020L
#define D3DCREATE_HARDWARE_VERTEXPROCESSING 0x00000040L
#define D3DCREATE_MIXED_VERTEXPROCESSING 0x00000080L

typedef uint32_t UINT;
typedef DWORD D3DCOLOR;

typedef struct _D3DMATERIAL8 {
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    float Power;
} D3DMATERIAL8;

#define D3DFVF_RESERVED0 0x0001
// The position kinds are values within this mask, not independent bits: D3DFVF_XYZB1 (6) contains
// the bits of both XYZ (2) and XYZRHW (4). Mask first, then compare for equality.
#define D3DFVF_POSITION_MASK 0x000E
#define D3DFVF_XYZ 0x0002
#define D3DFVF_XYZRHW 0x0004
#define D3DFVF_XYZB1 0x0006
#define D3DFVF_XYZB2 0x0008
#define D3DFVF_XYZB3 0x000a
#define D3DFVF_XYZB4 0x000c
#define D3DFVF_XYZB5 0x000e
#define D3DFVF_NORMAL 0x0010
#define D3DFVF_PSIZE 0x0020
#define D3DFVF_DIFFUSE 0x0040
#define D3DFVF_SPECULAR 0x0080
#define D3DFVF_TEXCOUNT_MASK 0x0f00
// The number of texture coordinate sets is (fvf & 0x0f00) >> 8, so D3DFVF_TEX2 gives 2.
#define D3DFVF_TEXCOUNT_SHIFT 8
#define D3DFVF_TEX0 0x0000
#define D3DFVF_TEX1 0x0100
#define D3DFVF_TEX2 0x0200
#define D3DFVF_TEX3 0x0300
#define D3DFVF_TEX4 0x0400
#define D3DFVF_TEX5 0x0500
#define D3DFVF_TEX6 0x0600
#define D3DFVF_TEX7 0x0700
#define D3DFVF_TEX8 0x0800
#define D3DFVF_LASTBETA_UBYTE4 0x1000
#define D3DFVF_RESERVED2 0xE000
#define D3DFVF_TEXTUREFORMAT1 3
#define D3DFVF_TEXTUREFORMAT2 0
#define D3DFVF_TEXTUREFORMAT3 1
#define D3DFVF_TEXTUREFORMAT4 2
// Each coordinate set has a two-bit size code from bit 16 upwards: three floats for set 1 is 1 <<
// 18, or 0x40000. Two floats has code 0, the default, so that macro needs no shift.
#define D3DFVF_TEXCOORDSIZE1(CoordIndex) (D3DFVF_TEXTUREFORMAT1 << (CoordIndex*2 + 16))
#define D3DFVF_TEXCOORDSIZE2(CoordIndex) (D3DFVF_TEXTUREFORMAT2)
#define D3DFVF_TEXCOORDSIZE3(CoordIndex) (D3DFVF_TEXTUREFORMAT3 << (CoordIndex*2 + 16))
#define D3DFVF_TEXCOORDSIZE4(CoordIndex) (D3DFVF_TEXTUREFORMAT4 << (CoordIndex*2 + 16))

// Each channel is cut to its low 8 bits, so 256 becomes 0 rather than spilling into its neighbour.
// The unsigned mask lets alpha reach bit 31 without signed overflow: (0xff, 0x10, 0x20, 0x30)
// gives 0xff102030.
#define D3DCOLOR_ARGB(a,r,g,b) ((D3DCOLOR)((((a)&0xffu)<<24)|(((r)&0xffu)<<16)|(((g)&0xffu)<<8)|((b)&0xffu)))
#define D3DCOLOR_XRGB(r,g,b) D3DCOLOR_ARGB(0xff,r,g,b)

#define D3DERR_INVALIDCALL ((HRESULT)0x8876086C)

#endif

// These checks stand outside the #if, so they test the system headers on Windows and the
// declarations above elsewhere.
static_assert(sizeof(D3DVECTOR) == 12, "D3DVECTOR layout");
static_assert(sizeof(D3DCOLORVALUE) == 16, "D3DCOLORVALUE layout");
static_assert(sizeof(D3DMATRIX) == 64, "D3DMATRIX layout");
// Three rows of four 4-byte floats come before _41: 3 * 16 = 48.
static_assert(offsetof(D3DMATRIX, _41) == 48, "D3DMATRIX row order");
// Four colours of 16 bytes and one float: 4 * 16 + 4 = 68.
static_assert(sizeof(D3DMATERIAL8) == 68, "D3DMATERIAL8 layout");
static_assert(offsetof(D3DMATERIAL8, Emissive) == 48, "D3DMATERIAL8 order");
static_assert(sizeof(D3DCOLOR) == 4, "D3DCOLOR layout");
static_assert(D3DFMT_X8R8G8B8 == 22 && D3DFMT_L8 == 50 && D3DFMT_INDEX16 == 101, "D3DFORMAT values");
static_assert(D3DFVF_XYZ == 0x002 && D3DFVF_NORMAL == 0x010 && D3DFVF_TEX1 == 0x100, "FVF bits");
static_assert((HRESULT)D3DERR_INVALIDCALL == (HRESULT)0x8876086C, "D3DERR_INVALIDCALL");
