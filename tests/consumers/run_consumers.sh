#!/bin/bash
# SPDX-License-Identifier: MIT
# Installs the importer library (components dev and lib) into a fresh prefix and builds
# outside programs against that prefix alone: one through find_package (static and shared
# targets, with the library guide's examples), one through pkg-config. Each imports the
# sample models; their lines are compared with the counts the samples are made with. Then an
# outside project adds this source tree with add_subdirectory and builds the same program.
#
# usage: run_consumers.sh installed|subproject BUILD_DIR WORK_DIR SAMPLES_DIR VERSION CMAKE GENERATOR CXX PKG_CONFIG BUILD_TYPE SOURCE_DIR [CXXFLAGS]
# (VERSION is the library's, whose major number is the SONAME)
set -u
mode=$1
shift
build=$1 work=$2 samples=$3 version=$4 cmake=$5 generator=$6 cxx=$7 pkgconfig=$8 buildType=$9
source=${10} flags=${11:-}
here=$(cd "$(dirname "$0")" && pwd)
prefix=$work/prefix
major=${version%%.*}
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
step() { # label, command...
    local label=$1; shift
    if ! "$@" > "$work/$label.log" 2>&1; then
        cat "$work/$label.log"
        fail "$label"
        return 1
    fi
}

expected="bed29.3ds: complete, 9 objects, 4 materials, 26556 faces
Banana.3ds: complete, 2 objects, 2 materials, 10140 faces
missing.3ds: cannot open, 0 objects, 0 materials, 0 faces"
models=("$samples/bed29.3ds" "$samples/Banana.3ds" "$samples/missing.3ds")

# The program's lines, and whether it needs the shared library at run time.
check() { # label, wants-shared (yes/no), program, environment...
    local label=$1 wantsShared=$2 program=$3; shift 3
    local got
    got=$(env "$@" "$program" "${models[@]}")
    [ "$got" = "$expected" ] || fail "$label printed:
$got"
    if readelf -d "$program" | grep -q 'NEEDED.*libimport3ds\.so\.'"$major"; then
        [ "$wantsShared" = yes ] || fail "$label needs libimport3ds.so although it links the static library"
    else
        [ "$wantsShared" = no ] || fail "$label does not need libimport3ds.so.$major"
    fi
    echo "$label: checked"
}

