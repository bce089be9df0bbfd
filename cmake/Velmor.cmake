# Build conventions of the project: warnings, sanitizers, and one static
# library per source folder, one test binary per top folder.

set(VELMOR_WARNINGS
    -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wcast-qual
    -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough)
if(VELMOR_WERROR)
    list(APPEND VELMOR_WARNINGS -Werror)
endif()

# ccache when present, unless a launcher is named already: repeated builds
# (a branch switch, a clean build) compile only what changed.
# ccache caches compiles that use a precompiled header only with the
# sloppiness below; a CCACHE_SLOPPINESS of the environment is kept.
if(NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(VELMOR_CCACHE ccache)
    if(VELMOR_CCACHE)
        set(launcher ${VELMOR_CCACHE})
        if(NOT DEFINED ENV{CCACHE_SLOPPINESS})
            set(launcher ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
                ${VELMOR_CCACHE})
        endif()
        set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
        set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
    endif()
endif()

# lld when present: it links the sanitized test binaries several times faster
# than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" VELMOR_HAVE_LLD)
if(VELMOR_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()

if(VELMOR_SANITIZE)
    add_compile_options(-fsanitize=${VELMOR_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=${VELMOR_SANITIZE})
endif()

# A fuzz build instruments the libraries and the fuzz targets for coverage, so
# that the fuzzer sees into the code under test and not only into the fuzz
# target's own file. The build's other programs (the tools run during the
# build, the program, tests and benches) are not instrumented themselves, but
# what they link of the libraries calls the coverage hooks: they link
# libFuzzer's runtime without its main, which holds those hooks and runs no
# fuzzer. A fuzz target links the whole of libFuzzer instead (VELMOR_FUZZ_TARGET).
if(VELMOR_FUZZ)
    execute_process(
        COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.fuzzer_no_main-${CMAKE_SYSTEM_PROCESSOR}.a
        OUTPUT_VARIABLE VELMOR_FUZZER_NO_MAIN OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${VELMOR_FUZZER_NO_MAIN}" OR NOT EXISTS "${VELMOR_FUZZER_NO_MAIN}")
        message(FATAL_ERROR "VELMOR_FUZZ needs clang with libFuzzer "
            "(-DCMAKE_CXX_COMPILER=clang++-16); ${CMAKE_CXX_COMPILER} has no "
            "libclang_rt.fuzzer_no_main")
    endif()
endif()

# velmor_fuzz_instrument(<library>): in a fuzz build, <library> is compiled
# for coverage, and a program that links it and is no fuzz target gets the
# fuzzer's runtime without its main.
function(velmor_fuzz_instrument target)
    if(NOT VELMOR_FUZZ)
        return()
    endif()
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    target_link_libraries(${target} INTERFACE
        "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:VELMOR_FUZZ_TARGET>>>:${VELMOR_FUZZER_NO_MAIN}>")
endfunction()

# Precompiled headers: the standard library and Qt headers that most sources
# include are parsed once per build instead of once per source (GoogleTest's
# too for the tests). Each set is compiled once, in a host target, and the
# other targets reuse it. A precompiled header hides a missing include, so
# the header checks (VELMOR_CHECK_HEADERS) compile without one, and
# scripts/tidy compiles the sources it checks without one.
set(VELMOR_PCH_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstring>
    <functional> <limits> <map> <memory> <mutex> <numbers> <optional> <span>
    <string> <string_view> <utility> <vector>
    <QByteArray> <QDir> <QFile> <QFileInfo> <QImage> <QObject> <QPainter>
    <QPointF> <QRect> <QString> <QStringList>)
set(VELMOR_PCH_TEST_HEADERS ${VELMOR_PCH_HEADERS}
    <set> <thread> <gtest/gtest.h>
    <QApplication> <QComboBox> <QCoreApplication> <QLabel> <QLineEdit>
    <QPushButton> <QTimer> <QWidget>)

# velmor_add_pch_host(<name> HEADERS <headers...> LIBS <targets...>)
# The target that compiles a precompiled header for velmor_use_pch; LIBS give
# it the compile definitions and include folders of the targets that use it.
function(velmor_add_pch_host name)
    cmake_parse_arguments(arg "" "" "HEADERS;LIBS" ${ARGN})
    if(NOT VELMOR_PCH OR VELMOR_FUZZ)
        return()
    endif()
    add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/PchHost.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    target_compile_options(${name} PRIVATE ${VELMOR_WARNINGS})
    target_link_libraries(${name} PRIVATE ${arg_LIBS})
    target_precompile_headers(${name} PRIVATE ${arg_HEADERS})
endfunction()

# velmor_use_pch(<target> <host>): <target>'s sources include <host>'s
# precompiled header first (nothing when the build has none).
function(velmor_use_pch target host)
    if(TARGET ${host})
        target_precompile_headers(${target} REUSE_FROM ${host})
    endif()
endfunction()

velmor_add_pch_host(velmor_pch HEADERS ${VELMOR_PCH_HEADERS}
    LIBS Qt6::Core Qt6::Gui Qt6::Network)

# Unity (jumbo) builds: a library's or test binary's sources are compiled in
# batches, each batch one translation unit, so that the standard library, Qt
# and GoogleTest templates are parsed, instantiated and compiled once per
# batch instead of once per source. cmake/unity_groups.py makes the batches
# at configure time: it never puts two sources that declare the same
# file-local name (in an anonymous namespace, static, or a macro) into one
# batch, so a new source with a helper named like another's lands in another
# batch. What it cannot see (a using directive that makes a later source's
# name ambiguous, a local that shadows another source's file-local name)
# docs/conventions.md says how to mend: rename, or, where renaming is wrong,
# take the source out of the batches (SKIP_UNITY_BUILD_INCLUSION). The header
# checks and the fuzz build compile every file on its own, and so does the
# whole build with VELMOR_UNITY=OFF (to find which source of a batch a
# warning is in, say).
option(VELMOR_UNITY "Compile the libraries and tests in batches of sources" ON)
set(VELMOR_UNITY_BATCH 16 CACHE STRING "Sources of a library per unity batch")
set(VELMOR_UNITY_TEST_BATCH 8 CACHE STRING "Sources of a test binary per unity batch")
find_package(Python3 COMPONENTS Interpreter)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/cmake/unity_groups.py)

# velmor_unity(<target> <batch size> [<group prefix>])
# Puts the project's sources of <target> into clash-free batches named
# <prefix>_<n> (the target's name by default). Without a batch size (0), the
# target only compiles in batches what earlier calls put in groups (a binary
# made of other binaries' sources: their batches, or their parts, are free of
# clashes too).
function(velmor_unity target batch)
    if(NOT VELMOR_UNITY OR VELMOR_FUZZ OR NOT Python3_Interpreter_FOUND)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    if(batch EQUAL 0)
        return()
    endif()
    set(prefix ${target})
    if(ARGC GREATER 2)
        set(prefix ${ARGV2})
    endif()
    get_target_property(sources ${target} SOURCES)
    set(grouped)
    foreach(f IN LISTS sources)
        get_filename_component(f "${f}" ABSOLUTE)
        get_source_file_property(skip "${f}" SKIP_UNITY_BUILD_INCLUSION)
        if(f MATCHES "\\.cpp$" AND f MATCHES "^${PROJECT_SOURCE_DIR}/" AND NOT skip)
            list(APPEND grouped "${f}")
        endif()
    endforeach()
    if(NOT grouped)
        return()
    endif()
    execute_process(
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/unity_groups.py
            ${prefix} ${batch} ${grouped}
        OUTPUT_VARIABLE lines COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" lines "${lines}")
    foreach(line IN LISTS lines)
        if(line MATCHES "^([^ ]+) (.+)$")
            set_source_files_properties("${CMAKE_MATCH_2}" PROPERTIES UNITY_GROUP ${CMAKE_MATCH_1})
        endif()
    endforeach()
endfunction()

# velmor_unity_test_options(<target>): GCC does not warn of a class that
# derives from a type of an anonymous namespace where both are in the main
# file, as a test's TEST_F and its fixture are; in a batch the main file is
# the batch, so the warning would hit every such test.
function(velmor_unity_test_options target)
    get_target_property(unity ${target} UNITY_BUILD)
    if(unity AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# Every library's header checks (VELMOR_CHECK_HEADERS), so that scripts/test
# can build them as a phase of their own; empty without the checks. The same
# for the benchmarks parsed only (VELMOR_BENCH_PARSE_ONLY).
add_custom_target(velmor_header_checks)
add_custom_target(velmor_bench_checks)

# Sources of a folder: its .cpp files, recursively, leaving out every ui/
# sub-folder (those are targets of their own) and any sub-folder named in
# EXCLUDE.
function(velmor_collect_sources out dir)
    cmake_parse_arguments(arg "WITH_UI" "" "EXCLUDE" ${ARGN})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS "${dir}/*.cpp")
    set(kept)
    foreach(f IN LISTS files)
        file(RELATIVE_PATH rel "${dir}" "${f}")
        if(NOT arg_WITH_UI AND (rel MATCHES "(^|/)ui/"))
            continue()
        endif()
        set(skip FALSE)
        foreach(ex IN LISTS arg_EXCLUDE)
            if(rel MATCHES "^${ex}(/|$)")
                set(skip TRUE)
            endif()
        endforeach()
        if(NOT skip)
            list(APPEND kept "${f}")
        endif()
    endforeach()
    set(${out} ${kept} PARENT_SCOPE)
endfunction()

# velmor_add_library(<target> [EXCLUDE <sub-folders or files...>] LIBS <targets...>)
# A static library of the .cpp files of the current folder (ui/ sub-folders
# excluded); headers are found from src/.
function(velmor_add_library target)
    cmake_parse_arguments(arg "" "" "EXCLUDE;LIBS" ${ARGN})
    velmor_collect_sources(sources "${CMAKE_CURRENT_SOURCE_DIR}" EXCLUDE ${arg_EXCLUDE})
    file(GLOB_RECURSE all_headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    # Headers of ui/ sub-folders and of EXCLUDE sub-folders belong to targets
    # of their own: listed here too, AUTOMOC would run moc on their widget
    # classes in this target as well (and header checks would run twice).
    set(headers)
    foreach(h IN LISTS all_headers)
        file(RELATIVE_PATH rel "${CMAKE_CURRENT_SOURCE_DIR}" "${h}")
        set(skip FALSE)
        foreach(ex IN LISTS arg_EXCLUDE)
            if(rel MATCHES "^${ex}/")
                set(skip TRUE)
            endif()
        endforeach()
        if(NOT skip AND NOT rel MATCHES "(^|/)ui/")
            list(APPEND headers "${h}")
        endif()
    endforeach()
    if(NOT sources)
        message(FATAL_ERROR "${target}: ${CMAKE_CURRENT_SOURCE_DIR} holds no sources yet")
    endif()
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${target} PRIVATE ${VELMOR_WARNINGS})
    target_link_libraries(${target} PUBLIC ${arg_LIBS})
    velmor_fuzz_instrument(${target})
    velmor_use_pch(${target} velmor_pch)
    velmor_unity(${target} ${VELMOR_UNITY_BATCH})
    if(VELMOR_CHECK_HEADERS)
        # Every header on its own, without the precompiled header: the
        # library's own compiles include that first, so they check no header.
        foreach(h IN LISTS headers)
            file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/src" "${h}")
            string(MAKE_C_IDENTIFIER "${rel}" id)
            set(check "${CMAKE_CURRENT_BINARY_DIR}/header_checks/${id}.cpp")
            file(WRITE "${check}.in" "#include \"${rel}\"\n")
            configure_file("${check}.in" "${check}" COPYONLY)
            list(APPEND checks "${check}")
        endforeach()
        if(checks)
            add_library(${target}_headers OBJECT ${checks})
            # Compiling a header needs no moc; without AUTOMOC the checks
            # wait only for the generated files of the libraries, not for
            # their build, so scripts/test builds them as a phase of their own.
            set_target_properties(${target}_headers PROPERTIES AUTOMOC OFF)
            # A check is a parse: no code, no sanitizer instrumentation and
            # no debug information, none of which says whether a header
            # compiles on its own (cmake/syntax-check; ccache cannot cache
            # it, and the build tool keeps what has passed).
            set_target_properties(${target}_headers PROPERTIES
                CXX_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/syntax-check)
            target_link_libraries(${target}_headers PRIVATE ${target})
            target_compile_options(${target}_headers PRIVATE ${VELMOR_WARNINGS}
                -fno-sanitize=all -g0)
            add_dependencies(velmor_header_checks ${target}_headers)
        endif()
    endif()
endfunction()

# The GoogleTest suites that <sources> define with TEST, TEST_F and TEST_P, in
# order.
function(velmor_test_suites out)
    set(suites)
    foreach(f IN LISTS ARGN)
        file(STRINGS "${f}" lines REGEX "^TEST(_F|_P)?\\( *[A-Za-z0-9_]+ *,")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^TEST(_F|_P)?\\( *([A-Za-z0-9_]+) *,.*" "\\2" suite "${line}")
            list(APPEND suites ${suite})
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES suites)
    set(${out} ${suites} PARENT_SCOPE)
endfunction()

# velmor_add_test_binary(<folder> [CORE] [PER_SUITE] [TIMEOUT <seconds>] LIBS <targets...>)
# One GoogleTest binary of every .cpp under tests/<folder>, registered with
# CTest under the folder's name and labelled with it. CORE: the folder has no
# widgets, and its tests run under a core application without a display.
# PER_SUITE: CTest runs the binary once per suite (<folder>.<suite>), so that
# the suites of a slow binary run in parallel, and once more as <folder> for
# whatever the suite names do not cover (typed tests, for instance).
# SERIAL: GoogleTest filter patterns of tests that measure the interface's
# lateness; they run as <folder>.serial with nothing else beside them, and
# the folder's other entries leave them out.
# TIMEOUT: the time limit of each entry, so that a test that hangs (a modal
# window nobody answers) fails instead of holding the run: 900 seconds
# unless given, some times what each takes under the sanitizers on two busy
# cores.
function(velmor_add_test_binary folder)
    cmake_parse_arguments(arg "CORE;PER_SUITE" "TIMEOUT" "LIBS;SERIAL" ${ARGN})
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 900)
    endif()
    velmor_collect_sources(sources "${CMAKE_CURRENT_SOURCE_DIR}/${folder}" WITH_UI)
    if(NOT sources)
        return()
    endif()
    set(target test_${folder})
    add_executable(${target} ${sources})
    target_compile_options(${target} PRIVATE ${VELMOR_WARNINGS})
    velmor_unity(${target} ${VELMOR_UNITY_TEST_BATCH} ${folder})
    velmor_unity_test_options(${target})
    if(arg_CORE)
        target_link_libraries(${target} PRIVATE ${arg_LIBS} velmor_test_support_core)
    else()
        target_link_libraries(${target} PRIVATE ${arg_LIBS} velmor_test_support)
        velmor_use_pch(${target} velmor_pch_tests)
    endif()
    set(tests ${folder})
    set(alone)
    if(arg_SERIAL)
        list(JOIN arg_SERIAL ":" alone)
        add_test(NAME ${folder}.serial COMMAND ${target} --gtest_filter=${alone})
        list(APPEND tests ${folder}.serial)
        set(alone ":${alone}")
    endif()
    if(arg_PER_SUITE)
        velmor_test_suites(suites ${sources})
        set(rest)
        foreach(suite IN LISTS suites)
            # A parameterized suite's tests are named <prefix>/<suite>.
            add_test(NAME ${folder}.${suite} COMMAND ${target}
                --gtest_filter=${suite}.*:*/${suite}.*)
            list(APPEND tests ${folder}.${suite})
            list(APPEND rest ${suite}.* */${suite}.*)
        endforeach()
        list(JOIN rest ":" rest)
        add_test(NAME ${folder} COMMAND ${target} --gtest_filter=-${rest}${alone})
    elseif(arg_SERIAL)
        string(SUBSTRING "${alone}" 1 -1 alone)
        add_test(NAME ${folder} COMMAND ${target} --gtest_filter=-${alone})
    else()
        add_test(NAME ${folder} COMMAND ${target})
    endif()
    set_tests_properties(${tests} PROPERTIES
        LABELS ${folder}
        TIMEOUT ${arg_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELMOR_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    if(arg_SERIAL)
        set_tests_properties(${folder}.serial PROPERTIES RUN_SERIAL TRUE)
    endif()
endfunction()

# velmor_add_fuzz_target(<name> SOURCES <files...> LIBS <targets...>)
# A libFuzzer target when VELMOR_FUZZ is on (clang); otherwise a replay
# program that feeds every file of fuzz/corpus/<name>/ to the same entry
# point, registered with CTest so that every seed and found crash stays a test.
function(velmor_add_fuzz_target name)
    cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
    set(target fuzz_${name})
    if(VELMOR_FUZZ)
        add_executable(${target} ${arg_SOURCES})
        set_target_properties(${target} PROPERTIES VELMOR_FUZZ_TARGET ON)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
        target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    else()
        # The replay main is compiled once for all the targets.
        if(NOT TARGET velmor_fuzz_replay_main)
            add_library(velmor_fuzz_replay_main OBJECT ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
            target_compile_options(velmor_fuzz_replay_main PRIVATE ${VELMOR_WARNINGS})
        endif()
        add_executable(${target} ${arg_SOURCES} $<TARGET_OBJECTS:velmor_fuzz_replay_main>)
        velmor_use_pch(${target} velmor_pch)
        add_test(NAME ${target} COMMAND ${target} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
        set_tests_properties(${target} PROPERTIES LABELS fuzz TIMEOUT 600)
    endif()
    target_compile_options(${target} PRIVATE ${VELMOR_WARNINGS})
    target_link_libraries(${target} PRIVATE ${arg_LIBS})
endfunction()

# velmor_add_bench(<name> [OWN_MAIN] SOURCES <files...> LIBS <targets...>)
# OWN_MAIN: the sources have their own main, which runs the benchmarks.
# With VELMOR_BENCH_PARSE_ONLY (the test build, which runs no benchmark) each
# benchmark is an object library whose sources are parsed only, as the header
# checks are: it still fails on a benchmark that no longer compiles, without
# instrumented code and binaries that nothing runs.
function(velmor_add_bench name)
    cmake_parse_arguments(arg "OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
    if(VELMOR_BENCH_PARSE_ONLY)
        add_library(bench_${name} OBJECT ${arg_SOURCES})
        set_target_properties(bench_${name} PROPERTIES AUTOMOC OFF
            CXX_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/syntax-check)
        target_compile_options(bench_${name} PRIVATE ${VELMOR_WARNINGS} -fno-sanitize=all -g0)
        target_link_libraries(bench_${name} PRIVATE ${arg_LIBS} benchmark::benchmark)
        add_dependencies(velmor_bench_checks bench_${name})
        return()
    endif()
    add_executable(bench_${name} ${arg_SOURCES})
    velmor_use_pch(bench_${name} velmor_pch)
    target_compile_options(bench_${name} PRIVATE ${VELMOR_WARNINGS})
    if(arg_OWN_MAIN)
        target_link_libraries(bench_${name} PRIVATE ${arg_LIBS} benchmark::benchmark)
    else()
        target_link_libraries(bench_${name} PRIVATE ${arg_LIBS} benchmark::benchmark_main)
    endif()
endfunction()
