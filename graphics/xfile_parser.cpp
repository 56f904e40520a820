// The X parser: template definitions, data objects read member by member in template
// order, references, and the standard templates every file starts from.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "graphics/text_case.h"
#include "graphics/xfile_internal.h"

namespace gfx {
namespace {

using xfile_detail::Tok;
using xfile_detail::Token;

// Templates: members in order, each a primitive or another template, scalar or array.
enum class Prim : uint8_t { kNone, kWord, kDword, kFloat, kDouble, kChar, kUchar, kSword, kSdword, kString };

// One field decides: a member index of 0 or more is used, otherwise the constant. In the standard
// templates, matrix[16] becomes {16, -1}, and faceVertexIndices[nFaceVertexIndices] becomes {0,
// 0}, the size being member 0 of MeshFace.
struct Dim {
    uint32_t constant;
    int member;  // index of an earlier member holding the size, or -1
};

// A nested template is held as an index into the template vector, not a pointer, so it survives
// both growth and copying of that vector. Several dims multiply into one element count.
struct Member {
    Prim prim = Prim::kNone;
    int templ = -1;  // when prim == kNone
    std::string name;
    std::vector<Dim> dims;  // empty for a scalar
};

// Entries are appended and not removed or changed afterwards, because members of other templates
// refer to them by position.
struct Template {
    std::string name;
    std::vector<Member> members;
};

// kNone doubles as the answer for a token that is no primitive type, on which MemberType goes on
// to try it as a template name.
Prim PrimFor(Tok t) {
    switch (t) {
        case Tok::kWord: return Prim::kWord;
        case Tok::kDword: return Prim::kDword;
        case Tok::kFloatType: return Prim::kFloat;
        case Tok::kDouble: return Prim::kDouble;
        case Tok::kChar: return Prim::kChar;
        case Tok::kUchar: return Prim::kUchar;
        case Tok::kSword: return Prim::kSword;
        case Tok::kSdword: return Prim::kSdword;
        case Tok::kLpstr:
        case Tok::kCstring:
        case Tok::kUnicode: return Prim::kString;
        default: return Prim::kNone;
    }
}

// The standard templates, so that files without template blocks load (GUIDs are not
// needed to read data and are left out).
const char kStandardTemplates[] =
    "xof 0303txt 0032\n"
    "template Header { WORD major; WORD minor; DWORD flags; }\n"
    "template Vector { FLOAT x; FLOAT y; FLOAT z; }\n"
    "template Coords2d { FLOAT u; FLOAT v; }\n"
    "template Matrix4x4 { array FLOAT matrix[16]; }\n"
    "template ColorRGBA { FLOAT red; FLOAT green; FLOAT blue; FLOAT alpha; }\n"
    "template ColorRGB { FLOAT red; FLOAT green; FLOAT blue; }\n"
    "template IndexedColor { DWORD index; ColorRGBA indexColor; }\n"
    "template Boolean { WORD truefalse; }\n"
    "template Boolean2d { Boolean u; Boolean v; }\n"
    "template MaterialWrap { Boolean u; Boolean v; }\n"
    "template TextureFilename { STRING filename; }\n"
    "template Material { ColorRGBA faceColor; FLOAT power; ColorRGB specularColor;"
    " ColorRGB emissiveColor; [...] }\n"
    "template MeshFace { DWORD nFaceVertexIndices; array DWORD faceVertexIndices[nFaceVertexIndices]; }\n"
    "template MeshFaceWraps { DWORD nFaceWrapValues; array Boolean2d faceWrapValues[nFaceWrapValues]; }\n"
    "template MeshTextureCoords { DWORD nTextureCoords; array Coords2d textureCoords[nTextureCoords]; }\n"
    "template MeshMaterialList { DWORD nMaterials; DWORD nFaceIndexes;"
    " array DWORD faceIndexes[nFaceIndexes]; [Material] }\n"
    "template MeshNormals { DWORD nNormals; array Vector normals[nNormals]; DWORD nFaceNormals;"
    " array MeshFace faceNormals[nFaceNormals]; }\n"
    "template MeshVertexColors { DWORD nVertexColors; array IndexedColor vertexColors[nVertexColors]; }\n"
    "template Mesh { DWORD nVertices; array Vector vertices[nVertices]; DWORD nFaces;"
    " array MeshFace faces[nFaces]; [...] }\n"
    "template FrameTransformMatrix { Matrix4x4 frameMatrix; }\n"
    "template Frame { [...] }\n"
    "template FloatKeys { DWORD nValues; array FLOAT values[nValues]; }\n"
    "template TimedFloatKeys { DWORD time; FloatKeys tfkeys; }\n"
    "template AnimationKey { DWORD keyType; DWORD nKeys; array TimedFloatKeys keys[nKeys]; }\n"
    "template AnimationOptions { DWORD openclosed; DWORD positionquality; }\n"
    "template Animation { [...] }\n"
    "template AnimationSet { [Animation] }\n"
    "template AnimTicksPerSecond { DWORD AnimTicksPerSecond; }\n"
    "template XSkinMeshHeader { WORD nMaxSkinWeightsPerVertex; WORD nMaxSkinWeightsPerFace; WORD nBones; }\n"
    "template VertexDuplicationIndices { DWORD nIndices; DWORD nOriginalVertices;"
    " array DWORD indices[nIndices]; }\n"
    "template SkinWeights { STRING transformNodeName; DWORD nWeights; array DWORD vertexIndices[nWeights];"
    " array FLOAT weights[nWeights]; Matrix4x4 matrixOffset; }\n"
    "template FVFData { DWORD dwFVF; DWORD nDWords; array DWORD data[nDWords]; }\n"
    "template VertexElement { DWORD Type; DWORD Method; DWORD Usage; DWORD UsageIndex; }\n"
    "template DeclData { DWORD nElements; array VertexElement Elements[nElements]; DWORD nDWords;"
    " array DWORD data[nDWords]; }\n"
    "template EffectFloats { DWORD nFloats; array FLOAT Floats[nFloats]; }\n"
    "template EffectString { STRING Value; }\n"
    "template EffectDWord { DWORD Value; }\n"
    "template EffectParamFloats { STRING ParamName; DWORD nFloats; array FLOAT Floats[nFloats]; }\n"
    "template EffectParamString { STRING ParamName; STRING Value; }\n"
    "template EffectParamDWord { STRING ParamName; DWORD Value; }\n"
    "template EffectInstance { STRING EffectFilename; [...] }\n"
    "template KeyValuePair { STRING key; STRING value; }\n"
    "template ObjectMatrixComment { Matrix4x4 objectMatrix; }\n"
    "template RightHanded { DWORD bRightHanded; }\n"
    "template StringProperty { STRING key; STRING value; }\n"
    "template PropertyBag { [StringProperty] }\n"
    "template ExternalVisual { STRING filename; [...] }\n"
    "template Guid { DWORD data1; WORD data2; WORD data3; array UCHAR data4[8]; }\n";

// Bounds the recursion of Object, and with it the stack. Top-level objects have depth 0, so depth
// 64 is still accepted and 65 fails.
constexpr int kMaxObjectDepth = 64;
// Bounds the recursion of Members separately, since templates nested in templates add stack frames
// without opening a data object.
constexpr int kMaxStructDepth = 32;

// Recursive descent over a token list, for a single run. Templates go into the caller's vector and
// map, objects and strings into the caller's XFile; those and the error string are borrowed and
// must outlive the parser. Each method starts at pos_ and leaves it just past what it read. False
// means the error is already set, so callers simply pass it up.
class Parser {
public:
    Parser(std::vector<Template>* templates, std::unordered_map<std::string, int>* byName,
           XFile* file, std::string* error)
        : templates_(templates), byName_(byName), file_(file), error_(error) {}