# The library guide's examples, built in DIR, on a sample.
examples() { # label, dir
    local label=$1 dir=$2 got
    got=$("$dir/example_load_path" "$samples/Banana.3ds")
    [ "$got" = "2 objects, 2 materials, 10140 faces" ] || fail "$label: load_path printed: $got"
    got=$("$dir/example_load_bytes" "$samples/Banana.3ds")
    [ "$got" = "2 objects, first: Banana" ] || fail "$label: load_bytes printed: $got"
    got=$("$dir/example_load_stream" <"$samples/Banana.3ds" 2>/dev/null)
    [ "$got" = "Banana: 9900 faces, material Banana Peel, 1 groups
Stem: 240 faces, material Banana Stem, 1 groups" ] || fail "$label: load_stream printed: $got"
    "$dir/example_load_path" "$samples/missing.3ds" >/dev/null 2>&1 && fail "$label: load_path took a missing file"
    echo "$label examples: checked"
}

rm -rf "$work"
mkdir -p "$work"
if [ "$mode" = installed ]; then
    step install-dev "$cmake" --install "$build" --prefix "$prefix" --component dev || exit 1
    step install-lib "$cmake" --install "$build" --prefix "$prefix" --component lib || exit 1

    # The run-time component alone is the shared library and its SONAME link, nothing to build
    # with; the package's own documents (share/doc/PACKAGE/) aside.
    step install-lib-only "$cmake" --install "$build" --prefix "$work/lib-only" --component lib || exit 1
    runtime=$(cd "$work/lib-only" && find . \( -type f -o -type l \) -not -path './share/doc/*' | sort | tr '\n' ' ')
    [ "$runtime" = "./lib/libimport3ds.so.$major ./lib/libimport3ds.so.$version " ] ||
        fail "component lib holds: $runtime"

    # Both libraries export the public API and nothing of the library's insides: every name
    # they define for the linker is in the namespace import3ds, and none is an internal one.
    # Weak names of the static library are left out: they are the inline functions and
    # template instances of the public headers, which every caller holds copies of.
    exported=$(nm -D --defined-only "$prefix/lib/libimport3ds.so.$version" | awk '{print $3}' | c++filt)
    archived=$(nm -g --defined-only "$prefix/lib/libimport3ds.a" | awk 'NF == 3 && $2 !~ /^[WVu]$/ {print $3}' | c++filt)
    for name in 'import3ds::ModelImporter::importFile(import3ds::Model&, char const*)' \
        'import3ds::freeModelArrays(import3ds::Model&)' 'import3ds::isModelSafeToDraw(import3ds::Model const&)' \
        'import3ds::load(char const*, import3ds::LoadOptions const&)'; do
        grep -qxF "$name" <<<"$exported" || fail "the shared library does not export $name"
        grep -qxF "$name" <<<"$archived" || fail "the static library does not define $name"
    done
    for library in shared static; do
        if [ $library = shared ]; then names=$exported; else names=$archived; fi
        if grep -vE '^import3ds::' <<<"$names"; then
            fail "the $library library defines names outside the namespace import3ds (above)"
        fi
        if grep -E '^import3ds::(vec[A-Z]|MaterialIndex|ImporterCore|LoadState|LoadAccess|zeroTail|prefaultPages|newUnzeroedArray|makeFaceGroupsSafe)' <<<"$names"; then
            fail "the $library library exports internal functions (above)"
        fi
    done

    # find_package: the package must be the one just installed, at the project's version.
    if step configure-find-package "$cmake" -S "$here/find_package" -B "$work/find_package" -G "$generator" \
            -DCMAKE_CXX_COMPILER="$cxx" "-DCMAKE_CXX_FLAGS=$flags" -DCMAKE_BUILD_TYPE="$buildType" \
            -DCMAKE_PREFIX_PATH="$prefix" -DEXPECTED_VERSION="$version" &&
        step build-find-package "$cmake" --build "$work/find_package"; then
        grep -q "import3ds $version from $prefix/" "$work/configure-find-package.log" ||
            fail "find_package did not find version $version in $prefix"
        check find_package-static no "$work/find_package/count_static"
        check find_package-shared yes "$work/find_package/count_shared"
        examples "find_package" "$work/find_package/examples"
    fi

    # pkg-config: only the installed tree's .pc file is visible.
    export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
    if pcflags=$("$pkgconfig" --cflags --libs import3ds) && [ "$("$pkgconfig" --modversion import3ds)" = "$version" ]; then
        # shellcheck disable=SC2086 # the flags are words
        if step build-pkg-config "$cxx" $flags "$here/count_model.cpp" -o "$work/count_pkg_config" $pcflags; then
            check pkg-config yes "$work/count_pkg_config" LD_LIBRARY_PATH="$prefix/lib"
        fi
    else
        fail "pkg-config does not give import3ds $version from $prefix"
    fi

fi

# add_subdirectory: the same targets, and nothing else of this project configured or built.
if [ "$mode" = subproject ] && step configure-subproject "$cmake" -S "$here/subproject" -B "$work/subproject" -G "$generator" \
        -DCMAKE_CXX_COMPILER="$cxx" "-DCMAKE_CXX_FLAGS=$flags" -DCMAKE_BUILD_TYPE="$buildType" \
        -DIMPORT3DS_SOURCE="$source" &&
    step build-subproject "$cmake" --build "$work/subproject"; then
    check subproject-static no "$work/subproject/count_static"
    check subproject-shared yes "$work/subproject/count_shared"
    examples "subproject" "$work/subproject/examples"
    grep -q 'Components:' "$work/configure-subproject.log" &&
        ! grep -qE '(3ds-viewer|3ds-inspect|tests) +built' "$work/configure-subproject.log" ||
        fail "the subproject configured more than the library:
$(grep -A20 'Components:' "$work/configure-subproject.log")"
fi

[ "$failures" -eq 0 ] && echo "consumers ($mode): all passed" || echo "consumers ($mode): $failures failed"
[ "$failures" -eq 0 ]
