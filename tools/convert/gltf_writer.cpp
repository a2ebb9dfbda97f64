// SPDX-License-Identifier: MIT
#include "convert3ds/gltf_writer.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "json_text.h"
#include "path_parts.h"
#include "texture3ds/png_image.h"

using namespace import3ds;

namespace {

// The numeric codes here are the ones glTF defines, and they are printed into the JSON as they
// stand, so they cannot be renumbered like private constants.
constexpr int ARRAY_BUFFER = 34962;
constexpr int ELEMENT_ARRAY_BUFFER = 34963;
constexpr int FLOAT = 5126;
constexpr int LINEAR = 9729;
constexpr int LINEAR_MIPMAP_LINEAR = 9987;

enum class MaterialDetailsAlpha { Opaque, Mask, Blend };

// The tests run from strongest to weakest. A base colour alpha below 1 blends even without a
// texture, while the blend and mask flags count only when a texture is shown. With both flags set,
// blend wins.
MaterialDetailsAlpha alphaOf(const OutputMaterial& look, bool textured) {
    if (look.baseColor[3] < 1.0f) return MaterialDetailsAlpha::Blend;
    if (!textured) return MaterialDetailsAlpha::Opaque;
    if (look.blend) return MaterialDetailsAlpha::Blend;
    return look.mask ? MaterialDetailsAlpha::Mask : MaterialDetailsAlpha::Opaque;
}

// Rounds up to a multiple of 4, so 5 becomes 8 and 8 stays 8. glTF needs float and index data
// aligned to its component size, and GLB chunks must end on a 4-byte boundary.
size_t alignUp(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

// Picks glTF's unsigned integer code for the index width. Any width other than 1 or 2 falls
// through to the 4-byte code.
int indexComponentType(uint32_t bytes) { return bytes == 1 ? 5121 : (bytes == 2 ? 5123 : 5125); }

// Returns 0 without sample times, even if channels hold floats. emitBin skips the whole block on
// the same test, and the two must agree or every later offset shifts.
size_t animationBytes(const SceneGraph& graph) {
    if (graph.times.empty()) return 0;
    size_t floats = graph.times.size();
    for (const GraphChannel& c : graph.channels) floats += c.translations.size() + c.rotations.size() + c.scales.size();
    return 4 * floats;
}

// Where each object's data block and each image lie in the binary buffer.
struct BinLayout {
    // Runs parallel to scene.objects. An object without primitives has an entry too, but no bytes
    // behind it.
    std::vector<size_t> objectOffset;
    size_t animationOffset = 0;  // times, then each channel's translations, rotations, scales
    std::vector<size_t> imageOffset;  // GLB only: images live in the buffer
    size_t length = 0;
};

// This is the single source of offsets: the JSON prints them and emitBin pads up to them. The flag
// must therefore be the same in both places, since it decides whether images take up room in the
// buffer.
BinLayout layoutOf(const ConvertedScene& scene, bool imagesInBuffer) {
    BinLayout layout;
    size_t at = 0;
    for (const PreparedObject& object : scene.objects) {
        layout.objectOffset.push_back(at);
        // The next block starts aligned: 10 bytes of data at offset 0 put the following object at
        // 12. An object without primitives leaves the position where it is.
        if (!object.primitives.empty()) at = alignUp(at + object.data.size());
    }
    layout.animationOffset = at;
    // No rounding is needed here, because the block starts aligned and consists of 4-byte floats.
    at += animationBytes(scene.graph);
    if (imagesInBuffer) {
        for (const ExportedImage& image : scene.textures.images) {
            layout.imageOffset.push_back(at);
            at = alignUp(at + image.bytes.size());
        }
    }
    layout.length = at;
    return layout;
}

const char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Appends standard Base64 with padding to whatever the string already holds. Padding may only end
// the encoded data, so a stream has to be passed in one call, not in pieces.
void appendBase64(std::string& out, const uint8_t* data, size_t size) {
    // Every started group of 3 bytes gives 4 characters: 4 bytes need (4 + 2) / 3 * 4 = 8.
    out.reserve(out.size() + (size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
        out += BASE64[v >> 18 & 63];
        out += BASE64[v >> 12 & 63];
        out += BASE64[v >> 6 & 63];
        out += BASE64[v & 63];
    }
    // One or two bytes are left over, and the missing ones count as zero bits. One byte gives two
    // characters and "==", two bytes give three and "="; the bytes of "Ma" become "TWE=".
    if (i < size) {
        const uint32_t v = uint32_t{data[i]} << 16 | (i + 1 < size ? uint32_t{data[i + 1]} << 8 : 0);
        out += BASE64[v >> 18 & 63];
        out += BASE64[v >> 12 & 63];
        out += i + 1 < size ? BASE64[v >> 6 & 63] : '=';
        out += '=';
    }
}

// The binary buffer's bytes in order, handed to `sink` piece by piece (padding included).
template <typename Sink>
bool emitBin(const ConvertedScene& scene, const BinLayout& layout, bool imagesInBuffer, Sink&& sink) {
    static const uint8_t zeros[4] = {0, 0, 0, 0};
    size_t at = 0;
    // Fills the gap up to a planned offset with zeros and moves the position only if the sink took
    // them. A gap is at most 3 bytes, as layoutOf rounds to multiples of 4, so the 4-byte array is
    // enough.
    auto pad = [&](size_t to) { return to == at || (sink(zeros, to - at) && (at = to, true)); };
    for (size_t o = 0; o < scene.objects.size(); ++o) {
        const PreparedObject& object = scene.objects[o];
        if (object.primitives.empty()) continue;
        if (!pad(layout.objectOffset[o]) || !sink(object.data.data(), object.data.size())) return false;
        at += object.data.size();
    }
    if (!scene.graph.times.empty()) {
        if (!pad(layout.animationOffset)) return false;
        // Copies the floats exactly as they lie in memory, so the output has the machine's byte
        // order; glTF buffers are little-endian.
        auto floatsOut = [&](const std::vector<float>& v) {
            at += 4 * v.size();
            return v.empty() || sink(reinterpret_cast<const uint8_t*>(v.data()), 4 * v.size());
        };
        if (!floatsOut(scene.graph.times)) return false;
        for (const GraphChannel& c : scene.graph.channels) {
            if (!floatsOut(c.translations) || !floatsOut(c.rotations) || !floatsOut(c.scales)) return false;
        }
    }
    if (imagesInBuffer) {
        for (size_t i = 0; i < scene.textures.images.size(); ++i) {
            const ExportedImage& image = scene.textures.images[i];
            if (!pad(layout.imageOffset[i]) || !sink(image.bytes.data(), image.bytes.size())) return false;
            at += image.bytes.size();
        }
    }
    // The last image may end off a 4-byte boundary, and this brings the byte count up to the
    // announced length.
    return pad(layout.length);
}

std::string floats(const float* v, int n) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
        if (i > 0) out += ',';
        out += jsonNumber(v[i]);
    }
    return out + "]";
}

// Assembles the glTF JSON as text. The private helpers append an entry to a shared list such as
// views_ or accessors_ and return its index, which the caller writes into its own entry. These
// lists are never reset, so a builder serves for one build() call. The scene and the settings are
// held by reference and must outlive it.
class DocumentBuilder {
public:
    DocumentBuilder(const ConvertedScene& scene, const WriteSettings& settings, const std::string& stem)
        : scene_(scene), settings_(settings), stem_(stem) {}