    bool Run(std::vector<Token>&& tokens) {
        tokens_ = std::move(tokens);
        pos_ = 0;
        // Every member and array element costs one step; the budget keeps hostile
        // templates (arrays of empty structs and the like) from looping.
        steps_ = 16 * static_cast<uint64_t>(tokens_.size()) + 4096;
        // A template has effect only for what follows it, because definitions and objects are
        // handled in one pass in file order.
        while (Peek().type != Tok::kEnd) {
            const Token& t = Peek();
            if (t.type == Tok::kTemplate) {
                if (!TemplateDefinition()) return false;
            } else if (t.type == Tok::kName) {
                size_t index = 0;
                // Object appends nested objects to the file's list as well, so the index is
                // recorded here to tell the outermost ones from their children.
                if (!Object(0, &index)) return false;
                file_->topLevel.push_back(index);
            } else if (t.type == Tok::kSemicolon || t.type == Tok::kComma) {
                ++pos_;
            } else {
                return Fail(t, "expected a template or a data object");
            }
        }
        return true;
    }

private:
    // Past the last token this yields a constant end token, so callers need no bounds check of
    // their own. References returned stay valid while pos_ moves, since tokens_ is not changed
    // during a run.
    const Token& Peek() const {
        static const Token kEndToken{Tok::kEnd, 0, 0, 0.0, std::string(), {}};
        return pos_ < tokens_.size() ? tokens_[pos_] : kEndToken;
    }

