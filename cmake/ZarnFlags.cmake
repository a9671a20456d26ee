# Compiler settings shared by every target.
# Floats follow the written operation order: no -ffast-math, no contraction into FMA.
add_compile_options(
  -ffp-contract=off
  -fno-fast-math
  -msse2
  -Wall -Wextra -Wpedantic
  -Wno-unused-parameter
)
# Source paths in assertion texts are relative to the project root. ccache (scripts/build.sh sets
# its base folder to the root) hands the compiler include folders relative to the build folder,
# so a file found through one is named from there: that prefix is taken off as well.
add_compile_options("-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=")
file(RELATIVE_PATH ZARN_SOURCE_FROM_BUILD ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
string(REGEX REPLACE "/$" "" ZARN_SOURCE_FROM_BUILD "${ZARN_SOURCE_FROM_BUILD}")
if(ZARN_SOURCE_FROM_BUILD)
  add_compile_options("-fmacro-prefix-map=${ZARN_SOURCE_FROM_BUILD}/=")
endif()

if(ZARN_WERROR)
  add_compile_options(-Werror)
endif()

set(CMAKE_CXX_FLAGS_RELEASE "-O2")
set(CMAKE_C_FLAGS_RELEASE "-O2")

# A float converted to an integer it does not fit is undefined behaviour that neither compiler's
# -fsanitize=undefined checks: both passes ask for it by name where the compiler has it.
if(ZARN_SANITIZE OR ZARN_FUZZ)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "-fsanitize=float-cast-overflow")
  set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=float-cast-overflow")
  check_cxx_source_compiles("int main(int c, char**) { return int(double(c) * 1.5); }"
    ZARN_HAS_FLOAT_CAST_CHECK)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  set(ZARN_FLOAT_CAST_CHECK "")
  if(ZARN_HAS_FLOAT_CAST_CHECK)
    set(ZARN_FLOAT_CAST_CHECK ",float-cast-overflow")
  endif()
endif()
if(ZARN_SANITIZE)
  # The sanitizer pass looks for memory and undefined-behaviour faults, not speed: -O1 compiles
  # the large render families in about 60 % of the time -O2 takes, and floats round the same.
  # scripts/test.sh builds this pass with clang, whose instrumented builds take about half of
  # gcc's time (and a second compiler reads the code); gcc builds it too.
  set(CMAKE_CXX_FLAGS_RELEASE "-O1")
  set(CMAKE_C_FLAGS_RELEASE "-O1")
  # lld links the instrumented executables in about a third of the time of the default linker.
  find_program(ZARN_LLD ld.lld)
  if(ZARN_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # The plug-in libraries are linked with --no-undefined and are loaded by the test hosts with
    # dlopen: every binary takes the shared sanitizer runtime, found through its run path.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
      OUTPUT_VARIABLE ZARN_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(ZARN_ASAN_RUNTIME_DIR "${ZARN_ASAN_RUNTIME}" DIRECTORY)
    add_link_options(-shared-libsan "-Wl,-rpath,${ZARN_ASAN_RUNTIME_DIR}")
  else()
    # Instrumented code makes gcc report false "maybe uninitialized" inside library headers.
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_compile_options(-fsanitize=address,undefined${ZARN_FLOAT_CAST_CHECK} -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined${ZARN_FLOAT_CAST_CHECK})
  add_link_options(-fsanitize=address,undefined${ZARN_FLOAT_CAST_CHECK})
endif()
if(ZARN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZARN_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # Coverage hooks for libFuzzer in every library; the fuzz binaries add the fuzzer's runtime
  # at link time (-fsanitize=fuzzer), the corpus replays link without it. Line tables only, so
  # that findings name their source lines at little build cost.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined${ZARN_FLOAT_CAST_CHECK}
    -fno-sanitize-recover=undefined${ZARN_FLOAT_CAST_CHECK} -fno-omit-frame-pointer
    -gline-tables-only)
  add_link_options(-fsanitize=address,undefined${ZARN_FLOAT_CAST_CHECK})
endif()
if(ZARN_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Plug-in code must not leak symbols into the host: only marked entries are exported.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