    // Meshes, animation and images are generated before the document is put together, because
    // generating them fills the view, accessor, material and texture lists. Printing those lists
    // any earlier would lose entries. binLength receives the buffer's size, which writeGltf needs
    // for the binary part.
    std::string build(size_t& binLength) {
        const bool glb = settings_.format == OutputFormat::Glb;
        const BinLayout layout = layoutOf(scene_, glb);
        binLength = layout.length;
        std::string meshes;
        int meshCount = 0;
        // Maps object indices to mesh indices, since objects without primitives get no mesh. If
        // the second of three objects is empty, the result is 0, -1, 1.
        std::vector<int> meshOf(scene_.objects.size(), -1);
        for (size_t o = 0; o < scene_.objects.size(); ++o) {
            const PreparedObject& object = scene_.objects[o];
            if (object.primitives.empty()) continue;
            if (meshCount > 0) meshes += ',';
            meshes += mesh(object, layout.objectOffset[o]);
            meshOf[o] = meshCount++;
        }
        const SceneGraph& graph = scene_.graph;
        // Slot 0 collects nodes whose parent is -1, and slot p + 1 the children of node p. Numbers
        // are shifted by one because glTF node 0 is the added root. Parents -1, 0, 0 give "1" in
        // slot 0 and "2,3" in slot 1. A parent must be -1 or a valid node index.
        std::vector<std::string> childrenOf(graph.nodes.size() + 1);
        for (size_t n = 0; n < graph.nodes.size(); ++n) {
            std::string& list = childrenOf[static_cast<size_t>(graph.nodes[n].parent + 1)];
            if (!list.empty()) list += ',';
            list += std::to_string(n + 1);
        }
        const std::string& children = childrenOf[0];
        std::string nodes;
        for (size_t n = 0; n < graph.nodes.size(); ++n) {
            const GraphNode& node = graph.nodes[n];
            // The comma can lead each entry because the root node is always printed before this
            // list.
            nodes += ",{\"name\":" + jsonString(node.name);
            // glTF allows a node either a matrix or separate translation, rotation and scale, not
            // both. Animation channels can target only the separate form, so a node with a channel
            // must not be in matrix form.
            if (node.matrixForm) {
                nodes += ",\"matrix\":" + floats(node.matrix, 16);
            } else {
                nodes += ",\"translation\":" + floats(node.translation, 3) + ",\"rotation\":" + floats(node.rotation, 4) +
                         ",\"scale\":" + floats(node.scale, 3);
            }
            // A node whose object has no primitives is still written, without a mesh, so that its
            // children and the node numbering stay intact.
            if (node.object >= 0 && meshOf[static_cast<size_t>(node.object)] >= 0) {
                nodes += ",\"mesh\":" + std::to_string(meshOf[static_cast<size_t>(node.object)]);
            }
            if (node.camera >= 0) nodes += ",\"camera\":" + std::to_string(node.camera);
            if (node.light >= 0) {
                nodes += ",\"extensions\":{\"KHR_lights_punctual\":{\"light\":" + std::to_string(node.light) + "}}";
            }
            if (!childrenOf[n + 1].empty()) nodes += ",\"children\":[" + childrenOf[n + 1] + "]";
            nodes += '}';
        }
        std::string cameras;
        for (size_t c = 0; c < graph.cameras.size(); ++c) {
            const GraphCamera& camera = graph.cameras[c];
            if (c > 0) cameras += ',';
            // No zfar is given, which in glTF means an infinite projection.
            cameras += "{\"name\":" + jsonString(camera.name) + ",\"type\":\"perspective\",\"perspective\":{\"yfov\":" +
                       jsonNumber(camera.yfov) + ",\"aspectRatio\":" + jsonNumber(camera.aspectRatio) +
                       ",\"znear\":" + jsonNumber(camera.znear) + "}}";
        }
        std::string lights;
        for (size_t l = 0; l < graph.lights.size(); ++l) {
            const GraphLight& light = graph.lights[l];
            if (l > 0) lights += ',';
            lights += "{\"name\":" + jsonString(light.name) + ",\"type\":\"" + (light.spot ? "spot" : "point") +
                      "\",\"color\":" + floats(light.color, 3) + ",\"intensity\":1";
            if (light.spot) {
                lights += ",\"spot\":{\"innerConeAngle\":" + jsonNumber(light.innerCone) +
                          ",\"outerConeAngle\":" + jsonNumber(light.outerCone) + "}";
            }
            lights += '}';
        }
        std::string animation;
        if (!graph.times.empty()) {
            size_t at = layout.animationOffset;
            const size_t samples = graph.times.size();
            const float* first = &graph.times.front();
            const float* last = &graph.times.back();
            // One time accessor serves all samplers. glTF requires its minimum and maximum, and
            // taking them from the first and last entries relies on the times being in ascending
            // order.
            const std::string input = accessor(view(at, 4 * samples, 0), FLOAT, samples, "SCALAR",
                                               ",\"min\":" + floats(first, 1) + ",\"max\":" + floats(last, 1));
            at += 4 * samples;
            std::string samplers;
            std::string channels;
            int samplerCount = 0;
            for (const GraphChannel& c : graph.channels) {
                const struct {
                    const char* path;
                    const char* type;
                    size_t size;
                } parts[3] = {{"translation", "VEC3", 3}, {"rotation", "VEC4", 4}, {"scale", "VEC3", 3}};
                // The offsets advance in emitBin's order and assume exactly 3, 4 and 3 floats per
                // sample. With 10 samples the times take 40 bytes and the parts 120, 160 and 120,
                // so the first channel's parts start at 40, 160 and 320 and the next channel at
                // 440.
                for (const auto& part : parts) {
                    const std::string output = accessor(view(at, 4 * part.size * samples, 0), FLOAT, samples, part.type, "");
                    at += 4 * part.size * samples;
                    if (samplerCount > 0) {
                        samplers += ',';
                        channels += ',';
                    }
                    samplers += "{\"input\":" + input + ",\"output\":" + output + ",\"interpolation\":\"LINEAR\"}";
                    // Each sampler has exactly one channel, so a single counter numbers both. The
                    // node number is shifted by one for the added root.
                    channels += "{\"sampler\":" + std::to_string(samplerCount++) + ",\"target\":{\"node\":" +
                                std::to_string(c.node + 1) + ",\"path\":\"" + part.path + "\"}}";
                }
            }
            animation = "{\"name\":\"keyframer\",\"samplers\":[" + samplers + "],\"channels\":[" + channels + "]}";
        }
        std::string images;
        for (size_t i = 0; i < scene_.textures.images.size(); ++i) {
            const ExportedImage& image = scene_.textures.images[i];
            if (i > 0) images += ',';
            images += "{\"name\":" + jsonString(image.stem);
            if (glb) {
                images += ",\"bufferView\":" + view(layout.imageOffset[i], image.bytes.size(), 0);
                images += ",\"mimeType\":\"" + image.mimeType + "\"";
            } else if (settings_.embed) {
                images += ",\"uri\":\"data:" + image.mimeType + ";base64,";
                appendBase64(images, image.bytes.data(), image.bytes.size());
                images += '"';
            } else {
                images += ",\"uri\":" + jsonString(imageFileName(stem_, scene_, i));
            }
            images += '}';
        }

        std::string doc = "{\"asset\":{\"version\":\"2.0\",\"generator\":\"3ds-convert\"}";
        doc += ",\"scene\":0,\"scenes\":[{\"name\":" + jsonString(scene_.name) + ",\"nodes\":[0]}]";
        doc += ",\"nodes\":[{\"name\":" + jsonString(scene_.name);
        // A quarter turn of -90 degrees about X, written as an x, y, z, w quaternion. It takes (1,
        // 2, 3) to (1, 3, -2), so Z becomes glTF's upward Y. Being on the root, it turns the whole
        // scene without touching vertices or animation.
        if (settings_.up == UpAxis::Z) doc += ",\"rotation\":[-0.70710678,0,0,0.70710678]";
        if (scene_.unitScale != 1.0f) {
            const float s[3] = {scene_.unitScale, scene_.unitScale, scene_.unitScale};
            doc += ",\"scale\":" + floats(s, 3);
        }
        if (!children.empty()) doc += ",\"children\":[" + children + "]";
        doc += "}" + nodes + "]";
        // Empty lists are left out entirely, since the glTF schema does not allow empty top-level
        // arrays.
        if (meshCount > 0) doc += ",\"meshes\":[" + meshes + "]";
        if (!cameras.empty()) doc += ",\"cameras\":[" + cameras + "]";
        if (!animation.empty()) doc += ",\"animations\":[" + animation + "]";
        if (!materials_.empty()) doc += ",\"materials\":[" + materials_ + "]";
        if (!scene_.textures.images.empty()) doc += ",\"images\":[" + images + "]";
        if (!samplers_.empty()) doc += ",\"samplers\":[" + samplers_ + "]";
        if (!textures_.empty()) doc += ",\"textures\":[" + textures_ + "]";
        std::string extensions;
        // The flag is set while meshes generate their materials, so it can be read only after
        // that. glTF requires every extension in use to be named in extensionsUsed.
        if (textureTransform_) extensions += "\"KHR_texture_transform\"";
        if (!lights.empty()) {
            extensions += std::string(extensions.empty() ? "" : ",") + "\"KHR_lights_punctual\"";
            doc += ",\"extensions\":{\"KHR_lights_punctual\":{\"lights\":[" + lights + "]}}";
        }
        if (!extensions.empty()) doc += ",\"extensionsUsed\":[" + extensions + "]";
        if (!accessors_.empty()) doc += ",\"accessors\":[" + accessors_ + "]";
        if (!views_.empty()) doc += ",\"bufferViews\":[" + views_ + "]";
        if (layout.length > 0) {
            doc += ",\"buffers\":[{\"byteLength\":" + std::to_string(layout.length);
            if (!glb && settings_.embed) {
                doc += ",\"uri\":\"data:application/octet-stream;base64,";
                // The pieces are gathered first because Base64 works on groups of 3 bytes across
                // the whole buffer. Encoding each piece separately could leave "=" in the middle
                // of the data.
                emitBin(scene_, layout, false, [&](const uint8_t* data, size_t size) {
                    pending_.insert(pending_.end(), data, data + size);
                    return true;
                });
                appendBase64(doc, pending_.data(), pending_.size());
                pending_.clear();
                pending_.shrink_to_fit();
                doc += '"';
            } else if (!glb) {
                // Must be the same name that writeGltf gives the file. A GLB buffer has no uri,
                // which is how glTF refers to the file's own binary chunk.
                doc += ",\"uri\":" + jsonString(sidecarName(stem_, ".bin"));
            }
            doc += "}]";
        }
        return doc + "}";
    }