    // "line 7, at '1.5', in Frame \"Root\" > Mesh: expected an integer".
    bool Fail(const Token& at, const std::string& message) {
        // The first message wins, as it is the one closest to the cause. Failing methods leave
        // their entries on context_, so it still shows the full path to the trouble here.
        if (error_->empty()) {
            // The end token made by Peek has position 0, which would mislead, so the place of the
            // last real token is given instead.
            uint32_t where = at.type == Tok::kEnd && !tokens_.empty() ? tokens_.back().where : at.where;
            std::string e = XWhere(*file_, where) + ", at " + Describe(at);
            if (!context_.empty()) {
                e += ", in ";
                for (size_t i = 0; i < context_.size(); ++i) {
                    if (i > 0) e += " > ";
                    e += context_[i];
                }
            }
            *error_ = e + ": " + message;
        }
        return false;
    }

    static std::string Describe(const Token& t) {
        static const struct {
            Tok tok;
            const char* text;
        } kFixed[] = {
            {Tok::kLBrace, "'{'"},    {Tok::kRBrace, "'}'"},     {Tok::kLParen, "'('"},    {Tok::kRParen, "')'"},
            {Tok::kLBracket, "'['"},  {Tok::kRBracket, "']'"},   {Tok::kLAngle, "'<'"},    {Tok::kRAngle, "'>'"},
            {Tok::kDot, "'.'"},       {Tok::kComma, "','"},      {Tok::kSemicolon, "';'"}, {Tok::kEllipsis, "'...'"},
            {Tok::kGuid, "a GUID"},   {Tok::kTemplate, "'template'"}, {Tok::kArray, "'array'"},
            {Tok::kEnd, "the end of the file"},
        };
        switch (t.type) {
            case Tok::kName: return "name '" + t.text.substr(0, 40) + "'";
            case Tok::kString: return "string \"" + t.text.substr(0, 40) + "\"";
            case Tok::kInteger:
                // The token's own text is preferred, as it shows the number the way the file
                // spells it; without text the value is formatted.
                return "integer " + (t.text.empty() ? std::to_string(t.integer) : t.text);
            case Tok::kFloat: {
                if (!t.text.empty()) return "number " + t.text;
                char b[32];
                std::snprintf(b, sizeof b, "%g", t.real);
                return std::string("number ") + b;
            }
            default: break;
        }
        for (const auto& f : kFixed) {
            if (f.tok == t.type) return f.text;
        }
        return "a type keyword";
    }

    // Consumes the token only on a match. On a mismatch pos_ stays put, so the message describes
    // the offending token.
    bool Expect(Tok type, const char* what) {
        if (Peek().type != type) return Fail(Peek(), std::string("expected ") + what);
        ++pos_;
        return true;
    }

    // A run of separators, of any length and mix, counts as one or none. Thus "1;2;;,3" reads as
    // three values, and the punctuation is not checked against the template's structure.
    void SkipSeparators() {
        while (Peek().type == Tok::kSemicolon || Peek().type == Tok::kComma) ++pos_;
    }

