// Reader of DirectX .x files, text ("txt ") and binary ("bin ") encodings, 32- or 64-bit
// floats. Compressed encodings (tzip, bzip) are refused.
//
// The reader is template-driven: the standard templates are known in advance, a file may
// add or redefine templates, and every data object is read member by member into a flat
// list of values in template order. Data objects of templates nobody defined are skipped.
// Platform-free; it works on a plain byte array and never reads past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

struct XValue {
    enum Kind : uint8_t { kInteger, kFloat, kString };
    Kind kind;
    uint32_t integer;  // kInteger (signed members keep their two's complement bits)
    float real;        // kFloat
    uint32_t string;   // kString: index into XFile::strings
};

struct XChild {
    size_t object;   // index into XFile::objects
    bool reference;  // written as { name } rather than in place
};

struct XObject {
    std::string templateName;  // as written in the file
    std::string name;          // empty when the object is unnamed
    std::vector<XValue> values;
    std::vector<XChild> children;
};

struct XFile {
    std::vector<XObject> objects;  // every object, nested ones included
    std::vector<size_t> topLevel;  // indices of the top-level objects, in file order
    std::vector<std::string> strings;
};

// Parses `size` bytes at `data`. On failure returns false and sets `error` to a short
// reason ("line N: ..." for text files, "offset N: ..." for binary ones).
bool ParseXFile(const void* data, size_t size, XFile* file, std::string* error);

// Case-insensitive template-name comparison, as the format wants.
bool XNameEquals(const std::string& a, const char* b);

}  // namespace gfx