    // Both the JSON and writeGltf take the name from here, so that reference and file match. The
    // index keeps images with equal stems apart: stem "car", image 2 named "wood" with extension
    // "png" gives "car-2-wood.png".
    static std::string imageFileName(const std::string& stem, const ConvertedScene& scene, size_t i) {
        const ExportedImage& image = scene.textures.images[i];
        return sidecarName(stem, "-" + std::to_string(i) + "-" + image.stem + "." + image.extension);
    }

private:
    // A target of 0 leaves the member out, as is done for animation and image data; glTF reserves
    // it for vertex and index data.
    std::string view(size_t offset, size_t length, int target) {
        std::string v = "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                        ",\"byteLength\":" + std::to_string(length);
        if (target != 0) v += ",\"target\":" + std::to_string(target);
        v += '}';
        if (viewCount_ > 0) views_ += ',';
        views_ += v;
        return std::to_string(viewCount_++);
    }

    // The bounds are a ready piece of JSON that is either empty or begins with a comma, because
    // they are pasted directly after the type.
    std::string accessor(const std::string& view, int componentType, size_t count, const char* type,
                         const std::string& bounds) {
        if (accessorCount_ > 0) accessors_ += ',';
        accessors_ += "{\"bufferView\":" + view + ",\"componentType\":" + std::to_string(componentType) +
                      ",\"count\":" + std::to_string(count) + ",\"type\":\"" + type + "\"" + bounds + "}";
        return std::to_string(accessorCount_++);
    }