    // Charged by Members before each element. A file of 100 tokens starts with 16 * 100 + 4096 =
    // 5696 steps, which also covers elements that consume no token.
    bool Step() {
        if (steps_ == 0) return Fail(Peek(), "data nests too deeply or repeats too often");
        --steps_;
        return true;
    }

    // The name is registered only after the closing brace. A member type must therefore be defined
    // earlier, and a template cannot contain itself, which would make Members recurse without end;
    // using its own name finds an older definition or fails.
    bool TemplateDefinition() {
        ++pos_;  // template
        if (Peek().type != Tok::kName) return Fail(Peek(), "expected a template name");
        Template t;
        t.name = Peek().text;
        context_.push_back("template " + t.name.substr(0, 40));
        ++pos_;
        if (!Expect(Tok::kLBrace, "'{' after the template name")) return false;
        // The GUID is optional and is dropped, because templates are looked up by name alone.
        if (Peek().type == Tok::kGuid) ++pos_;
        for (;;) {
            const Token& tok = Peek();
            if (tok.type == Tok::kRBrace) {
                ++pos_;
                break;
            }
            if (tok.type == Tok::kLBracket) {
                if (!Restriction()) return false;
                continue;
            }
            Member m;
            bool isArray = false;
            if (tok.type == Tok::kArray) {
                isArray = true;
                ++pos_;
            }
            if (!MemberType(&m)) return false;
            // A scalar may go without a name, in which case no later array can use it as its size.
            // An array must have one.
            if (Peek().type == Tok::kName) {
                m.name = Peek().text;
                ++pos_;
            } else if (isArray) {
                return Fail(Peek(), "expected the array's name");
            }
            if (isArray) {
                if (Peek().type != Tok::kLBracket) return Fail(Peek(), "expected '[' after the array name");
                // Further brackets add dimensions: "[4][3]" gives two dims and, in Members, 12
                // elements.
                while (Peek().type == Tok::kLBracket) {
                    ++pos_;
                    Dim d{0, -1};
                    if (Peek().type == Tok::kInteger) {
                        d.constant = Peek().integer;
                    } else if (Peek().type == Tok::kName) {
                        // The search runs to the end without stopping, so among earlier members of
                        // the same name the last one counts.
                        for (size_t k = 0; k < t.members.size(); ++k) {
                            const Member& earlier = t.members[k];
                            // Only scalar integers qualify, because Members keeps just those
                            // values for later sizes. Accepting a float here would leave the size
                            // at 0 when data is read.
                            if (earlier.dims.empty() && earlier.prim != Prim::kNone &&
                                earlier.prim != Prim::kString && earlier.prim != Prim::kFloat &&
                                earlier.prim != Prim::kDouble &&
                                EqualsNoCase(earlier.name, Peek().text)) {
                                d.member = static_cast<int>(k);
                            }
                        }
                        if (d.member < 0) return Fail(Peek(), "array size names no earlier integer member");
                    } else {
                        return Fail(Peek(), "expected an array size");
                    }
                    ++pos_;
                    if (!Expect(Tok::kRBracket, "']'")) return false;
                    m.dims.push_back(d);
                }
            }
            if (!Expect(Tok::kSemicolon, "';' after a template member")) return false;
            t.members.push_back(std::move(m));
        }
        context_.pop_back();
        // Lower case makes template names case-insensitive, matching the lookups in MemberType and
        // Object. The key is taken before the move below, after which t.name can no longer be
        // relied on.
        std::string key = ToLowerAscii(t.name);
        // Redefining a name appends a new entry and points the map at it. The old entry stays, so
        // templates that already used it keep the layout they were defined with.
        templates_->push_back(std::move(t));
        (*byName_)[key] = static_cast<int>(templates_->size() - 1);
        return true;
    }

