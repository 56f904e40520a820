// Our D3DX8 for Windows code: the published D3DX8 names and meanings for the functions
// and interfaces the program uses, on the system's Direct3D 8.
//
// Windows only (includes d3d8.h). The work itself is platform-free and lives in
// graphics/image.h, graphics/mesh_data.h and graphics/vs11_assembler.h; the functions
// here create and fill the Direct3D objects.
//
// mingw-w64 ships no d3dx8 headers (only D3DX9's, which declare the D3DX9 forms of these
// names on IDirect3DDevice9): never include d3dx9*.h together with this header.
#pragma once

#ifndef _WIN32
#error "graphics/d3dx8.h is for Windows code; platform-free code uses the core headers"
#endif

#if defined(__D3DX9_H__) || defined(__D3DX9MATH_H__) || defined(__D3DX9CORE_H__) || defined(__D3DX9MESH_H__)
#error "graphics/d3dx8.h and the D3DX9 headers declare the same names differently"
#endif

#include <windows.h>
#include <d3d8.h>

#include "graphics/d3dx_defs.h"
#include "graphics/d3dx_math.h"

// ---------------------------------------------------------------------------------------
// Buffers

// A block of bytes handed out by the D3DX functions (adjacency, materials, shader tokens,
// error text). Released with Release().
struct ID3DXBuffer : public IUnknown {
    virtual LPVOID STDMETHODCALLTYPE GetBufferPointer() = 0;
    virtual DWORD STDMETHODCALLTYPE GetBufferSize() = 0;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

// ---------------------------------------------------------------------------------------
// Meshes. Vertex and index data live in Direct3D buffers created on the mesh's device with
// the pool and usage the D3DXMESH_* options name (D3DXMESH_SYSTEMMEM: system memory,
// D3DXMESH_MANAGED: managed, neither: default pool); without D3DXMESH_32BIT the indices
// are 16-bit. One attribute (material id) per face.

struct ID3DXMesh;

struct ID3DXBaseMesh : public IUnknown {
    // Draws the faces of one attribute with the mesh's FVF as the vertex shader.
    virtual HRESULT STDMETHODCALLTYPE DrawSubset(DWORD AttribId) = 0;
    virtual DWORD STDMETHODCALLTYPE GetNumFaces() = 0;
    virtual DWORD STDMETHODCALLTYPE GetNumVertices() = 0;
    virtual DWORD STDMETHODCALLTYPE GetFVF() = 0;
    virtual DWORD STDMETHODCALLTYPE GetNumBytesPerVertex() = 0;
    virtual DWORD STDMETHODCALLTYPE GetOptions() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDevice(LPDIRECT3DDEVICE8* ppDevice) = 0;
    // A copy in another vertex format (components both formats have are copied, new ones
    // are zero, colours white) and with other options, on `pDevice`.
    virtual HRESULT STDMETHODCALLTYPE CloneMeshFVF(DWORD Options, DWORD FVF, LPDIRECT3DDEVICE8 pDevice,
                                                   ID3DXMesh** ppCloneMesh) = 0;
    // The buffers themselves, AddRef'd: the caller releases them.
    virtual HRESULT STDMETHODCALLTYPE GetVertexBuffer(LPDIRECT3DVERTEXBUFFER8* ppVB) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIndexBuffer(LPDIRECT3DINDEXBUFFER8* ppIB) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockVertexBuffer(DWORD Flags, BYTE** ppData) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnlockVertexBuffer() = 0;
    virtual HRESULT STDMETHODCALLTYPE LockIndexBuffer(DWORD Flags, BYTE** ppData) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnlockIndexBuffer() = 0;
    // With a null table, *pAttribTableSize receives the number of entries. Filled by
    // OptimizeInplace with D3DXMESHOPT_ATTRSORT.
    virtual HRESULT STDMETHODCALLTYPE GetAttributeTable(D3DXATTRIBUTERANGE* pAttribTable, DWORD* pAttribTableSize) = 0;
};
typedef ID3DXBaseMesh* LPD3DXBASEMESH;

struct ID3DXMesh : public ID3DXBaseMesh {
    virtual HRESULT STDMETHODCALLTYPE LockAttributeBuffer(DWORD Flags, DWORD** ppData) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnlockAttributeBuffer() = 0;
    // D3DXMESHOPT_COMPACT | ATTRSORT | VERTEXCACHE (or STRIPREORDER). `pAdjacencyIn`
    // (3 DWORDs per face) may be null; the outputs may be null; `pAdjacencyOut` and
    // `pFaceRemap` need room for the faces before optimisation.
    virtual HRESULT STDMETHODCALLTYPE OptimizeInplace(DWORD Flags, CONST DWORD* pAdjacencyIn, DWORD* pAdjacencyOut,
                                                      DWORD* pFaceRemap, LPD3DXBUFFER* ppVertexRemap) = 0;
};
typedef ID3DXMesh* LPD3DXMESH;

// Every mesh of an X file (text or binary) as one mesh, frame transforms applied.
// ppAdjacency (may be null) receives 3 DWORDs per face; ppMaterials (may be null)
// D3DXMATERIAL entries, or null when the file has no materials; pNumMaterials (may be
// null) their count. Fails with D3DXERR_INVALIDDATA for malformed data (nothing is
// returned then).
HRESULT WINAPI D3DXLoadMeshFromXInMemory(LPCVOID Memory, DWORD SizeOfMemory, DWORD Options,
                                         LPDIRECT3DDEVICE8 pDevice, LPD3DXBUFFER* ppAdjacency,
                                         LPD3DXBUFFER* ppMaterials, PDWORD pNumMaterials, LPD3DXMESH* ppMesh);

// Area-weighted vertex normals, normalised. With adjacency, vertices at one position
// joined by adjacent faces share their normal. The mesh's format must have a normal.
HRESULT WINAPI D3DXComputeNormals(LPD3DXBASEMESH pMesh, CONST DWORD* pAdjacency);

// ---------------------------------------------------------------------------------------
// Textures. JPEG is the image format read (baseline and progressive).

typedef enum _D3DXIMAGE_FILEFORMAT {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6,
    D3DXIFF_FORCE_DWORD = 0x7fffffff
} D3DXIMAGE_FILEFORMAT;

typedef struct _D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
} D3DXIMAGE_INFO;