    // The glTF texture of an image with a material's wrap modes: one sampler per pair of
    // modes, one texture per image and sampler.
    std::string texture(int32_t image, int wrapS, int wrapT) {
        const auto samplerKey = std::make_pair(wrapS, wrapT);
        auto sampler = samplerOf_.find(samplerKey);
        if (sampler == samplerOf_.end()) {
            if (!samplerOf_.empty()) samplers_ += ',';
            samplers_ += "{\"magFilter\":" + std::to_string(LINEAR) + ",\"minFilter\":" +
                         std::to_string(LINEAR_MIPMAP_LINEAR) + ",\"wrapS\":" + std::to_string(wrapS) +
                         ",\"wrapT\":" + std::to_string(wrapT) + "}";
            // The map's size is read before the insertion, so it equals the new entry's position
            // in the printed list: 0 for the first. The textures below are numbered the same way.
            sampler = samplerOf_.emplace(samplerKey, static_cast<int>(samplerOf_.size())).first;
        }
        const auto key = std::make_pair(image, sampler->second);
        auto known = textureOf_.find(key);
        if (known == textureOf_.end()) {
            if (!textureOf_.empty()) textures_ += ',';
            textures_ += "{\"sampler\":" + std::to_string(sampler->second) + ",\"source\":" + std::to_string(image) + "}";
            known = textureOf_.emplace(key, static_cast<int>(textureOf_.size())).first;
        }
        return std::to_string(known->second);
    }