    // A template name is resolved to its index at once, so a later redefinition of that name does
    // not alter this member.
    bool MemberType(Member* m) {
        const Token& tok = Peek();
        Prim p = PrimFor(tok.type);
        if (p != Prim::kNone) {
            m->prim = p;
            ++pos_;
            return true;
        }
        if (tok.type == Tok::kName) {
            auto it = byName_->find(ToLowerAscii(tok.text));
            if (it == byName_->end()) return Fail(tok, "member of unknown template '" + tok.text + "'");
            m->templ = it->second;
            ++pos_;
            return true;
        }
        return Fail(tok, "expected a member type");
    }

    // [ ... ] or [ Name <guid>, Name ]: which children are allowed. Children are accepted
    // whatever it says, so only its syntax is checked.
    bool Restriction() {
        ++pos_;
        // The end token matches none of the accepted types, so an unclosed bracket ends in the
        // failure below instead of looping.
        for (;;) {
            Tok t = Peek().type;
            if (t == Tok::kRBracket) {
                ++pos_;
                return true;
            }
            if (t == Tok::kEllipsis || t == Tok::kDot || t == Tok::kName || t == Tok::kGuid ||
                t == Tok::kComma) {
                ++pos_;
                continue;
            }
            return Fail(Peek(), "bad template restriction");
        }
    }

    // Steps over a data object of a template nobody defined: its braces must balance.
    bool SkipObject() {
        // Counts the braces still open: "{ 1; { a } }" goes 1, 2, 1, 0 and stops just past the
        // last one. Running out of tokens first is the failure at the end.
        int depth = 0;
        if (Peek().type == Tok::kName) ++pos_;  // the object's own name
        if (Peek().type != Tok::kLBrace) return Fail(Peek(), "expected '{' to open a data object");
        while (Peek().type != Tok::kEnd) {
            Tok t = Peek().type;
            ++pos_;
            if (t == Tok::kLBrace) {
                ++depth;
            } else if (t == Tok::kRBrace) {
                if (--depth == 0) return true;
                if (depth < 0) break;
            }
        }
        return Fail(Peek(), "unbalanced braces");
    }

    // Reads the object's head, then its member values in template order, then its children up to
    // the closing brace. The object is stored last, so nested objects get lower indices than their
    // parent, and a reference from inside an object to one that encloses it finds nothing under
    // that entry yet.
    bool Object(int depth, size_t* index) {
        if (depth > kMaxObjectDepth) return Fail(Peek(), "objects nest too deeply");
        const Token& head = Peek();
        XObject obj;
        obj.templateName = head.text;
        obj.where = head.where;
        auto it = byName_->find(ToLowerAscii(obj.templateName));
        ++pos_;
        // The name is looked at but not consumed yet, because SkipObject expects to step over it
        // itself.
        const bool named = Peek().type == Tok::kName;
        if (named) obj.name = Peek().text;
        if (it == byName_->end()) {
            // Unknown here (perhaps declared further on): kept by name, never read.
            obj.known = false;
            context_.push_back(XLabel(obj.templateName, obj.name) + " (unknown template)");
            if (!SkipObject()) return false;
            context_.pop_back();
            return Store(std::move(obj), index);
        }
        if (named) ++pos_;
        context_.push_back(XLabel(obj.templateName, obj.name));
        if (!Expect(Tok::kLBrace, "'{' to open a data object")) return false;
        // A GUID directly after the brace identifies this object and is what "{ <GUID> }"
        // references are matched against.
        if (Peek().type == Tok::kGuid) {
            obj.hasGuid = true;
            std::memcpy(obj.guid, Peek().guid, 16);
            ++pos_;
        }
        if (!Members(it->second, &obj.values, 0)) return false;
        // Members has consumed exactly the values the template calls for. What is left must be
        // children, so a surplus number ends in the failure below.
        for (;;) {
            SkipSeparators();
            const Token& t = Peek();
            if (t.type == Tok::kRBrace) {
                ++pos_;
                break;
            }
            if (t.type == Tok::kLBrace) {
                size_t target = 0;
                XUnresolved missing;
                if (!Reference(&target, &missing)) return false;
                // Reference fills in a text only when the lookup fails, so an empty one means
                // target is valid. A failed lookup is recorded on the object and parsing goes on.
                if (missing.what.empty()) {
                    // True marks a child reached by reference, which is also stored elsewhere in
                    // the list; an object written in place gets false below.
                    obj.children.push_back(XChild{target, true});
                } else {
                    obj.unresolved.push_back(std::move(missing));
                }
            } else if (t.type == Tok::kName) {
                size_t child = 0;
                if (!Object(depth + 1, &child)) return false;
                obj.children.push_back(XChild{child, false});
            } else {
                return Fail(t, "expected a child object, a reference or '}'");
            }
        }
        // Removed only on success. On the failing returns above the entry has to stay for the
        // message.
        context_.pop_back();
        return Store(std::move(obj), index);
    }

