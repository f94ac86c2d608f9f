# Compiler launcher, linker and sanitizers for every target of the tree.

find_program(ZELVO_CCACHE ccache)
if(ZELVO_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER "${ZELVO_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${ZELVO_CCACHE}")
endif()

find_program(ZELVO_MOLD mold)
if(ZELVO_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# Every test program links most of the tree's libraries: with their debug information each is some
# hundreds of megabytes, and a built tree passes 16 GB. The optimised build links them without it
# (the objects keep theirs); the debug builds keep everything.
if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" OR CMAKE_BUILD_TYPE STREQUAL "Release")
  add_link_options(-Wl,--strip-debug)
endif()

if(ZELVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# A fuzz build instruments every target of ours for coverage, not only the fuzz entry points: a
# harness that sees only its own lines cannot steer into the readers it feeds. (FFmpeg, Qt and the
# other system libraries stay uninstrumented.)
if(ZELVO_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()

# Warnings apply to our own targets only (see zelvo_apply_warnings), never to system headers.
set(ZELVO_WARNINGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wimplicit-fallthrough)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND ZELVO_WARNINGS -Wshadow=local)
else()
  list(APPEND ZELVO_WARNINGS -Wshadow-uncaptured-local)
endif()
if(ZELVO_WERROR)
  list(APPEND ZELVO_WARNINGS -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12's flow-based warnings misfire inside libstdc++ at -O2 (vector inserts, optional); they
    # stay visible as warnings but do not fail the optimised build.
    list(APPEND ZELVO_WARNINGS -Wno-error=stringop-overflow -Wno-error=array-bounds -Wno-error=restrict
                               -Wno-error=maybe-uninitialized -Wno-error=free-nonheap-object)
  endif()
endif()