    std::string textureInfo(const OutputMaterial& look, bool baked) {
        std::string info = "{\"index\":" + texture(look.image, look.wrapS, look.wrapT);
        // Baked coordinates already contain the placement, and writing the transform as well would
        // apply it twice. An identity placement needs no extension.
        if (!baked && !look.placement.identity()) {
            const GltfTextureTransform t = gltfTransformOf(look.placement);
            info += ",\"extensions\":{\"KHR_texture_transform\":{\"offset\":" + floats(t.offset, 2) +
                    ",\"rotation\":" + jsonNumber(t.rotation) + ",\"scale\":" + floats(t.scale, 2) + "}}";
            textureTransform_ = true;
        }
        return info + "}";
    }

    // The glTF material of model material `index`, with or without its texture (a
    // primitive without texture coordinates cannot show one), its placement baked into the
    // coordinates or given by KHR_texture_transform.
    std::string material(int32_t index, bool texCoords, bool baked) {
        const OutputMaterial& look = scene_.looks[static_cast<size_t>(index)];
        const bool textured = texCoords && look.image >= 0;
        // The baked flag is dropped when no texture is shown, so untextured uses share one entry.
        // A model material can thus become up to three glTF materials: untextured, textured with
        // its placement given, and textured with it baked.
        const MaterialKey key{index, textured, textured && baked};
        const auto known = materialOf_.find(key);
        if (known != materialOf_.end()) return known->second;
        if (!materialOf_.empty()) materials_ += ',';
        materials_ += "{\"name\":" + jsonString(look.name) + ",\"pbrMetallicRoughness\":{\"baseColorFactor\":" +
                      floats(look.baseColor, 4);
        if (textured) materials_ += ",\"baseColorTexture\":" + textureInfo(look, baked);
        materials_ += ",\"metallicFactor\":" + jsonNumber(look.metallic) +
                      ",\"roughnessFactor\":" + jsonNumber(look.roughness) + "}";
        if (look.emissive[0] > 0.0f || look.emissive[1] > 0.0f || look.emissive[2] > 0.0f) {
            materials_ += ",\"emissiveFactor\":" + floats(look.emissive, 3);
            // Shows the same image again, so the glow follows the picture. The second lookup finds
            // the texture already registered and adds no entry.
            if (textured) materials_ += ",\"emissiveTexture\":" + textureInfo(look, baked);
        }
        // A map's alpha counts only where the map is shown; the material's own transparency always.
        const MaterialDetailsAlpha alpha = alphaOf(look, textured);
        // Opaque is glTF's default and is not written. Mask goes without a cutoff, which leaves
        // glTF's default of 0.5.
        if (alpha == MaterialDetailsAlpha::Blend) materials_ += ",\"alphaMode\":\"BLEND\"";
        if (alpha == MaterialDetailsAlpha::Mask) materials_ += ",\"alphaMode\":\"MASK\"";
        if (look.doubleSided) materials_ += ",\"doubleSided\":true";
        materials_ += '}';
        const std::string number = std::to_string(materialOf_.size());
        materialOf_[key] = number;
        return number;
    }