    bool Store(XObject&& obj, size_t* index) {
        file_->objects.push_back(std::move(obj));
        *index = file_->objects.size() - 1;
        const XObject& o = file_->objects.back();
        // A later object of the same name takes over, so a reference means the latest one
        // completed before it. Names are matched with their case here, unlike template names.
        if (!o.name.empty()) names_[o.name] = *index;
        // The 16 raw bytes serve as the key. The explicit length matters because a GUID may
        // contain zero bytes.
        if (o.hasGuid) guids_[std::string(reinterpret_cast<const char*>(o.guid), 16)] = *index;
        return true;
    }

    // Reads "{ name }", "{ <GUID> }" or "{ name <GUID> }". An object of that name or GUID
    // not read so far leaves `target` alone and fills `missing` instead: whether that
    // matters is for the reader of the object holding the reference to say.
    bool Reference(size_t* target, XUnresolved* missing) {
        ++pos_;  // {
        std::string name;
        bool haveName = false;
        if (Peek().type == Tok::kName) {
            name = Peek().text;
            haveName = true;
            ++pos_;
        }
        bool haveGuid = false;
        std::string guid;
        if (Peek().type == Tok::kGuid) {
            haveGuid = true;
            guid.assign(reinterpret_cast<const char*>(Peek().guid), 16);
            ++pos_;
        }
        if (!haveName && !haveGuid) return Fail(Peek(), "expected the name or GUID of the object referred to");
        // This is the name or GUID just read, kept so that an unresolved reference reports its own
        // position and not that of the brace. The check above guarantees that such a token was
        // consumed.
        const Token& last = tokens_[pos_ - 1];
        if (!Expect(Tok::kRBrace, "'}' to close a reference")) return false;
        // By name where one is given (a GUID beside it only confirms it), else by GUID.
        if (haveName) {
            // When a name is given but unknown, the GUID beside it is not tried as a fallback.
            auto it = names_.find(name);
            if (it == names_.end()) {
                *missing = XUnresolved{"reference to unknown object '" + name.substr(0, 40) + "'", last.where};
            } else {
                *target = it->second;
            }
        } else {
            auto it = guids_.find(guid);
            if (it == guids_.end()) {
                *missing = XUnresolved{"reference to an unknown GUID", last.where};
            } else {
                *target = it->second;
            }
        }
        return true;
    }

    // Appends the values flat, with nested templates expanded in place and no marks between them.
    // A MeshFace written "3;0,1,2;" adds the four values 3, 0, 1, 2, so a reader must walk them
    // with the same layout in mind.
    bool Members(int templ, std::vector<XValue>* values, int depth) {
        if (depth > kMaxStructDepth) return Fail(Peek(), "templates nest too deeply");
        const Template& t = (*templates_)[static_cast<size_t>(templ)];
        // Integer scalars read so far, by member index, for the array sizes that name them. The
        // list belongs to this one struct instance, so each face in a Mesh has its own count.
        std::vector<uint32_t> scalars(t.members.size(), 0);
        for (size_t k = 0; k < t.members.size(); ++k) {
            const Member& m = (*templates_)[static_cast<size_t>(templ)].members[k];
            uint64_t count = 1;
            // A scalar has no dims and keeps a count of 1. For "[n][3]" with n read as 5 the count
            // goes 1, 5, 15, and a size of 0 reads nothing.
            for (const Dim& d : m.dims) {
                count *= d.member >= 0 ? scalars[static_cast<size_t>(d.member)] : d.constant;
                // Checking after each factor keeps the count within 32 bits before the next one,
                // so the 64-bit product cannot overflow.
                if (count > 0xFFFFFFFFull) return Fail(Peek(), "array too large");
            }
            for (uint64_t e = 0; e < count; ++e) {
                if (!Step()) return false;
                if (m.prim != Prim::kNone) {
                    if (!Value(m.prim, values)) return false;
                    // Value has just appended this entry, so back() is the member itself. Array
                    // elements are left out, since a size cannot refer to an array.
                    if (m.dims.empty() && values->back().kind == XValue::kInteger) {
                        scalars[k] = values->back().integer;
                    }
                } else if (!Members(m.templ, values, depth + 1)) {
                    return false;
                }
            }
        }
        return true;
    }

