#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The install and the Debian packages of the release build: installs into a temporary
# prefix and checks what lands there (programs that run from it, man pages, desktop and
# thumbnailer entries, and the library's files when this tree installs them), then builds
# the .debs with cpack and checks their contents and Depends. Run from anywhere.
set -uo pipefail
cd "$(dirname "$0")/../.."

build=build/release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
passed=0
failed=0
step() {  # step NAME STATUS
  if [ "$2" -eq 0 ]; then passed=$((passed + 1)); echo "PASS $1"; else failed=$((failed + 1)); echo "FAIL $1"; fi
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}
has() {  # has LISTING PATTERN: the listing has a line matching the extended regex
  grep -Eq -- "$2" "$1"
}

cmake --preset release >/dev/null && cmake --build --preset release -j "${JOBS:-$(nproc)}" >/dev/null
status=$?
step "build the release preset" $status
[ $status -eq 0 ] || finish

version=$(sed -n 's/^#define V3DS_VERSION "\(.*\)"$/\1/p' $build/generated/v3ds_version.h)
# The library has a version of its own; its major number is the SONAME and the package's.
libversion=$(sed -n 's/^Version: //p' $build/import/import3ds.pc)
major=${libversion%%.*}
components=$(grep -rhoE 'CMAKE_INSTALL_COMPONENT STREQUAL "[A-Za-z_]+"' --include=cmake_install.cmake $build |
  sed 's/.*"\(.*\)"/\1/' | sort -u | tr '\n' ' ')
echo "== version $version, library $libversion, install components: $components"

# Every install rule names its component: one without would be left out of every package.
cmake --install $build --prefix "$work/unspecified" --component Unspecified >/dev/null
[ -z "$(find "$work/unspecified" -type f 2>/dev/null)" ]
step "no file is installed outside the components bin, lib and dev" $?

cmake --install $build --prefix "$prefix" >/dev/null
step "cmake --install into a temporary prefix" $?
(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort) >"$work/installed"
echo "== installed:"
sed 's/^/   /' "$work/installed"

for program in 3ds-viewer 3ds-inspect 3ds-snapshot 3ds-convert; do
  [ -x "$prefix/bin/$program" ] && has "$work/installed" "^share/man/man1/$program\.1\.gz$"
  step "$program and its man page installed" $?
done

# helpOf PROGRAM: its --help, asked without a display (a viewer without --help would try
# to open its window); empty when it has none.
helpOf() {
  env -u DISPLAY timeout 10 "$prefix/bin/$1" --help 2>/dev/null || true
}

