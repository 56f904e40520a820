// Reader of DirectX .x files in all four encodings: text ("txt "), binary ("bin ") and
// their MSZIP-compressed forms ("tzip", "bzip"), with 32- or 64-bit floats. The lexers
// (xfile_text_lexer.cpp, xfile_binary_lexer.cpp), the inflater (xfile_mszip.cpp) and the
// parser (xfile_parser.cpp) share xfile_internal.h; the mesh builder is xfile_mesh.cpp.
//
// The reader is template-driven: the standard templates are known in advance, a file may
// add or redefine templates, and every data object is read member by member into a flat
// list of values in template order. A data object of a template nobody has defined (yet)
// is kept without values, its braces balanced, so that what follows it reads as usual.
// Platform-free; it works on a plain byte array and never reads past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/text_case.h"

namespace gfx {

struct XValue {
    enum Kind : uint8_t { kInteger, kFloat, kString };
    Kind kind;
    uint32_t integer;  // kInteger (signed members keep their two's complement bits)
    float real;        // kFloat
    uint32_t string;   // kString: index into XFile::strings
    uint32_t where;    // line (text) or byte offset (binary) of the value
};

struct XChild {
    size_t object;   // index into XFile::objects
    bool reference;  // written as { name } rather than in place
};

// A reference to an object the file does not hold (or not before the reference).
struct XUnresolved {
    std::string what;    // "reference to unknown object 'name'" or "... an unknown GUID"
    uint32_t where = 0;  // line or byte offset of the name or GUID referred to
};

struct XObject {
    std::string templateName;  // as written in the file
    std::string name;          // empty when the object is unnamed
    std::vector<XValue> values;
    std::vector<XChild> children;
    // References among the children that name no object read before them. The parser
    // keeps them rather than refusing the file: only a reader that uses this object can
    // tell whether it needs them.
    std::vector<XUnresolved> unresolved;
    bool known = true;   // false: no template of that name was defined; no values, no children
    uint32_t where = 0;  // line or byte offset of the template name
    bool hasGuid = false;
    uint8_t guid[16] = {};  // the GUID written after its '{', in memory layout
};

struct XFile {
    std::vector<XObject> objects;  // every object, nested ones included
    std::vector<size_t> topLevel;  // indices of the top-level objects, in file order
    std::vector<std::string> strings;
    bool binary = false;      // "bin " or "bzip"
    bool compressed = false;  // "tzip" or "bzip"
    bool doubles = false;     // "0064"
};

// Parses `size` bytes at `data`. On failure returns false and sets `error` to the first
// fault and where it is: "line N, at 'token', in Mesh \"box\": ..." for text,
// "offset N, in ...: ..." for binary (lines and offsets of the inflated data for
// compressed files).
bool ParseXFile(const void* data, size_t size, XFile* file, std::string* error);

// "line N" or "offset N" (with "of the inflated data" for compressed files), for the
// messages of readers of an XFile.
std::string XWhere(const XFile& file, uint32_t where);

// "Mesh \"hull\"", or the template name alone for an unnamed object; each part cut to
// 40 characters. How messages about the file name an object.
std::string XLabel(const std::string& templateName, const std::string& name);

// Case-insensitive template-name comparison, as the format wants.
inline bool XNameEquals(const std::string& a, const char* b) { return EqualsNoCase(a, b); }

// The largest inflated size a compressed file may declare.
constexpr uint32_t kXMaxInflatedBytes = 128u << 20;

}  // namespace gfx
