// SPDX-License-Identifier: MIT
#include "texture3ds/texture_lookup.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

// Entries must be lower case and without the dot, because decodedExtension compares them with a
// lowered extension. Their order has no effect on which file is chosen.
const char* const TEXTURE_EXTENSIONS[] = {"bmp", "png", "jpg", "jpeg", "tga", "gif", "rgb", "rgba", "bw", "sgi"};
const size_t TEXTURE_EXTENSION_COUNT = sizeof TEXTURE_EXTENSIONS / sizeof TEXTURE_EXTENSIONS[0];

// The order is the precedence: tryPlaces stops at the first place that yields a file. An entry
// must be ".", one folder name, or "../" and one folder name, since the part after the prefix is
// matched as a single directory entry.
const char* const TEXTURE_PLACES[] = {".", "textures", "../textures", "maps", "../maps", "images", "../images"};
const size_t TEXTURE_PLACE_COUNT = sizeof TEXTURE_PLACES / sizeof TEXTURE_PLACES[0];

namespace {

// Folds ASCII letters alone, independent of the locale; other bytes, such as those of UTF-8
// letters, must match exactly.
std::string lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The name's folders and file name. A name that could leave the places searched keeps only
// its file name; one that ends in a folder gives nothing.
std::vector<std::string> nameComponents(const std::string& name) {
    std::string rest = name;
    bool escapes = false;
    // A drive prefix marks a path from another machine: "C:\art\wood.bmp" loses "C:" here and ends
    // as just "wood.bmp".
    if (rest.size() >= 2 && rest[1] == ':' &&
        ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
        rest.erase(0, 2);
        escapes = true;
    }
    // Besides refusing a folder name, this ensures that the last component is not empty, which
    // `rest[0]` and `parts.back()` below depend on.
    if (rest.empty() || isSeparator(rest.back())) {
        return {};
    }
    escapes = escapes || isSeparator(rest[0]);
    std::vector<std::string> parts;
    std::string part;
    // The loop runs one step past the end so that the last component is stored too. Doubled
    // separators give an empty part, which is dropped.
    for (size_t i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && !isSeparator(rest[i])) {
            part += rest[i];
            continue;
        }
        escapes = escapes || part == "..";
        if (!part.empty()) {
            parts.push_back(part);
        }
        part.clear();
    }
    if (parts.back() == ".." || parts.back() == ".") {
        return {};
    }
    // "a/../b.png" is cut to "b.png" rather than resolved, so no ".." from a name is ever
    // followed.
    if (escapes) {
        parts.erase(parts.begin(), parts.end() - 1);
    }
    // "./maps/wood.png" becomes "maps" and "wood.png". The file name was checked above not to be
    // ".", so at least one part remains.
    parts.erase(std::remove(parts.begin(), parts.end(), std::string(".")), parts.end());
    return parts;
}

struct Entry {
    std::string name;
    bool directory = false;
    bool file = false;
};

// A folder's entries in byte order, read once per lookup.
class Listings {
public:
    // The returned reference stays valid while other folders are added, because std::map does not
    // move its elements. A folder that is missing or cannot be read is cached as an empty list, so
    // it simply matches nothing.
    const std::vector<Entry>& of(const std::string& dir) {
        auto found = cache_.find(dir);
        if (found != cache_.end()) {
            return found->second;
        }
        std::vector<Entry>& entries = cache_[dir];
        std::error_code ec;
        fs::directory_iterator it(dir, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            Entry e;
            e.name = it->path().filename().string();
            std::error_code statError;
            // status follows symbolic links, so a link to a file counts as a file, and a broken
            // link as neither file nor folder.
            const fs::file_status status = it->status(statError);
            e.directory = fs::is_directory(status);
            e.file = fs::is_regular_file(status);
            entries.push_back(e);
        }
        // Directory order varies between file systems; sorting makes the choice among several
        // case-insensitive matches repeatable.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
        return entries;
    }

private:
    std::map<std::string, std::vector<Entry>> cache_;
};

// "." as the first part disappears, so results read "maps/a.png" and not "./maps/a.png".
std::string join(const std::string& a, const std::string& b) { return a == "." ? b : a + "/" + b; }

// The entry of `dir` named `name` exactly, else ignoring case; empty if none.
std::string matchFolder(Listings& listings, const std::string& dir, const std::string& name) {
    const std::vector<Entry>& entries = listings.of(dir);
    const std::string wanted = lower(name);
    std::string folded;
    for (const Entry& e : entries) {
        if (!e.directory) {
            continue;
        }
        if (e.name == name) {
            return e.name;
        }
        // The scan goes on after a folded match, since an exact one may follow: for "Maps", the
        // entry "MAPS" sorts first but "Maps" must win.
        if (folded.empty() && lower(e.name) == wanted) {
            folded = e.name;
        }
    }
    return folded;
}