    // The object's own offsets are relative to its data block, and base moves them to the block's
    // place in the buffer.
    std::string mesh(const PreparedObject& object, size_t base) {
        const size_t n = object.vertexCount;
        const std::string bounds =
            ",\"min\":" + floats(object.minPosition, 3) + ",\"max\":" + floats(object.maxPosition, 3);
        // Three floats make 12 bytes per position or normal, two make 8 per texture coordinate.
        // The accessors are created once and the finished text is repeated for each primitive, so
        // all primitives share the same vertices. glTF requires bounds for POSITION.
        std::string attributes =
            "{\"POSITION\":" + accessor(view(base + object.positionOffset, 12 * n, ARRAY_BUFFER), FLOAT, n, "VEC3", bounds) +
            ",\"NORMAL\":" + accessor(view(base + object.normalOffset, 12 * n, ARRAY_BUFFER), FLOAT, n, "VEC3", "");
        if (object.hasTexCoords) {
            attributes += ",\"TEXCOORD_0\":" +
                          accessor(view(base + object.texCoordOffset, 8 * n, ARRAY_BUFFER), FLOAT, n, "VEC2", "");
        }
        attributes += '}';
        std::string out = "{\"name\":" + jsonString(object.name) + ",\"primitives\":[";
        for (size_t p = 0; p < object.primitives.size(); ++p) {
            const PreparedPrimitive& primitive = object.primitives[p];
            if (p > 0) out += ',';
            const std::string indices =
                accessor(view(base + primitive.indexOffset, size_t{primitive.indexBytes} * primitive.indexCount,
                              ELEMENT_ARRAY_BUFFER),
                         indexComponentType(primitive.indexBytes), primitive.indexCount, "SCALAR", "");
            out += "{\"attributes\":" + attributes + ",\"indices\":" + indices + ",\"mode\":4";
            if (primitive.materialIndex >= 0) {
                // An object's coordinates can have only one material's placement baked in.
                // Primitives with another material still need the transform written out.
                out += ",\"material\":" +
                       material(primitive.materialIndex, object.hasTexCoords, object.bakedMaterial == primitive.materialIndex);
            }
            out += '}';
        }
        return out + "]}";
    }

