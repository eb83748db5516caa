#!/usr/bin/env bash
# Builds the libraries the WebAssembly game links, static, from Debian's own
# sources, into one prefix.
#   build-libs.sh SOURCES_DIR PREFIX JOBS
# SOURCES_DIR holds the unpacked `apt-get source` trees. Only what the game
# uses is switched on: SDL_mixer plays WAV clips, SDL_ttf shapes with
# HarfBuzz, the engine reads PNGs with libpng itself.
set -euo pipefail
src="$1"; prefix="$2"; jobs="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

tree() { ls -d "$src/$1"-*/ | head -n1; }

# lib NAME TREE CMAKE-ARGS...: configure, build and install one library.
lib() {
  local name="$1" dir="$2"; shift 2
  echo "web libraries: $name" >&2
  emcmake cmake -S "$dir" -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="-O2" -DCMAKE_CXX_FLAGS="-O2" "$@" > "$work/$name.log" 2>&1 ||
    { cat "$work/$name.log" >&2; return 1; }
  cmake --build "$work/$name" --parallel "$jobs" >> "$work/$name.log" 2>&1 &&
    cmake --install "$work/$name" >> "$work/$name.log" 2>&1 ||
    { tail -n 60 "$work/$name.log" >&2; return 1; }
}

# Debian's zlib sources lack the files its CMake build asks for on other
# systems: the library is small enough to compile file by file.
zlib_lib() {
  local dir; dir="$(tree zlib)"
  echo "web libraries: zlib" >&2
  mkdir -p "$work/zlib" "$prefix/lib" "$prefix/include"
  local objs=()
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$dir/$f.c" -o "$work/zlib/$f.o"
    objs+=("$work/zlib/$f.o")
  done
  emar rcs "$prefix/lib/libz.a" "${objs[@]}"
  cp "$dir/zlib.h" "$dir/zconf.h" "$prefix/include/"
}
zlib_lib
lib png "$(tree libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" -DM_LIBRARY=
# FreeType reads packed fonts with the zlib above (its own copy would clash with it).
lib freetype "$(tree freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
lib harfbuzz "$(tree harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
  -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF
lib sdl2 "$(tree libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
lib sdl2_ttf "$(tree libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2"
lib sdl2_mixer "$(tree libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2"
