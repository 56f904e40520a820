// Wine's own X-file reader (d3dxof.dll, the DirectX retained-mode file API) as an
// independent judge of the X fixtures: it must find the same top-level objects, by
// template and in the same order, as our reader does. Templates are registered from
// the standard set written out below, so both readers start from the same knowledge.
#include <windows.h>

#include <dxfile.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "graphics/xfile.h"

namespace {

// Reads each X fixture twice, through gfx::ParseXFile and through d3dxof.dll, and compares the two
// lists of top-level template names. Wine's side reports types as GUIDs, so AddTemplateNames
// builds a map from GUID to name, first from this text and then from the fixture's own
// declarations. The same text is registered with Wine when WineXFile is constructed, which has to
// succeed before TopLevel may be called. WineRefuses separates the fixtures that must match
// completely from those where Wine must fail after finding a matching beginning.
const char kTemplates[] =
    "xof 0303txt 0032\n"
    "template Header { <3D82AB43-62DA-11CF-AB39-0020AF71E433> WORD major; WORD minor; DWORD flags; }\n"
    "template Vector { <3D82AB5E-62DA-11CF-AB39-0020AF71E433> FLOAT x; FLOAT y; FLOAT z; }\n"
    "template Coords2d { <F6F23F44-7686-11CF-8F52-0040333594A3> FLOAT u; FLOAT v; }\n"
    "template Matrix4x4 { <F6F23F45-7686-11CF-8F52-0040333594A3> array FLOAT matrix[16]; }\n"
    "template ColorRGBA { <35FF44E0-6C7C-11CF-8F52-0040333594A3> FLOAT red; FLOAT green; FLOAT blue; FLOAT alpha; }\n"
    "template ColorRGB { <D3E16E81-7835-11CF-8F52-0040333594A3> FLOAT red; FLOAT green; FLOAT blue; }\n"
    "template IndexedColor { <1630B820-7842-11CF-8F52-0040333594A3> DWORD index; ColorRGBA indexColor; }\n"
    "template Boolean { <4885AE61-78E8-11CF-8F52-0040333594A3> WORD truefalse; }\n"
    "template Boolean2d { <4885AE63-78E8-11CF-8F52-0040333594A3> Boolean u; Boolean v; }\n"
    "template MaterialWrap { <4885AE60-78E8-11CF-8F52-0040333594A3> Boolean u; Boolean v; }\n"
    "template TextureFilename { <A42790E1-7810-11CF-8F52-0040333594A3> STRING filename; }\n"
    "template Material { <3D82AB4D-62DA-11CF-AB39-0020AF71E433> ColorRGBA faceColor; FLOAT power;"
    " ColorRGB specularColor; ColorRGB emissiveColor; [...] }\n"
    "template MeshFace { <3D82AB5F-62DA-11CF-AB39-0020AF71E433> DWORD nFaceVertexIndices;"
    " array DWORD faceVertexIndices[nFaceVertexIndices]; }\n"
    "template MeshFaceWraps { <4885AE62-78E8-11CF-8F52-0040333594A3> DWORD nFaceWrapValues;"
    " array Boolean2d faceWrapValues[nFaceWrapValues]; }\n"
    "template MeshTextureCoords { <F6F23F40-7686-11CF-8F52-0040333594A3> DWORD nTextureCoords;"
    " array Coords2d textureCoords[nTextureCoords]; }\n"
    "template MeshMaterialList { <F6F23F42-7686-11CF-8F52-0040333594A3> DWORD nMaterials; DWORD nFaceIndexes;"
    " array DWORD faceIndexes[nFaceIndexes]; [Material <3D82AB4D-62DA-11CF-AB39-0020AF71E433>] }\n"
    "template MeshNormals { <F6F23F43-7686-11CF-8F52-0040333594A3> DWORD nNormals; array Vector normals[nNormals];"
    " DWORD nFaceNormals; array MeshFace faceNormals[nFaceNormals]; }\n"
    "template MeshVertexColors { <1630B821-7842-11CF-8F52-0040333594A3> DWORD nVertexColors;"
    " array IndexedColor vertexColors[nVertexColors]; }\n"
    "template Mesh { <3D82AB44-62DA-11CF-AB39-0020AF71E433> DWORD nVertices; array Vector vertices[nVertices];"
    " DWORD nFaces; array MeshFace faces[nFaces]; [...] }\n"
    "template FrameTransformMatrix { <F6F23F41-7686-11CF-8F52-0040333594A3> Matrix4x4 frameMatrix; }\n"
    "template Frame { <3D82AB46-62DA-11CF-AB39-0020AF71E433> [...] }\n"
    "template FloatKeys { <10DD46A9-775B-11CF-8F52-0040333594A3> DWORD nValues; array FLOAT values[nValues]; }\n"
    "template TimedFloatKeys { <F406B180-7B3B-11CF-8F52-0040333594A3> DWORD time; FloatKeys tfkeys; }\n"
    "template AnimationKey { <10DD46A8-775B-11CF-8F52-0040333594A3> DWORD keyType; DWORD nKeys;"
    " array TimedFloatKeys keys[nKeys]; }\n"
    "template AnimationOptions { <E2BF56C0-840F-11CF-8F52-0040333594A3> DWORD openclosed; DWORD positionquality; }\n"
    "template Animation { <3D82AB4F-62DA-11CF-AB39-0020AF71E433> [...] }\n"
    "template AnimationSet { <3D82AB50-62DA-11CF-AB39-0020AF71E433> [Animation <3D82AB4F-62DA-11CF-AB39-0020AF71E433>] }\n"
    "template AnimTicksPerSecond { <9E415A43-7BA6-4A73-8743-B73D47E88476> DWORD AnimTicksPerSecond; }\n"
    "template XSkinMeshHeader { <3CF169CE-FF7C-44AB-93C0-F78F62D172E2> WORD nMaxSkinWeightsPerVertex;"
    " WORD nMaxSkinWeightsPerFace; WORD nBones; }\n"
    "template VertexDuplicationIndices { <B8D65549-D7C9-4995-89CF-53A9A8B031E3> DWORD nIndices;"
    " DWORD nOriginalVertices; array DWORD indices[nIndices]; }\n"
    "template SkinWeights { <6F0D123B-BAD2-4167-A0D0-80224F25FABB> STRING transformNodeName; DWORD nWeights;"
    " array DWORD vertexIndices[nWeights]; array FLOAT weights[nWeights]; Matrix4x4 matrixOffset; }\n"
    "template FVFData { <B6E70A0E-8EF9-4E83-94AD-ECC8B0C04897> DWORD dwFVF; DWORD nDWords; array DWORD data[nDWords]; }\n"
    "template VertexElement { <F752461C-1E23-48F6-B9F8-8350850F336F> DWORD Type; DWORD Method; DWORD Usage;"
    " DWORD UsageIndex; }\n"
    "template DeclData { <BF22E553-292C-4781-9FEA-62BD554BDD93> DWORD nElements;"
    " array VertexElement Elements[nElements]; DWORD nDWords; array DWORD data[nDWords]; }\n"
    "template EffectParamFloats { <3014B9A0-62F5-478C-9B86-E4AC9F4E418B> STRING ParamName; DWORD nFloats;"
    " array FLOAT Floats[nFloats]; }\n"
    "template EffectParamString { <1DBC4C88-94C1-46EE-9076-2C28818C9481> STRING ParamName; STRING Value; }\n"
    "template EffectParamDWord { <E13963BC-AE51-4C5D-B00F-CFA3A9D97CE5> STRING ParamName; DWORD Value; }\n"
    "template EffectInstance { <E331F7E4-0559-4CC2-8E99-1CEC1657928F> STRING EffectFilename; [...] }\n"
    "template KeyValuePair { <7F0F21E1-BFE1-4D1A-A08D-18EC8BA9D8D3> STRING key; STRING value; }\n"
    "template ObjectMatrixComment { <95A48E28-7EF4-4419-A16A-BA9DBDF0D2BC> Matrix4x4 objectMatrix; }\n";

// The cast to unsigned char matters because std::tolower is undefined for negative values, which a
// plain char can hold. Both lists pass their names through here, so a difference in case alone is
// no mismatch.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Binary mode keeps Windows from translating line ends, which would corrupt the binary and
// compressed fixtures. A file that cannot be opened records a failure and yields an empty string;
// the test itself carries on.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(VELMARIS_TEST_DATA) + "/x/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes the GUID as it stands between the angle brackets of a template declaration, in upper
// case, so the result can be looked up directly in the map from AddTemplateNames. The text is 36
// characters plus the terminator, which fits the 40-byte buffer.
std::string GuidKey(const GUID& g) {
    char b[40];
    std::snprintf(b, sizeof b, "%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", static_cast<unsigned long>(g.Data1),
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                  g.Data4[6], g.Data4[7]);
    return b;
}

// "template Name { <GUID>": the template names by GUID, from a text with templates.
void AddTemplateNames(const std::string& text, std::map<std::string, std::string>* names) {
    size_t at = 0;
    while ((at = text.find("template ", at)) != std::string::npos) {
        // Steps over the nine characters of "template " to the start of the name. This also moves
        // the search forward, so the loop ends.
        at += 9;
        size_t end = text.find_first_of(" \t\r\n{", at);
        size_t open = text.find('<', end);
        // A declaration cut off before its name ends or before a GUID opens stops the scan; the
        // entries found so far are kept.
        if (end == std::string::npos || open == std::string::npos) break;
        // A GUID in this form is 36 characters long: 32 hex digits and 4 hyphens. "template Vector
        // { <3D82AB5E-62DA-11CF-AB39-0020AF71E433>" thus gives that GUID as the key and "vector"
        // as the name.
        std::string guid = text.substr(open + 1, 36);
        // Upper case matches what GuidKey prints, so a fixture may write its GUIDs in either case.
        for (char& c : guid) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        (*names)[guid] = Lower(text.substr(at, end - at));
    }
}

// Owns the loaded library and the file object made from it. The constructor cannot return an
// error, so it stops at the first step that fails and leaves file_ null; Ready reports this and
// must be checked before TopLevel, which uses file_ without a test of its own.
class WineXFile {
public:
    WineXFile() {
        char dir[MAX_PATH];
        UINT n = GetSystemDirectoryA(dir, MAX_PATH);
        // GetSystemDirectoryA returns 0 on failure and the size it needs when the buffer is too
        // small, so either result means dir holds no usable path.
        if (n == 0 || n >= MAX_PATH) return;
        // The full path picks the system's copy of the library whatever the DLL search order would
        // find first.
        module_ = LoadLibraryA((std::string(dir) + "\\d3dxof.dll").c_str());
        if (module_ == nullptr) return;
        using Create = HRESULT(WINAPI*)(LPDIRECTXFILE*);
        // The entry point is looked up at run time, so a missing library or function shows up as
        // Ready returning false and not as a program that fails to start.
        auto create = reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(module_, "DirectXFileCreate")));
        if (create == nullptr || FAILED(create(&file_))) return;
        // The length leaves out the string's terminating zero, which is not part of the template
        // text. If registration fails the object is dropped, so Ready implies that the templates
        // are known.
        if (FAILED(file_->RegisterTemplates(const_cast<char*>(kTemplates), sizeof kTemplates - 1))) {
            file_->Release();
            file_ = nullptr;
        }
    }
    ~WineXFile() {
        // The object's code lives in the library, so it must be released before the library is
        // unloaded.
        if (file_ != nullptr) file_->Release();
        if (module_ != nullptr) FreeLibrary(module_);
    }
    bool Ready() const { return file_ != nullptr; }

    // The top-level objects' template names, lower case; the failing call's result
    // otherwise.
    HRESULT TopLevel(const std::string& bytes, const std::map<std::string, std::string>& names,
                     std::vector<std::string>* out) {
        // The structure points into the caller's bytes without copying them. The string outlives
        // the enumerator, which is released before this method returns.
        DXFILELOADMEMORY memory;
        memory.lpMemory = const_cast<char*>(bytes.data());
        memory.dSize = static_cast<DWORD>(bytes.size());
        LPDIRECTXFILEENUMOBJECT objects = nullptr;
        HRESULT hr = file_->CreateEnumObject(&memory, DXFILELOAD_FROMMEMORY, &objects);
        if (FAILED(hr)) return hr;
        for (;;) {
            LPDIRECTXFILEDATA data = nullptr;
            hr = objects->GetNextDataObject(&data);
            // Running out of objects is the normal end, yet it arrives as a failure code. It is
            // turned into S_OK before the general check below, so a failing result always means
            // that reading stopped early.
            if (hr == DXFILEERR_NOMOREOBJECTS) {
                hr = S_OK;
                break;
            }
            // Names already added stay in out, and the test relies on that to compare what was
            // found before the failure.
            if (FAILED(hr)) break;
            const GUID* type = nullptr;
            hr = data->GetType(&type);
            if (SUCCEEDED(hr)) {
                auto it = names.find(GuidKey(*type));
                // A type missing from the map is recorded as its GUID in braces. The list keeps
                // its length and order, and a mismatch shows which GUID was not known.
                out->push_back(it == names.end() ? "{" + GuidKey(*type) + "}" : it->second);
            }
            // The type is looked up before this release because the pointer came from the data
            // object. Releasing before the failure check frees the object on both paths.
            data->Release();
            if (FAILED(hr)) break;
        }
        // Reached both at the normal end and after an error, so the enumerator is always given
        // back.
        objects->Release();
        return hr;
    }