// A texture from an image file in memory.
//   Width, Height: 0 or D3DX_DEFAULT take the image's size (rounded up to powers of two
//     when the device needs them, limited to the device's maximum).
//   MipLevels: 0 or D3DX_DEFAULT give a full chain; lower levels are made with MipFilter.
//   Format: D3DFMT_UNKNOWN picks one the device takes (X8R8G8B8 first; with a colour key
//     one with alpha). A format the device does not take is replaced the same way.
//   Filter / MipFilter: D3DX_FILTER_* or D3DX_DEFAULT (TRIANGLE / BOX).
//   ColorKey: source pixels of exactly this ARGB value become transparent black; 0: none.
//   pSrcInfo (may be null) receives the file's description; pPalette is not used.
//   Pool: a D3DPOOL_DEFAULT texture is filled through a system-memory copy.
// On failure *ppTexture is left as it was and nothing is created.
HRESULT WINAPI D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                   UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                                   D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                                   D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                                   PALETTEENTRY* pPalette, LPDIRECT3DTEXTURE8* ppTexture);

// The same with every choice at its default: full mip chain, managed pool.
HRESULT WINAPI D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                 LPDIRECT3DTEXTURE8* ppTexture);

// Reads the file and does D3DXCreateTextureFromFileInMemory. D3DERR_NOTFOUND when the
// file cannot be read.
HRESULT WINAPI D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, LPDIRECT3DTEXTURE8* ppTexture);

// An empty cube texture of Size x Size per face (0 or D3DX_DEFAULT: 256). MipLevels 0 or
// D3DX_DEFAULT give the full chain (8 levels for 128). D3DFMT_UNKNOWN picks A8R8G8B8 or
// the nearest format the device takes for cube maps. D3DERR_NOTAVAILABLE without cube
// map support.
HRESULT WINAPI D3DXCreateCubeTexture(LPDIRECT3DDEVICE8 pDevice, UINT Size, UINT MipLevels, DWORD Usage,
                                     D3DFORMAT Format, D3DPOOL Pool, LPDIRECT3DCUBETEXTURE8* ppCubeTexture);

// Copies a rectangle of one surface into a rectangle of another, scaled with `Filter`
// (D3DX_DEFAULT: TRIANGLE) and converted between the formats. Null rectangles mean the
// whole surface; palettes are not used. Both surfaces must be lockable.
HRESULT WINAPI D3DXLoadSurfaceFromSurface(LPDIRECT3DSURFACE8 pDestSurface, CONST PALETTEENTRY* pDestPalette,
                                          CONST RECT* pDestRect, LPDIRECT3DSURFACE8 pSrcSurface,
                                          CONST PALETTEENTRY* pSrcPalette, CONST RECT* pSrcRect, DWORD Filter,
                                          D3DCOLOR ColorKey);

// Fills the levels below `SrcLevel` (D3DX_DEFAULT: 0) of a texture or cube texture, each
// from the one above it with `MipFilter` (D3DX_DEFAULT: BOX).
HRESULT WINAPI D3DXFilterTexture(LPDIRECT3DBASETEXTURE8 pBaseTexture, CONST PALETTEENTRY* pPalette, UINT SrcLevel,
                                 DWORD MipFilter);

// ---------------------------------------------------------------------------------------
// Shaders

#define D3DXASM_DEBUG 1
#define D3DXASM_SKIPVALIDATION 2

// Assembles vs.1.1 text (graphics/vs11_assembler.h) into the token stream
// CreateVertexShader takes. ppConstants (may be null) receives the D3DVSD_CONST tokens
// of `def` lines, to go before the declaration's D3DVSD_END(), or null when there are
// none. On a syntax error returns D3DXERR_INVALIDDATA and, when asked, an error text
// naming the line ("line N: ...").
HRESULT WINAPI D3DXAssembleShader(LPCVOID pSrcData, UINT SrcDataLen, DWORD Flags, LPD3DXBUFFER* ppConstants,
                                  LPD3DXBUFFER* ppCompiledShader, LPD3DXBUFFER* ppCompilationErrors);
