# Compiler and linker settings for everything in the build, JUCE included.

set(BT6_SANITIZE "" CACHE STRING "Value for -fsanitize=, or empty")
option(BT6_FUZZ "Build the fuzz targets of tests/fuzz (needs clang and BT6_SANITIZE to hold fuzzer-no-link)" OFF)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_OPTIMIZE_DEPENDENCIES ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")

# A plug-in shares its process with strangers, so it exports nothing but its entry points.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# Without fused multiply-adds a render is the same, bit for bit, on every processor.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
add_compile_options(-fPIC -ffp-contract=off -fno-math-errno -pipe)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fvect-cost-model=dynamic)
endif()

if(BT6_SANITIZE)
    add_compile_options(-O1 -g1 -fno-omit-frame-pointer -fsanitize=${BT6_SANITIZE} -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${BT6_SANITIZE})
    add_compile_definitions(BT6_SANITIZED=1)
endif()

find_program(BT6_MOLD mold)
if(BT6_MOLD)
    add_link_options(-fuse-ld=mold)
endif()

# Paths are hashed relative to the checkout, so checkouts in different folders share one cache.
find_program(BT6_CCACHE ccache)
if(BT6_CCACHE)
    set(launcher env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=1 CCACHE_INODECACHE=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime "${BT6_CCACHE}")
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
    add_compile_options(-fpch-preprocess)
endif()

# Our own code links this; third-party code does not.
add_library(bt6_options INTERFACE)
target_include_directories(bt6_options INTERFACE "${PROJECT_SOURCE_DIR}/src")
target_compile_definitions(bt6_options INTERFACE BT6_VERSION="${PROJECT_VERSION}")
target_compile_options(bt6_options INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
# GCC 12 reports overlaps and overflows inside std::string and std::vector that cannot happen.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(bt6_options INTERFACE -Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread)
endif()
if(NOT BT6_SANITIZE)
    target_compile_options(bt6_options INTERFACE -Werror)
endif()
