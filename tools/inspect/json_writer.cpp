// SPDX-License-Identifier: MIT
#include "json_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "import3ds/face_groups.h"
#include "import3ds/material_details.h"

namespace {

// Each number is formatted straight into the buffer with std::to_chars: the same digits as
// printf's "%.9g", without printf's per-call format parsing and locale work, which made up
// most of the time of a large model's document.
class JsonSink {
public:
    // The buffer gets its full size once and is never resized; used_ alone tells how much of it
    // holds pending text. The stream is borrowed and is not closed here.
    explicit JsonSink(FILE* out) : out_(out), buffer_(BUFFER_SIZE) {}

    // Must be the last call: there is no flushing destructor, so text still in the buffer would be
    // lost without it. The result covers earlier failed writes as well as the final fflush, which
    // matters because the C stream may hold data back until then.
    bool finish() {
        flush();
        return ok_ && std::fflush(out_) == 0;
    }

    void raw(const char* text) { raw(text, std::strlen(text)); }

    // Appends n bytes in order. Pending text is flushed first when the new text does not fit, so
    // even a piece larger than the whole buffer, which bypasses it, lands after what came before.
    // A piece of exactly BUFFER_SIZE still goes through the emptied buffer.
    void raw(const char* text, size_t n) {
        if (n > BUFFER_SIZE - used_) flush();
        if (n > BUFFER_SIZE) {
            write(text, n);
            return;
        }
        std::memcpy(buffer_.data() + used_, text, n);
        used_ += n;
    }

    void integer(long long v) {
        // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out
        // of room and its error code need not be checked.
        room(24);
        used_ += static_cast<size_t>(std::to_chars(at(), end(), v).ptr - at());
    }

    // Nine significant digits are enough to read back the same 32-bit float: 0.1f becomes
    // 0.100000001, while 1.0f is just 1. The longest results, such as -1.17549435e-38, stay well
    // under the 32 bytes reserved.
    void number(float v) {
        room(32);
        // JSON has no notation for infinity or NaN, so null takes their place and the document
        // stays parseable.
        if (!std::isfinite(v)) {
            std::memcpy(at(), "null", 4);
            used_ += 4;
            return;
        }
        used_ += static_cast<size_t>(std::to_chars(at(), end(), v, std::chars_format::general, 9).ptr - at());
    }

    // The field's bytes up to its NUL (or its size), escaped for JSON. Bytes 0x80 and above
    // stand for themselves as code points: the model does not say which encoding a name has.
    void string(const char* field, size_t size) {
        static const char hex[] = "0123456789abcdef";
        raw("\"", 1);
        // The size test comes before the read, so a field filled to its last byte without a NUL is
        // not read past its end.
        for (size_t i = 0; i < size && field[i] != '\0'; ++i) {
            // Plain char may be signed; a negative value would index hex out of range below.
            auto c = static_cast<unsigned char>(field[i]);
            room(6);
            char* p = at();
            if (c == '"' || c == '\\') {
                p[0] = '\\';
                p[1] = static_cast<char>(c);
                used_ += 2;
            } else if (c >= 0x20 && c < 0x80) {
                p[0] = static_cast<char>(c);
                used_ += 1;
            } else {
                std::memcpy(p, "\\u00", 4);
                p[4] = hex[c >> 4];
                p[5] = hex[c & 15];
                used_ += 6;
            }
        }
        raw("\"", 1);
    }

private:
    static constexpr size_t BUFFER_SIZE = size_t{1} << 20;

    char* at() { return buffer_.data() + used_; }
    char* end() { return buffer_.data() + BUFFER_SIZE; }
    // Makes n contiguous bytes free at at(), provided n is at most BUFFER_SIZE. It has to run
    // before at() is taken, since a flush moves the write position back to the start.
    void room(size_t n) {
        if (BUFFER_SIZE - used_ < n) flush();
    }
    // Empties the buffer even when the write failed, so callers can go on appending without
    // checking for errors; the failure stays recorded in ok_.
    void flush() {
        write(buffer_.data(), used_);
        used_ = 0;
    }
    void write(const char* data, size_t n) {
        // A short write clears ok_ and nothing sets it again, so one failure anywhere makes
        // finish() return false.
        if (n && std::fwrite(data, 1, n, out_) != n) ok_ = false;
    }

