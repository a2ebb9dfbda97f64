// SPDX-License-Identifier: MIT
// The texture lookup in folders laid out like real packages: the model in models/, its
// textures beside it or in texture folders above it, named in another letter case and
// another extension, with either path separator; names never leave the places searched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support/test_dir.h"
#include "texture3ds/texture_files.h"

namespace {

namespace fs = std::filesystem;

// Builds a small package on disk for each case and asks findTexture for a texture by the name a
// model might carry. The result holds a path to open, the same place relative to the model's
// folder, and the list of places tried. The table of cases fixes which place, spelling and
// extension wins when several files would do, and which names find nothing. Two separate tests
// cover the full search order and a model given without a folder.
struct LookupCase {
    const char* label;
    const char* name;
    std::vector<std::string> onDisk;  // relative to the package's root; the model is models/m.3ds
    const char* found;                // relative to models/; empty: not found
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class FindTexture : public testing::TestWithParam<LookupCase> {};

TEST_P(FindTexture, FindsTheDocumentedPlaceFirst) {
    const LookupCase& c = GetParam();
    TestDir dir;
    // Needed even when a case puts nothing in it, because a result such as
    // models/../Textures/aster1_n.tga can only be opened if models exists.
    fs::create_directories(dir.file("models"));
    for (const std::string& file : c.onDisk) {
        // For an entry ending in a slash, such as models/wood.tga/, the parent path is
        // models/wood.tga, so this call already creates the folder itself.
        fs::create_directories(fs::path(dir.file(file)).parent_path());
        if (file.back() == '/') {
            continue;  // a folder only
        }
        ASSERT_TRUE(dir.write(file, {1, 2, 3}));
    }
    // No such file is written; the lookup works from the model's path alone.
    const std::string model = dir.file("models/m.3ds");
    const TextureLookup lookup = findTexture(model, c.name);
    EXPECT_EQ(lookup.relative, c.found);
    if (c.found[0] != '\0') {
        // The two parts are joined as they are, with any ../ left in place.
        EXPECT_EQ(lookup.path, dir.file("models") + "/" + c.found);
        // Confirms that the reported spelling opens a real file and not a folder.
        EXPECT_TRUE(fs::is_regular_file(lookup.path));
    } else {
        EXPECT_EQ(lookup.path, "");
    }
}

// Within one place the exact name comes first, then another letter case, then another extension,
// and only then the next place. So models/a.png wins over models/textures/a.rgb when a.rgb is
// asked for. Among equals byte order decides: a.png before a.tga. Drive, root and .. parts cut a
// name down to its last component, which is why ..\secret.tga does not reach the file one folder
// up.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindTexture,
    testing::Values(
        LookupCase{"exact_beside_the_model", "wood.bmp", {"models/wood.bmp"}, "wood.bmp"},
        LookupCase{"other_case", "WOOD.BMP", {"models/wood.bmp"}, "wood.bmp"},
        LookupCase{"package_layout", "ASTER1_N.RGB", {"Textures/aster1_n.tga"}, "../Textures/aster1_n.tga"},
        LookupCase{"other_extension", "wood.rgb", {"models/wood.tga"}, "wood.tga"},
        LookupCase{"exact_before_other_case", "wood.tga", {"models/WOOD.TGA", "models/wood.tga"}, "wood.tga"},
        LookupCase{"other_case_before_other_extension", "wood.rgb", {"models/wood.png", "models/WOOD.RGB"},
                   "WOOD.RGB"},
        LookupCase{"extension_beside_before_textures", "a.rgb", {"models/a.png", "models/textures/a.rgb"}, "a.png"},
        LookupCase{"first_in_byte_order", "a.rgb", {"models/a.tga", "models/a.png"}, "a.png"},
        LookupCase{"textures_before_parent_textures", "a.tga", {"models/textures/a.tga", "textures/a.tga"},
                   "textures/a.tga"},
        LookupCase{"parent_textures_before_maps", "a.tga", {"textures/a.tga", "models/maps/a.tga"},
                   "../textures/a.tga"},
        LookupCase{"maps", "a.tga", {"models/MAPS/a.tga", "models/images/a.tga"}, "MAPS/a.tga"},
        LookupCase{"parent_maps", "a.tga", {"Maps/a.tga", "models/images/a.tga"}, "../Maps/a.tga"},
        LookupCase{"images", "a.tga", {"models/Images/a.tga", "images/a.tga"}, "Images/a.tga"},
        LookupCase{"parent_images", "a.tga", {"IMAGES/A.TGA"}, "../IMAGES/A.TGA"},
        LookupCase{"backslash_folder", "maps\\wood.tga", {"models/Maps/Wood.tga"}, "Maps/Wood.tga"},
        LookupCase{"slash_folder_below_textures", "sub/wood.tga", {"textures/sub/wood.tga"},
                   "../textures/sub/wood.tga"},
        LookupCase{"folder_absent_bare_name_found", "sub\\wood.tga", {"textures/wood.png"}, "../textures/wood.png"},
        LookupCase{"drive_path_reduced", "C:\\3dsmax\\maps\\wood.tga", {"models/wood.tga"}, "wood.tga"},
        LookupCase{"absolute_path_reduced", "/usr/share/wood.tga", {"images/wood.tga"}, "../images/wood.tga"},
        LookupCase{"dot_dot_never_walks_up", "..\\secret.tga", {"secret.tga"}, ""},
        LookupCase{"dot_dot_reduced_to_the_name", "../../x/secret.tga", {"models/secret.tga"}, "secret.tga"},
        LookupCase{"dot_components_dropped", ".\\./wood.tga", {"models/wood.tga"}, "wood.tga"},
        LookupCase{"extension_we_cannot_decode", "wood.rgb", {"models/wood.txt", "models/wood.rgb.bak"}, ""},
        LookupCase{"folder_of_that_name", "wood.tga", {"models/wood.tga/"}, ""},
        LookupCase{"texture_folder_is_a_file", "a.tga", {"models/textures"}, ""},
        LookupCase{"name_is_a_folder", "maps\\", {"models/maps/"}, ""},
        LookupCase{"empty_name", "", {"models/wood.tga"}, ""}),
    [](const testing::TestParamInfo<LookupCase>& p) { return std::string(p.param.label); });

// The model's folder is empty, so the search runs to its end.
TEST(FindTexture, ListsEveryPlaceTriedInOrder) {
    TestDir dir;
    const TextureLookup lookup = findTexture(dir.file("m.3ds"), "Maps\\Gone.RGB");
    EXPECT_EQ(lookup.path, "");
    // Seven places are tried with the folder from the name and then the same seven with the bare
    // name, 14 in all. Backslashes become slashes, the requested spelling stays, and other
    // extensions get no entries of their own.
    const std::vector<std::string> tried = {
        "Maps/Gone.RGB", "textures/Maps/Gone.RGB", "../textures/Maps/Gone.RGB", "maps/Maps/Gone.RGB",
        "../maps/Maps/Gone.RGB", "images/Maps/Gone.RGB", "../images/Maps/Gone.RGB",
        "Gone.RGB", "textures/Gone.RGB", "../textures/Gone.RGB", "maps/Gone.RGB",
        "../maps/Gone.RGB", "images/Gone.RGB", "../images/Gone.RGB"};
    EXPECT_EQ(lookup.tried, tried);
}

TEST(FindTexture, ModelInTheWorkingDirectory) {
    TestDir dir;
    fs::create_directories(dir.file("textures"));
    ASSERT_TRUE(dir.write("textures/wood.tga", {1}));
    // The working directory belongs to the whole process, so it is changed just around the lookup
    // and put back before the checks.
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    const TextureLookup lookup = findTexture("m.3ds", "WOOD.RGB");
    fs::current_path(before);
    // With no folder in the model's path both results are the same, without a leading ./ in front.
    EXPECT_EQ(lookup.path, "textures/wood.tga");
    EXPECT_EQ(lookup.relative, "textures/wood.tga");
}

}  // namespace
