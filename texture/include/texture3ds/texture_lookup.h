// SPDX-License-Identifier: MIT
// Where the texture file a material names is looked for. No GL.
//
// Models come from packages laid out by other systems: the name is written in another
// letter case than the file on disk, the file sits in a texture folder beside or above the
// model's, and exporters convert images (.rgb to .tga) but keep the old name. For each place
// in this order:
//
//   the model's folder, textures/, ../textures/, maps/, ../maps/, images/, ../images/
//
// (folders relative to the model's, their names matched ignoring ASCII letter case), three
// tries are made: the name exactly; the name ignoring letter case; the same stem with any
// extension we decode (TEXTURE_EXTENSIONS, ignoring case). The first hit wins; among several
// entries matching one try, the first in byte order.
//
// A name may use '/' or '\' between folders (`maps\wood.tga`): its folders are looked up
// below each place, and if that finds nothing, its bare file name is tried at every place.
// A name never reaches outside the places: a drive letter (`C:`), a leading separator or a
// `..` component reduces it to its bare file name; an exporter wrote the author's own path,
// and only the file name means something on another machine.
#pragma once

#include <string>
#include <vector>

struct TextureLookup {
    std::string path;      // the file found, joined to the model's folder; empty if none
    std::string relative;  // the same, relative to the model's folder ("../textures/a.tga")
    std::vector<std::string> tried;  // every place's name tried, relative to the model's folder
};

// Extensions (lower case, without the dot) of the formats decodeTexture reads.
extern const char* const TEXTURE_EXTENSIONS[];
extern const size_t TEXTURE_EXTENSION_COUNT;

// The places, relative to the model's folder, in the order they are searched.
extern const char* const TEXTURE_PLACES[];
extern const size_t TEXTURE_PLACE_COUNT;

// The directory part of a model path: "." for a bare file name, "/" for a file in the root.
std::string directoryOf(const std::string& path);

// Looks for texture `name` of the model at `modelPath`, as described above.
TextureLookup findTexture(const std::string& modelPath, const std::string& name);

// The same from the model's folder rather than its path.
TextureLookup findTextureFrom(const std::string& modelDirectory, const std::string& name);

// The path of texture `name` in `directory`: the name itself when such a file exists, else
// the entry of the directory whose name equals it ignoring ASCII letter case (the first in
// byte order when several do). Empty when neither exists. One place of findTexture, kept
// for callers that search a single folder.
std::string findTextureFile(const std::string& directory, const std::string& name);