    // Reads one primitive and appends it with its position. Separators before it are skipped here,
    // those after the last value by the next Value call or by Object.
    bool Value(Prim prim, std::vector<XValue>* values) {
        SkipSeparators();
        const Token& t = Peek();
        XValue v{XValue::kInteger, 0, 0.0f, 0, t.where};
        switch (prim) {
            case Prim::kFloat:
            case Prim::kDouble:
                // Whole numbers are accepted where a float is due, so "1;" works as well as
                // "1.0;".
                if (t.type != Tok::kFloat && t.type != Tok::kInteger) return Fail(t, "expected a number");
                v.kind = XValue::kFloat;
                v.real = static_cast<float>(t.real);
                // Infinity and NaN are replaced by 0, so the stored values are finite.
                if (!std::isfinite(v.real)) v.real = 0.0f;
                break;
            case Prim::kString:
                if (t.type != Tok::kString) return Fail(t, "expected a string");
                v.kind = XValue::kString;
                // The value carries an index into the file's string list, taken before the push so
                // that it points at the new entry.
                v.string = static_cast<uint32_t>(file_->strings.size());
                file_->strings.push_back(t.text);
                break;
            default:
                if (t.type != Tok::kInteger) return Fail(t, "expected an integer");
                v.integer = t.integer;
                // Wide values are cut, not rejected: 70000 becomes 4464. Signed types are not
                // sign-extended, so a 16-bit -1 is held as 65535.
                if (prim == Prim::kWord || prim == Prim::kSword) v.integer &= 0xFFFFu;
                if (prim == Prim::kChar || prim == Prim::kUchar) v.integer &= 0xFFu;
                break;
        }
        ++pos_;
        values->push_back(v);
        return true;
    }

