# The browser build (emcmake cmake ...): the same sources, built with
# emscripten into stackrun.js + stackrun.wasm + stackrun.data.
#
# - Header-only libraries come from the Debian packages (glm, nlohmann-json,
#   stb), seen through a folder of links so the rest of /usr/include, which is
#   the desktop's C library, stays out of the browser's sysroot.
# - GLFW, WebGL 2 and OpenAL are emscripten's own; navigation calls the
#   Recast/Detour build of npm's @recast-navigation/wasm from JavaScript.
# - The content folder and the font ship as one preloaded package, at
#   /content and at the font's desktop path; the page puts the data folder,
#   /data, on IndexedDB (web/index.html); under node web/node_run.mjs shows
#   the machine's folders to the game.
# - No tests or benchmarks are built here: scripts/web --test runs the browser
#   and node checks against this build.

# Components register themselves from static initialisers: wasm-ld links
# the core library whole, as the desktop linkers do.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE
    "-Wl,--whole-archive" "<LINK_ITEM>" "-Wl,--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

set(BUILD_TESTING OFF CACHE BOOL "" FORCE)
set(STACKRUN_BENCH OFF CACHE BOOL "" FORCE)

set(WEB_HEADERS ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${WEB_HEADERS})
foreach(dir nlohmann glm stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/web (it installs the Debian packages)")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${WEB_HEADERS}/${dir} SYMBOLIC)
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${WEB_HEADERS})
set(GLM_INCLUDE ${WEB_HEADERS})
set(RECAST_INCLUDE ${WEB_HEADERS})
set(RECAST_LIB "")
set(DETOUR_LIB "")
add_library(Threads::Threads INTERFACE IMPORTED)

# The window's libraries: emscripten's GLFW on a WebGL 2 canvas, its OpenAL.
add_library(glfw INTERFACE IMPORTED)
target_link_options(glfw INTERFACE -sUSE_GLFW=3 -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
                    -sFULL_ES3)
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
set(OPENAL_LIBRARY -lopenal)
set(OPENAL_INCLUDE_DIR "")
set(HAVE_WINDOW ON)

# The page ships at -O2: its wasm is within 2% of -O3's size, and the link's
# optimiser takes half the time.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

# Exceptions carry content and script errors to their messages.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

set(STACKRUN_BUILT_IN_CONTENT /content)
set(STACKRUN_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
# The page ships the font cut down to the characters the game draws (the
# character set in src/present/font.cpp, and the rest of Latin-1): 40 KB
# instead of 700 KB.
set(STACKRUN_WEB_FONT_FILE ${CMAKE_BINARY_DIR}/font/DejaVuSans-Bold.ttf)
if(NOT EXISTS ${STACKRUN_WEB_FONT_FILE} OR ${STACKRUN_WEB_FONT} IS_NEWER_THAN ${STACKRUN_WEB_FONT_FILE})
  find_program(PYFTSUBSET pyftsubset)
  if(NOT PYFTSUBSET)
    message(FATAL_ERROR "pyftsubset is missing: run scripts/web (it installs Debian's fonttools)")
  endif()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/font)
  execute_process(
    COMMAND ${PYFTSUBSET} ${STACKRUN_WEB_FONT}
            "--unicodes=U+0020-007E,U+00A0-00FF,U+2022,U+2026,U+2212,U+20AC,U+2605,U+2606,U+2665,U+2713,U+2715,U+25B6,U+2192"
            --layout-features=* --output-file=${STACKRUN_WEB_FONT_FILE}
    RESULT_VARIABLE subset_result ERROR_VARIABLE subset_error)
  if(subset_result)
    message(FATAL_ERROR "cannot cut down ${STACKRUN_WEB_FONT}: ${subset_error}")
  endif()
endif()

# (SHELL: keeps CMake from folding the repeated --preload-file away.)
function(stackrun_web_executable target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sENVIRONMENT=web,node
    -sEXIT_RUNTIME=1
    -sFORCE_FILESYSTEM=1
    -lidbfs.js -lnodefs.js
    -sMODULARIZE=1 -sEXPORT_NAME=StackRun
    -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,NODEFS,addRunDependency,removeRunDependency,ccall,UTF8ToString
    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library_stackrun.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file ${STACKRUN_WEB_FONT_FILE}@${STACKRUN_WEB_FONT}"
    "SHELL:--exclude-file *.md")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
               ${CMAKE_SOURCE_DIR}/web/library_stackrun.js)
endfunction()

# ---- the page: build-web/site holds everything a browser loads ---------------
# web/make_site.mjs names the files by their hashes, writes the page, the
# service worker and the manifest, and the compressed copies beside them.
set(WEB_SITE ${CMAKE_BINARY_DIR}/site)
find_program(NODE node REQUIRED)
add_custom_target(web_site ALL
  COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/web/make_site.mjs ${CMAKE_BINARY_DIR} ${WEB_SITE}
  COMMENT "The page in ${WEB_SITE}")
add_dependencies(web_site stackrun)

# ---- tests (scripts/web --test) ------------------------------------------------
enable_testing()
set(STACKRUN_NATIVE ${CMAKE_SOURCE_DIR}/build/stackrun CACHE FILEPATH
    "The desktop build's stackrun, whose headless runs node's must match")
add_test(NAME web_headless_matches_desktop
         COMMAND bash ${CMAKE_SOURCE_DIR}/web/headless_test.sh ${STACKRUN_NATIVE}
                 ${CMAKE_BINARY_DIR}/stackrun.js)
add_test(NAME web_browser_plays_by_touch
         COMMAND node ${CMAKE_SOURCE_DIR}/web/browser_test.mjs ${WEB_SITE} ${CMAKE_BINARY_DIR}/shots)
set_tests_properties(web_headless_matches_desktop PROPERTIES TIMEOUT 600)
set_tests_properties(web_browser_plays_by_touch PROPERTIES TIMEOUT 900)