    FILE* out_;
    std::vector<char> buffer_;
    size_t used_ = 0;
    bool ok_ = true;
};

// Without the closing brace, so that "extended" can follow.
void writeMaterial(JsonSink& json, const Material& m) {
    json.raw("{\"name\":");
    json.string(m.name, sizeof m.name);
    json.raw(",\"color\":[");
    for (int i = 0; i < 3; ++i) {
        if (i) json.raw(",", 1);
        json.integer(m.color[i]);
    }
    json.raw("],\"bitmapFile\":");
    json.string(m.bitmapFile, sizeof m.bitmapFile);
}

// The key is raw JSON text with its own punctuation, not a bare name. That lets the first member
// of an object pass an opening brace and later ones a leading comma.
void writeRgb(JsonSink& json, const char* key, const uint8_t (&rgb)[3]) {
    json.raw(key);
    json.raw("[", 1);
    for (int i = 0; i < 3; ++i) {
        if (i) json.raw(",", 1);
        json.integer(rgb[i]);
    }
    json.raw("]", 1);
}

void writeMap(JsonSink& json, const char* key, const MapDetails& map) {
    json.raw(key);
    // An absent map keeps its key with the value null, so readers find the same keys for every
    // material.
    if (!map.present) {
        json.raw("null");
        return;
    }
    json.raw("{\"name\":");
    json.string(map.name, sizeof map.name);
    json.raw(",\"percent\":");
    json.number(map.percent);
    json.raw(",\"tiling\":");
    json.integer(map.tiling);
    const struct {
        const char* key;
        float value;
    } fields[] = {{",\"uScale\":", map.uScale},   {",\"vScale\":", map.vScale}, {",\"uOffset\":", map.uOffset},
                  {",\"vOffset\":", map.vOffset}, {",\"rotation\":", map.rotation}};
    for (const auto& f : fields) {
        json.raw(f.key);
        json.number(f.value);
    }
    json.raw("}", 1);
}

// Continues the object that writeMaterial left open, hence the leading comma; the brace at the end
// closes only "extended", and the caller closes the material. A null d gives "extended":null.
void writeMaterialDetails(JsonSink& json, const MaterialDetails* d) {
    json.raw(",\"extended\":");
    if (!d) {
        json.raw("null");
        return;
    }
    // The opening brace of the "extended" object travels with this first key, so this call has to
    // stay first.
    writeRgb(json, "{\"ambient\":", d->ambient);
    writeRgb(json, ",\"specular\":", d->specular);
    const struct {
        const char* key;
        float value;
    } percents[] = {{",\"shininess\":", d->shininess},
                    {",\"shininessStrength\":", d->shininessStrength},
                    {",\"transparency\":", d->transparency},
                    {",\"transparencyFalloff\":", d->transparencyFalloff},
                    {",\"selfIllumination\":", d->selfIllumination}};
    for (const auto& p : percents) {
        json.raw(p.key);
        json.number(p.value);
    }
    json.raw(d->twoSided ? ",\"twoSided\":true" : ",\"twoSided\":false");
    json.raw(d->wire ? ",\"wire\":true" : ",\"wire\":false");
    json.raw(",\"wireSize\":");
    json.number(d->wireSize);
    json.raw(",\"shading\":");
    json.integer(d->shading);
    writeMap(json, ",\"textureMap\":", d->textureMap);
    writeMap(json, ",\"opacityMap\":", d->opacityMap);
    writeMap(json, ",\"specularMap\":", d->specularMap);
    json.raw("}", 1);
}

// An array of count vectors; an absent array is written as [].
void writeVec3s(JsonSink& json, const char* key, const Vec3* v, int32_t count) {
    json.raw(key);
    json.raw("[", 1);
    // The null test sits in the loop condition, so an absent array with a nonzero count still
    // yields a valid empty array.
    for (int32_t i = 0; v && i < count; ++i) {
        // The explicit length has to match the text chosen: 2 for ",[" and 1 for "[".
        json.raw(i ? ",[" : "[", i ? 2 : 1);
        json.number(v[i].x);
        json.raw(",", 1);
        json.number(v[i].y);
        json.raw(",", 1);
        json.number(v[i].z);
        json.raw("]", 1);
    }
    json.raw("]", 1);
}

void writeVec2s(JsonSink& json, const char* key, const Vec2* v, int32_t count) {
    json.raw(key);
    json.raw("[", 1);
    for (int32_t i = 0; v && i < count; ++i) {
        json.raw(i ? ",[" : "[", i ? 2 : 1);
        json.number(v[i].u);
        json.raw(",", 1);
        json.number(v[i].v);
        json.raw("]", 1);
    }
    json.raw("]", 1);
}

// Leaves the object open, as writeMaterial does, so that writeFaceGroups can add members. Texture
// coordinates have a count of their own, so their array may differ in length from positions and
// normals, which share vertexCount.
void writeObject(JsonSink& json, const MeshObject& o) {
    json.raw("{\"name\":");
    json.string(o.name, sizeof o.name);
    json.raw(",\"materialIndex\":");
    json.integer(o.materialIndex);
    json.raw(o.hasTexture ? ",\"hasTexture\":true" : ",\"hasTexture\":false");
    writeVec3s(json, ",\"positions\":", o.positions, o.vertexCount);
    writeVec3s(json, ",\"normals\":", o.normals, o.vertexCount);
    writeVec2s(json, ",\"texCoords\":", o.texCoords, o.texCoordCount);
    json.raw(",\"faces\":[");
    if (o.faces) {
        for (int32_t i = 0; i < o.faceCount; ++i) {
            const Triangle& t = o.faces[i];
            json.raw(i ? ",[" : "[", i ? 2 : 1);
            json.integer(t.vertex[0]);
            json.raw(",", 1);
            json.integer(t.vertex[1]);
            json.raw(",", 1);
            json.integer(t.vertex[2]);
            json.raw("]", 1);
        }
    }
    json.raw("]");
}

// Without face groups the keys are still written, as an empty list and null.
void writeFaceGroups(JsonSink& json, const MeshObject& o) {
    const FaceGroups* g = o.faceGroups;
    json.raw(",\"faceGroups\":[");
    for (int32_t i = 0; g && i < g->groupCount; ++i) {
        const FaceGroup& group = g->groups[i];
        json.raw(i ? ",{\"name\":" : "{\"name\":");
        json.string(group.name, sizeof group.name);
        json.raw(",\"materialIndex\":");
        json.integer(group.materialIndex);
        json.raw(",\"faces\":[");
        for (int32_t f = 0; f < group.faceCount; ++f) {
            if (f) json.raw(",", 1);
            json.integer(group.faces[f]);
        }
        json.raw("]}");
    }
    json.raw("],\"smoothingMasks\":");
    // Null means there are no masks at all; masks that are present with a count of 0 come out as
    // [].
    if (!g || !g->masks) {
        json.raw("null");
        return;
    }
    json.raw("[", 1);
    for (int32_t f = 0; f < g->maskCount; ++f) {
        if (f) json.raw(",", 1);
        json.integer(g->masks[f]);
    }
    json.raw("]", 1);
}

}  // namespace

// Each flag decides whether its keys appear at all, whereas missing data under a set flag shows as
// null or []. An empty model gives {"materials":[],"objects":[]} and a newline. Returns false if
// any write failed; out stays open for the caller.
bool writeModelJson(const Model& model, FILE* out, bool faceGroups, bool materialDetails) {
    JsonSink json(out);
    // One line per material and per object keeps the document easy to page through.
    json.raw("{\"materials\":[");
    for (size_t i = 0; i < model.materials.size(); ++i) {
        json.raw(i ? ",\n" : "\n");
        writeMaterial(json, model.materials[i]);
        if (materialDetails) writeMaterialDetails(json, materialDetailsOf(model, static_cast<int32_t>(i)));
        // Closes the brace opened in writeMaterial, whether or not the details came in between.
        json.raw("}");
    }
    json.raw("],\"objects\":[");
    for (size_t i = 0; i < model.objects.size(); ++i) {
        json.raw(i ? ",\n" : "\n");
        writeObject(json, model.objects[i]);
        if (faceGroups) writeFaceGroups(json, model.objects[i]);
        json.raw("}");
    }
    json.raw("]}\n");
    return json.finish();
}