// Cuts at the last dot, so "wood.old.bmp" gives "wood.old". A name whose only dot comes first,
// such as ".bmp", is kept whole.
std::string stemOf(const std::string& file) {
    const size_t dot = file.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

bool decodedExtension(const std::string& file) {
    const size_t dot = file.find_last_of('.');
    if (dot == std::string::npos || dot == 0) {
        return false;
    }
    const std::string ext = lower(file.substr(dot + 1));
    for (size_t i = 0; i < TEXTURE_EXTENSION_COUNT; ++i) {
        if (ext == TEXTURE_EXTENSIONS[i]) {
            return true;
        }
    }
    return false;
}

// The three tries at one folder: exact, any letter case, same stem with a decoded extension.
std::string matchFile(Listings& listings, const std::string& dir, const std::string& file) {
    const std::vector<Entry>& entries = listings.of(dir);
    const std::string wanted = lower(file);
    const std::string wantedStem = lower(stemOf(file));
    std::string folded;
    std::string otherExtension;
    for (const Entry& e : entries) {
        if (!e.file) {
            continue;
        }
        if (e.name == file) {
            return e.name;
        }
        const std::string name = lower(e.name);
        if (folded.empty() && name == wanted) {
            folded = e.name;
        }
        // Lets "Wood.tif" find "wood.PNG". With both "wood.bmp" and "wood.png" present, the first
        // in byte order is kept.
        if (otherExtension.empty() && lower(stemOf(e.name)) == wantedStem && decodedExtension(e.name)) {
            otherExtension = e.name;
        }
    }
    // A match of the full name in another case beats one with another extension, wherever the two
    // stand in the listing.
    return folded.empty() ? otherExtension : folded;
}

// Follows `folders` (each matched ignoring case) down from `dir`; false when one is absent.
bool descend(Listings& listings, std::string& dir, std::string& relative, const std::vector<std::string>& folders) {
    // On failure `dir` and `relative` may already have moved part of the way, so the caller starts
    // each place with new ones.
    for (const std::string& folder : folders) {
        const std::string entry = matchFolder(listings, dir, folder);
        if (entry.empty()) {
            return false;
        }
        dir = join(dir, entry);
        relative = join(relative, entry);
    }
    return true;
}

// `parts` must not be empty; its last element is the file and the others are folders to follow
// below each place.
bool tryPlaces(Listings& listings, const std::string& modelDir, const std::vector<std::string>& parts,
               TextureLookup& lookup) {
    const std::string& file = parts.back();
    std::vector<std::string> nameFolders(parts.begin(), parts.end() - 1);
    std::string shown;
    for (const std::string& p : parts) {
        shown += (shown.empty() ? "" : "/") + p;
    }
    for (size_t i = 0; i < TEXTURE_PLACE_COUNT; ++i) {
        const std::string place = TEXTURE_PLACES[i];
        // Noted before any folder is looked at, so the list also names places that do not exist.
        // It shows the name as asked for, not the spelling on disk.
        lookup.tried.push_back(join(place, shown));
        std::string dir = modelDir;
        // Two paths grow side by side: `dir` is the one opened and `relative` the one reported.
        // From "models/car", place "../maps" starts them at "models/car/.." and ".."; if the disk
        // has "Maps", the result is "../Maps/wood.bmp".
        std::string relative = ".";
        std::vector<std::string> folders;
        if (place.rfind("../", 0) == 0) {
            dir = join(dir, "..");
            relative = "..";
            folders.push_back(place.substr(3));
        } else if (place != ".") {
            folders.push_back(place);
        }
        folders.insert(folders.end(), nameFolders.begin(), nameFolders.end());
        if (!descend(listings, dir, relative, folders)) {
            continue;
        }
        const std::string entry = matchFile(listings, dir, file);
        if (!entry.empty()) {
            lookup.relative = join(relative, entry);
            // The model's folder goes in front unless it is ".", and "/" already ends in a
            // separator, so none is added. `modelDir` must not be empty, because its last
            // character is read.
            lookup.path = modelDir == "." ? lookup.relative
                          : modelDir.back() == '/' ? modelDir + lookup.relative
                                                   : modelDir + "/" + lookup.relative;
            return true;
        }
    }
    return false;
}

}  // namespace

// Only '/' separates here, while texture names may also use a backslash. The result is never
// empty, as tryPlaces needs.
std::string directoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

TextureLookup findTexture(const std::string& modelPath, const std::string& name) {
    return findTextureFrom(directoryOf(modelPath), name);
}

// Searches with the name's own folders first, then with the bare file name. For "art/wood.png",
// every place is tried with "art/wood.png" before any is tried with "wood.png".
TextureLookup findTextureFrom(const std::string& modelDir, const std::string& name) {
    TextureLookup lookup;
    const std::vector<std::string> parts = nameComponents(name);
    if (parts.empty()) {
        return lookup;
    }
    Listings listings;
    // A name of one part is not searched again, since the second pass would repeat the first and
    // list each place twice.
    if (tryPlaces(listings, modelDir, parts, lookup) || parts.size() == 1) {
        return lookup;
    }
    // `listings` is shared with the first pass, so folders already read are not read again;
    // `tried` keeps growing.
    tryPlaces(listings, modelDir, {parts.back()}, lookup);
    return lookup;
}

std::string findTextureFile(const std::string& directory, const std::string& name) {
    if (name.empty()) {
        return std::string();
    }
    std::error_code ec;
    const fs::path exact = fs::path(directory) / name;
    // The exact name is tested first, and it may contain folders, unlike the case-insensitive
    // search below.
    if (fs::is_regular_file(exact, ec)) {
        return exact.string();
    }
    // Only a bare file name is matched against the directory's entries.
    if (name.find('/') != std::string::npos) {
        return std::string();
    }
    const std::string wanted = lower(name);
    // Must outlive the loop, which walks a reference into its cache.
    Listings listings;
    for (const Entry& e : listings.of(directory)) {
        if (e.file && lower(e.name) == wanted) {
            return (fs::path(directory) / e.name).string();
        }
    }
    return std::string();
}
