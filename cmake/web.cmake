# The browser build (emcmake, from scripts/web): the game alone, linked with
# the static libraries that scripts/web built from Debian's sources into
# VEXEL_WEB_PREFIX. The backend, SQLite, libcurl and the tests stay out.
#
# emcc reads "-lSDL2_mixer" and the like as a request for one of its own
# download-only ports, so every archive is named by its full path here and
# pkg-config is never asked.
if(NOT VEXEL_WEB_PREFIX)
  message(FATAL_ERROR "VEXEL_WEB_PREFIX is not set: build the browser game with scripts/web")
endif()

function(vexel_web_library name)
  cmake_parse_arguments(ARG "" "" "ARCHIVES;INCLUDES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(archives)
  foreach(a ${ARG_ARCHIVES})
    if(NOT EXISTS ${VEXEL_WEB_PREFIX}/lib/${a})
      message(FATAL_ERROR "${VEXEL_WEB_PREFIX}/lib/${a} is missing: run scripts/web again")
    endif()
    list(APPEND archives ${VEXEL_WEB_PREFIX}/lib/${a})
  endforeach()
  set(includes)
  foreach(i ${ARG_INCLUDES})
    list(APPEND includes ${VEXEL_WEB_PREFIX}/include/${i})
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${archives}"
                                           INTERFACE_INCLUDE_DIRECTORIES "${includes}")
endfunction()

# The names the native build gets from find_package and pkg-config.
vexel_web_library(nlohmann_json::nlohmann_json INCLUDES .)
vexel_web_library(ZLIB::ZLIB ARCHIVES libz.a INCLUDES .)
vexel_web_library(PNG::PNG ARCHIVES libpng16.a libz.a INCLUDES . libpng16)
vexel_web_library(PkgConfig::FONT_ENGINE ARCHIVES libharfbuzz.a libfreetype.a INCLUDES freetype2 harfbuzz)
vexel_web_library(PkgConfig::SDL2_FAMILY
  ARCHIVES libSDL2_ttf.a libSDL2_mixer.a libharfbuzz.a libfreetype.a libSDL2.a
  INCLUDES SDL2 freetype2 harfbuzz)
# fetch stands in for libcurl.
add_library(CURL::libcurl INTERFACE IMPORTED GLOBAL)

# clang 14 with libc++ 13: the coroutine header under its experimental name,
# and floating-point <charconv>; see src/web/compat/.
add_compile_options(-isystem ${CMAKE_SOURCE_DIR}/src/web/compat)
# Symmetric transfer between routines is a tail call.
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
# The software renderer's SSE2 paths run as WebAssembly SIMD (every browser
# with tail calls has it): four pixels at a time, as natively.
add_compile_options(-msimd128 -msse2)
add_link_options(-msimd128)
# memcpy and memset become the memory.copy and memory.fill instructions.
# Without them this emscripten's libc copies a word at a time and hands
# every copy of 512 bytes or more to JavaScript (a call out of the module
# for each row of tiles the damage canvas copies back from its cache).
add_compile_options(-mbulk-memory)
add_link_options(-mbulk-memory)
add_compile_definitions(VEXEL_NO_BUNDLED_BACKEND)

# Inside the browser the packaged files sit at fixed places of the virtual
# file system (the data file that scripts/web packs).
set(VEXEL_WEB_ASSETS_DIR "/assets")
set(VEXEL_WEB_GENERATED_ASSETS_DIR "/generated-assets")

# Native sources the browser build replaces with its *_web.cpp files:
# libcurl and the worker threads by fetch, the SDL window by the page's canvas.
set(VEXEL_WEB_REPLACES http_client.cpp thread_pool.cpp sdl_platform.cpp)

# The JSON reader and the routines throw; the browser's own exception
# handling is quicker and smaller than the JavaScript stand-in.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