private:
    HMODULE module_ = nullptr;
    LPDIRECTXFILE file_ = nullptr;
};

std::vector<std::string> OurTopLevel(const std::string& bytes, std::string* error) {
    gfx::XFile file;
    std::vector<std::string> out;
    if (!gfx::ParseXFile(bytes.data(), bytes.size(), &file, error)) return out;
    // topLevel holds indexes into objects, and walking it in order keeps the sequence that is
    // compared with Wine's. A failed parse returns an empty list and leaves the reason to error.
    for (size_t i : file.topLevel) out.push_back(Lower(file.objects[i].templateName));
    return out;
}

// Why Wine's reader cannot take a fixture, or null when it can. Where it cannot, what it
// found before it stopped must still agree with us.
const char* WineRefuses(const std::string& feature, const std::string& variant) {
    // The variant is tested first, so every _bin64 file gets this reason, even for a feature that
    // would be refused anyway. The string doubles as the message when a refusal no longer holds.
    if (variant == "_bin64") return "it reads 4 bytes per binary float whatever the header says";
    if (feature == "references") return "it takes { name } references only, not { name <GUID> } or { <GUID> }";
    if (feature == "later_template") return "it knows no template before its declaration";
    return nullptr;
}

// Seven features in six encodings make 42 fixtures: 25 must agree in full and the other 17 must be
// refused by Wine.
TEST(XFileOracle, WineFindsTheTopLevelObjectsWeFind) {
    WineXFile wine;
    ASSERT_TRUE(wine.Ready()) << "d3dxof.dll with DirectXFileCreate and the standard templates";
    const char* kFeatures[] = {"skinned", "references", "frames", "extras", "own_templates", "later_template", "grid"};
    // Text and binary, 64-bit floats, and compressed by our own writer (make_fixtures.py).
    const char* kVariants[] = {"", "_bin", "_txt64", "_tzip", "_bzip", "_bin64"};
    int agreed = 0;
    for (const char* feature : kFeatures) {
        // The map is built from the plain text fixture and reused for all its encodings, since
        // searching for "template " only works on readable text.
        const std::string text = ReadFixture(std::string(feature) + ".x");
        std::map<std::string, std::string> names;
        AddTemplateNames(kTemplates, &names);
        AddTemplateNames(text, &names);
        for (const char* variant : kVariants) {
            const std::string name = std::string(feature) + variant + ".x";
            const std::string bytes = ReadFixture(name);
            std::string error;
            const std::vector<std::string> ours = OurTopLevel(bytes, &error);
            // Two empty lists would compare equal and prove nothing, so our reader has to find at
            // least one object in every fixture, including those Wine refuses.
            ASSERT_FALSE(ours.empty()) << name << ": " << error;
            std::vector<std::string> theirs;
            const HRESULT hr = wine.TopLevel(bytes, names, &theirs);
            const char* refuses = WineRefuses(feature, variant);
            if (refuses == nullptr) {
                EXPECT_EQ(hr, S_OK) << name;
                EXPECT_EQ(theirs, ours) << name;
                ++agreed;
            } else {
                // Fails when Wine starts to accept such a fixture, which is the sign to remove its
                // case from WineRefuses and raise the count at the end.
                EXPECT_TRUE(FAILED(hr)) << name << " opens in Wine after all; it was refused because " << refuses;
                // Must be fatal: std::equal below reads as many items from ours as theirs holds,
                // so a longer list from Wine would run past the end.
                ASSERT_LE(theirs.size(), ours.size()) << name;
                EXPECT_TRUE(std::equal(theirs.begin(), theirs.end(), ours.begin())) << name;
            }
        }
    }
    // Guards against WineRefuses growing until little is compared. It must be updated together
    // with the feature and variant lists.
    EXPECT_EQ(agreed, 5 * 5);  // five fixtures Wine can read, in five encodings each
}

}  // namespace