    std::vector<Template>* templates_;
    std::unordered_map<std::string, int>* byName_;
    XFile* file_;
    std::string* error_;
    // Owned by the parser for the whole run, since the methods hold references into it.
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    uint64_t steps_ = 0;
    // Filled by Store, hence only with objects whose closing brace has been read. The values are
    // indices into the file's object list, which stay right as that list grows.
    std::unordered_map<std::string, size_t> names_;
    std::unordered_map<std::string, size_t> guids_;
    std::vector<std::string> context_;  // the objects being read, outermost first
};

// Checks the 16-byte header (magic, version, encoding, float width, four bytes apiece), inflates
// if needed, then lexes and parses. It serves both the built-in text and real files, adding to the
// templates it is given. After a failure the XFile may be partly filled, and clearing it is left
// to ParseXFile.
bool Parse(const uint8_t* p, size_t n, std::vector<Template>* templates,
           std::unordered_map<std::string, int>* byName, XFile* file, std::string* error) {
    if (n < 16 || std::memcmp(p, "xof ", 4) != 0) {
        *error = "not an X file (no \"xof \" header)";
        return false;
    }
    if (std::memcmp(p + 4, "0302", 4) != 0 && std::memcmp(p + 4, "0303", 4) != 0) {
        *error = "unsupported X file version " + std::string(reinterpret_cast<const char*>(p + 4), 4);
        return false;
    }
    if (std::memcmp(p + 12, "0064", 4) == 0) {
        file->doubles = true;
    } else if (std::memcmp(p + 12, "0032", 4) != 0) {
        *error = "unsupported float width";
        return false;
    }
    // Declared outside the branch because p may point into it until the lexer has finished.
    std::vector<uint8_t> inflated;
    if (std::memcmp(p + 8, "tzip", 4) == 0 || std::memcmp(p + 8, "bzip", 4) == 0) {
        file->compressed = true;
        file->binary = p[8] == 'b';
        std::vector<uint8_t> body;
        if (!xfile_detail::InflateMszip(p, n, &body, error)) return false;
        // The inflated data reads as if it followed a plain header.
        inflated.assign(p, p + 16);
        // The encoding field is rewritten to its plain form, "tzip" to "txt " and "bzip" to "bin
        // ". With the header kept in front, the first inflated byte sits at offset 16, as in an
        // uncompressed file.
        std::memcpy(inflated.data() + 8, file->binary ? "bin " : "txt ", 4);
        inflated.insert(inflated.end(), body.begin(), body.end());
        p = inflated.data();
        n = inflated.size();
    } else if (std::memcmp(p + 8, "bin ", 4) == 0) {
        file->binary = true;
    } else if (std::memcmp(p + 8, "txt ", 4) != 0) {
        *error = "unknown X encoding '" + std::string(reinterpret_cast<const char*>(p + 8), 4) + "'";
        return false;
    }
    std::vector<Token> tokens;
    const bool lexed = file->binary ? xfile_detail::LexBinary(p, n, *file, &tokens, error)
                                    : xfile_detail::LexText(p, n, *file, &tokens, error);
    if (!lexed) return false;
    // A fresh parser for each call means object names and GUIDs do not carry over from one file to
    // the next, while templates do through the arguments.
    Parser parser(templates, byName, file, error);
    return parser.Run(std::move(tokens));
}

}  // namespace

// Gives a label such as Frame "Root", or the bare template name for an unnamed object. Both parts
// are cut at 40 characters to keep messages short.
std::string XLabel(const std::string& templateName, const std::string& name) {
    std::string l = templateName.substr(0, 40);
    if (!name.empty()) l += " \"" + name.substr(0, 40) + "\"";
    return l;
}

// Positions are byte offsets in binary files and line numbers in text ones. For compressed files
// the suffix says that the position does not apply to the file as stored.
std::string XWhere(const XFile& file, uint32_t where) {
    std::string s = (file.binary ? "offset " : "line ") + std::to_string(where);
    if (file.compressed) s += file.binary ? " of the inflated data" : " of the inflated text";
    return s;
}

// The result is reset at the start and again on failure, so the caller gets either a complete file
// or an empty one with the error set.
bool ParseXFile(const void* data, size_t size, XFile* file, std::string* error) {
    *file = XFile();
    // Needed for more than tidiness: the parser's Fail writes only into an empty string, so a
    // leftover message would hide the new one.
    error->clear();
    // A null pointer becomes an empty input, which Parse turns down by its length check before
    // reading a byte.
    if (data == nullptr) size = 0;
    // The standard set is read once; each file then works on its own copy, since a
    // file may redefine templates.
    struct Standard {
        std::vector<Template> templates;
        std::unordered_map<std::string, int> byName;
        bool ok = false;
        Standard() {
            XFile unused;
            std::string e;
            // The minus 1 leaves out the terminating zero of the literal, which is not part of the
            // text to be lexed.
            ok = Parse(reinterpret_cast<const uint8_t*>(kStandardTemplates), sizeof kStandardTemplates - 1,
                       &templates, &byName, &unused, &e);
        }
    };
    // A function-local static is built once, on the first call, even with several threads calling.
    // Afterwards it is const and only copied from.
    static const Standard standard;
    if (!standard.ok) {
        *error = "standard templates unreadable";  // a defect of ours, not of the file
        return false;
    }
    // The copies match each other because the map and the members hold positions in the vector,
    // not addresses.
    std::vector<Template> templates = standard.templates;
    std::unordered_map<std::string, int> byName = standard.byName;
    if (!Parse(static_cast<const uint8_t*>(data), size, &templates, &byName, file, error)) {
        *file = XFile();
        return false;
    }
    return true;
}

}  // namespace gfx