    const ConvertedScene& scene_;
    const WriteSettings& settings_;
    std::string stem_;
    std::string views_;
    std::string accessors_;
    std::string materials_;
    int viewCount_ = 0;
    int accessorCount_ = 0;
    struct MaterialKey {
        int32_t index;
        bool textured;
        bool baked;
        // Compares index, then textured, then baked. std::map treats keys as equal when neither is
        // less, so a field left out here would merge different materials.
        bool operator<(const MaterialKey& o) const {
            return index != o.index ? index < o.index : (textured != o.textured ? textured < o.textured : baked < o.baked);
        }
    };
    std::map<MaterialKey, std::string> materialOf_;
    std::map<std::pair<int, int>, int> samplerOf_;
    std::map<std::pair<int32_t, int>, int> textureOf_;
    std::string samplers_;
    std::string textures_;
    bool textureTransform_ = false;
    std::vector<uint8_t> pending_;
};

bool writeBytesWhole(const std::string& path, const uint8_t* data, size_t size, std::string& error) {
    return writeFileWhole(
        path, [&](FILE* file) { return size == 0 || std::fwrite(data, 1, size, file) == size; }, error);
}

// Writes the lowest byte first on any machine, as GLB requires: 258 becomes 2, 1, 0, 0.
void putU32(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

// Works byte by byte, so a UTF-8 character of two bytes becomes two underscores, and different
// texts can end up with the same name. Path separators are replaced as well: "a/b c" gives
// "a_b_c".
std::string safeFileName(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '_' || c == '-';
        out += safe ? c : '_';
    }
    return out.empty() ? std::string("_") : out;
}

// The characters that remain need no percent-encoding, so the same text serves as a file name and
// as a URI in the JSON.
std::string sidecarName(const std::string& outputStem, const std::string& suffix) {
    return safeFileName(outputStem + suffix);
}

std::string gltfDocument(const ConvertedScene& scene, const WriteSettings& settings, const std::string& outputStem,
                         size_t& binLength) {
    DocumentBuilder builder(scene, settings, outputStem);
    return builder.build(binLength);
}

// A GLB is one file. Otherwise the images and the .bin are written before the document that refers
// to them, and a failure on the way deletes what was already made. Paths are added to the list
// only once written.
bool writeGltf(const ConvertedScene& scene, const WriteSettings& settings, const std::string& output,
               std::vector<std::string>& written, std::string& error) {
    const std::string stem = stemPart(output);
    const std::string folder = directoryPart(output);
    size_t binLength = 0;
    std::string document = gltfDocument(scene, settings, stem, binLength);
    const bool glb = settings.format == OutputFormat::Glb;
    // Deletes every path in the list, whoever put it there, so the list must not hold files from
    // earlier work when the call starts.
    auto removeWritten = [&]() {
        for (const std::string& path : written) std::remove(path.c_str());
        written.clear();
    };
    if (glb) {
        while (document.size() % 4 != 0) document += ' ';
        // Counts the 12-byte file header, an 8-byte header per chunk and the padded JSON. A
        // 1004-byte document with 100 binary bytes gives 12 + 8 + 1004 + 8 + 100 = 1132. The sum
        // is 64-bit because GLB stores it in 32 bits, and a larger one must be noticed before the
        // casts below.
        const uint64_t total = 12 + 8 + uint64_t{document.size()} + (binLength > 0 ? 8 + uint64_t{binLength} : 0);
        if (total > UINT32_MAX) {
            error = "the model is too large for one GLB file (4 GiB); write .gltf instead";
            return false;
        }
        // Repeats the layout the document was built with. Passing false here would leave the image
        // offsets empty while emitBin reads them.
        const BinLayout layout = layoutOf(scene, true);
        const bool ok = writeFileWhole(
            output,
            [&](FILE* file) {
                uint8_t header[20];
                std::memcpy(header, "glTF", 4);
                putU32(header + 4, 2);
                putU32(header + 8, static_cast<uint32_t>(total));
                putU32(header + 12, static_cast<uint32_t>(document.size()));
                std::memcpy(header + 16, "JSON", 4);
                if (std::fwrite(header, 1, 20, file) != 20) return false;
                if (std::fwrite(document.data(), 1, document.size(), file) != document.size()) return false;
                // Without data the document declares no buffer, and the binary chunk is omitted to
                // match.
                if (binLength == 0) return true;
                uint8_t binHeader[8];
                putU32(binHeader, static_cast<uint32_t>(binLength));
                // The chunk type is four bytes long, and the zero at the end is part of it.
                std::memcpy(binHeader + 4, "BIN\0", 4);
                if (std::fwrite(binHeader, 1, 8, file) != 8) return false;
                return emitBin(scene, layout, true, [&](const uint8_t* data, size_t size) {
                    return std::fwrite(data, 1, size, file) == size;
                });
            },
            error);
        if (ok) written.push_back(output);
        return ok;
    }
    if (!settings.embed) {
        for (size_t i = 0; i < scene.textures.images.size(); ++i) {
            const ExportedImage& image = scene.textures.images[i];
            const std::string path = folder + DocumentBuilder::imageFileName(stem, scene, i);
            if (!writeBytesWhole(path, image.bytes.data(), image.bytes.size(), error)) {
                removeWritten();
                return false;
            }
            written.push_back(path);
        }
        // With nothing to store, the document names no .bin file, so none is made.
        if (binLength > 0) {
            const BinLayout layout = layoutOf(scene, false);
            const std::string path = folder + sidecarName(stem, ".bin");
            const bool ok = writeFileWhole(
                path,
                [&](FILE* file) {
                    return emitBin(scene, layout, false, [&](const uint8_t* data, size_t size) {
                        return std::fwrite(data, 1, size, file) == size;
                    });
                },
                error);
            if (!ok) {
                removeWritten();
                return false;
            }
            written.push_back(path);
        }
    }
    // The document comes last, so it appears only when every file it refers to is in place.
    if (!writeBytesWhole(output, reinterpret_cast<const uint8_t*>(document.data()), document.size(), error)) {
        removeWritten();
        return false;
    }
    written.push_back(output);
    return true;
}