# Every page lists every option that the program's --help prints, and every program whose
# --help offers --version prints the project's version with it. A program without --help
# (the viewer, for now) gets a visible line instead.
for program in 3ds-viewer 3ds-inspect 3ds-snapshot 3ds-convert; do
  help=$(helpOf $program)
  if [ -z "$help" ]; then
    echo "---- $program has no --help: its page and --version are not checked against it"
    continue
  fi
  missingOptions=""
  for option in $(grep -oE '(^|[ [])--?[a-z][a-z-]*' <<<"$help" | tr -d ' [' | sort -u); do
    zcat "$prefix/share/man/man1/$program.1.gz" | sed 's/\\-/-/g' | grep -qF -- "$option" || missingOptions+=" $option"
  done
  [ -z "$missingOptions" ] || echo "   not in the page of $program:$missingOptions"
  [ -z "$missingOptions" ]
  step "the man page of $program has every option of its --help" $?
  if grep -q -- '--version' <<<"$help"; then
    [ "$("$prefix/bin/$program" --version)" = "$program $version
Copyright (C) 2026 The 3DS viewer authors. Licence: MIT." ]
    step "$program --version prints $version and the licence" $?
    zcat "$prefix/share/man/man1/$program.1.gz" | grep -A3 '^\.SH COPYRIGHT' | grep -q 'Licence: MIT'
    step "the man page of $program names the licence" $?
  else
    echo "---- $program: its --help offers no --version"
  fi
done

# The licence: the machine-readable copyright file with the MIT text ("Expat" in Debian's
# names) in every component's documentation folder, and the pkg-config file's License field.
licence_text=$(sed -n '/^Permission is hereby granted/,$p' LICENSE | tr -s ' \n' '  ')
for package in viewer3ds libimport3ds$major libimport3ds-dev; do
  copyright=$prefix/share/doc/$package/copyright
  [ -f "$copyright" ] && head -1 "$copyright" | grep -q '^Format: ' &&
    grep -qx 'License: Expat' "$copyright" &&
    [[ "$(sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed 's/^ \.\{0,1\}//' | tr -s ' \n' '  ')" == *"$licence_text"* ]]
  step "$package: installed copyright file names the MIT (Expat) licence with its text" $?
done
pc=$(find "$prefix" -name import3ds.pc | head -1)
[ -n "$pc" ] && grep -qx 'License: MIT' "$pc"
step "import3ds.pc names the licence" $?

samples=$PWD/$build/samples
"$prefix/bin/3ds-inspect" summary "$samples/bed29.3ds" >/dev/null
step "installed 3ds-inspect reads a sample" $?
(cd "$samples" && env -u DISPLAY "$prefix/bin/3ds-snapshot" -s 64 bed29.3ds "$work/thumb.png") &&
  [ "$(head -c 8 "$work/thumb.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ]
step "installed 3ds-snapshot draws a thumbnail without a display" $?

desktop=$prefix/share/applications/3ds-viewer.desktop
desktop-file-validate "$desktop" && grep -qx 'Exec=3ds-viewer %F' "$desktop" &&
  grep -qx 'MimeType=image/x-3ds;' "$desktop"
step "desktop entry valid, opens image/x-3ds files with 3ds-viewer" $?
grep -qx 'Exec=3ds-snapshot -s %s %i %o' "$prefix/share/thumbnailers/3ds-snapshot.thumbnailer"
step "thumbnailer entry installed" $?

if [[ " $components " == *" dev "* ]]; then
  has "$work/installed" '^include/import3ds/model_importer\.h$' &&
    has "$work/installed" '^lib[^/]*(/[^/]+)?/libimport3ds\.a$' &&
    has "$work/installed" '^lib[^/]*(/[^/]+)?/cmake/import3ds/import3ds-config\.cmake$' &&
    has "$work/installed" '^lib[^/]*(/[^/]+)?/pkgconfig/import3ds\.pc$'
  step "library headers, static library, CMake package and pkg-config file installed" $?
fi
if [[ " $components " == *" lib "* ]]; then
  has "$work/installed" "^lib[^/]*(/[^/]+)?/libimport3ds\.so\.$major$"
  step "shared library installed with its SONAME link" $?
fi

# The packages, made in a folder of their own so that old ones cannot pass for new ones.
(cd $build && cpack -G DEB -B "$work/debs" >"$work/cpack.log" 2>&1)
status=$?
step "cpack -G DEB" $status
[ $status -eq 0 ] || { tail -20 "$work/cpack.log"; finish; }
debs=$work/debs
ls "$debs"/*.deb | sed 's|.*/|== package |'

# deb_check NAME DEB CONTENT_PATTERN... : the package exists and lists every pattern.
deb_check() {
  local name=$1 deb=$2
  shift 2
  [ -f "$deb" ] || { step "$name built" 1; return; }
  dpkg-deb -c "$deb" | awk '{ if ($(NF-1) == "->") print $(NF-2); else print $NF }' >"$work/$name.contents"
  local missing=""
  for pattern in "$@"; do
    has "$work/$name.contents" "$pattern" || missing+=" $pattern"
  done
  [ -z "$missing" ] || echo "   $name lacks:$missing"
  [ -z "$missing" ]
  step "$name contents" $?
}
# Debian's checker finds no fault in the licence of any package (missing, unknown or
# malformed copyright files); its other remarks are printed, not judged here.
lintian --tag-display-limit 0 "$debs"/*.deb >"$work/lintian.log" 2>&1
sed 's/^/   lintian: /' "$work/lintian.log" | grep -v 'root privileges'
! grep -Ei '^[EW]: .*(copyright|licen[cs]e)' "$work/lintian.log"
step "lintian reports nothing about the packages' copyright or licence" $?
arch=$(dpkg --print-architecture)
full=$version-1

tools=$debs/viewer3ds_${full}_$arch.deb
deb_check viewer3ds "$tools" '^\./usr/bin/3ds-viewer$' '^\./usr/bin/3ds-inspect$' '^\./usr/bin/3ds-snapshot$' \
  '^\./usr/bin/3ds-convert$' '^\./usr/share/man/man1/3ds-convert\.1\.gz$' \
  '^\./usr/share/man/man1/3ds-viewer\.1\.gz$' '^\./usr/share/man/man1/3ds-inspect\.1\.gz$' \
  '^\./usr/share/man/man1/3ds-snapshot\.1\.gz$' '^\./usr/share/applications/3ds-viewer\.desktop$' \
  '^\./usr/share/thumbnailers/3ds-snapshot\.thumbnailer$' '^\./usr/share/doc/viewer3ds/copyright$' \
  '^\./usr/share/doc/viewer3ds/changelog\.Debian\.gz$'
depends=$(dpkg-deb -f "$tools" Depends)
echo "   Depends: $depends"
missing=""
for library in libc6 libstdc\\+\\+6 libglut3\\.12 libosmesa6 libpng16-16 'libglu1-mesa \| libglu1' libopengl0; do
  [[ ", $depends," =~ ", "$library[\ ,] ]] || missing+=" $library"
done
[ -z "$missing" ] || echo "   missing in Depends:$missing"
[ -z "$missing" ]
step "viewer3ds Depends on the libraries its programs link" $?
dpkg-deb -x "$tools" "$work/tools-root" && file "$work/tools-root/usr/bin/"* | grep -v ', stripped' | grep -q . && status=1 || status=0
step "viewer3ds programs are stripped" $status

if [[ " $components " == *" lib "* ]]; then
  lib=$debs/libimport3ds${major}_${full}_$arch.deb
  deb_check libimport3ds$major "$lib" "^\./usr/lib/[^ ]*libimport3ds\.so\.$major\$" \
    "^\./usr/lib/[^ ]*libimport3ds\.so\.$libversion\$" "^\./usr/share/doc/libimport3ds$major/copyright\$"
  dpkg-deb -f "$lib" Depends | grep -q 'libc6' && dpkg-deb -I "$lib" shlibs | grep -q "libimport3ds $major libimport3ds$major" &&
    dpkg-deb -I "$lib" triggers | grep -qx 'activate-noawait ldconfig'
  step "libimport3ds$major Depends computed, shlibs file and ldconfig trigger" $?
fi
if [[ " $components " == *" dev "* ]]; then
  dev=$debs/libimport3ds-dev_${full}_$arch.deb
  deb_check libimport3ds-dev "$dev" '^\./usr/include/import3ds/model_importer\.h$' '^\./usr/lib/[^ ]*libimport3ds\.a$' \
    '^\./usr/lib/[^ ]*cmake/import3ds/import3ds-config\.cmake$' '^\./usr/lib/[^ ]*pkgconfig/import3ds\.pc$'
  # The .pc file must point at /usr/include once installed, not at the build's prefix.
  dpkg-deb -x "$dev" "$work/dev-root"
  pc=$(find "$work/dev-root" -name import3ds.pc | head -1)
  includedir=$(PKG_CONFIG_LIBDIR=$(dirname "$pc") pkg-config --variable=includedir import3ds)
  includedir=$(realpath -m "$includedir")
  echo "   import3ds.pc includedir: $includedir"
  [ "$includedir" = /usr/include ] || [ "$includedir" = "$work/dev-root/usr/include" ]
  step "libimport3ds-dev pkg-config file points at the installed headers" $?
  if [[ " $components " == *" lib "* ]]; then
    dpkg-deb -f "$dev" Depends | grep -qF "libimport3ds$major (= $full)"
    step "libimport3ds-dev Depends on libimport3ds$major of the same version" $?
  fi
fi

finish
