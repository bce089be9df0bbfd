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
if(NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(VELMOR_CCACHE ccache)
    if(VELMOR_CCACHE)
        set(CMAKE_C_COMPILER_LAUNCHER ${VELMOR_CCACHE})
        set(CMAKE_CXX_COMPILER_LAUNCHER ${VELMOR_CCACHE})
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

# A fuzz build instruments every library for coverage, so that the fuzzer sees
# into the code under test and not only into the fuzz target's own file.
if(VELMOR_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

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
            if(rel MATCHES "^${ex}/")
                set(skip TRUE)
            endif()
        endforeach()
        if(NOT skip)
            list(APPEND kept "${f}")
        endif()
    endforeach()
    set(${out} ${kept} PARENT_SCOPE)
endfunction()

# velmor_add_library(<target> [EXCLUDE <sub-folders...>] LIBS <targets...>)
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
    if(VELMOR_CHECK_HEADERS)
        foreach(h IN LISTS headers)
            file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/src" "${h}")
            # A header whose own .cpp includes it first is checked by that
            # .cpp's compile already (scripts/rules.tsv keeps every .cpp so);
            # only the others get a check file of their own.
            string(REGEX REPLACE "\\.h$" ".cpp" own "${h}")
            if(own IN_LIST sources)
                file(STRINGS "${own}" first_include REGEX "^#include " LIMIT_COUNT 1)
                if(first_include STREQUAL "#include \"${rel}\"")
                    continue()
                endif()
            endif()
            string(MAKE_C_IDENTIFIER "${rel}" id)
            set(check "${CMAKE_CURRENT_BINARY_DIR}/header_checks/${id}.cpp")
            file(WRITE "${check}.in" "#include \"${rel}\"\n")
            configure_file("${check}.in" "${check}" COPYONLY)
            list(APPEND checks "${check}")
        endforeach()
        if(checks)
            add_library(${target}_headers OBJECT ${checks})
            target_link_libraries(${target}_headers PRIVATE ${target})
            target_compile_options(${target}_headers PRIVATE ${VELMOR_WARNINGS})
        endif()
    endif()
endfunction()

# The GoogleTest suites that <sources> define with TEST and TEST_F, in order.
function(velmor_test_suites out)
    set(suites)
    foreach(f IN LISTS ARGN)
        file(STRINGS "${f}" lines REGEX "^TEST(_F)?\\( *[A-Za-z0-9_]+ *,")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^TEST(_F)?\\( *([A-Za-z0-9_]+) *,.*" "\\2" suite "${line}")
            list(APPEND suites ${suite})
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES suites)
    set(${out} ${suites} PARENT_SCOPE)
endfunction()

# velmor_add_test_binary(<folder> [CORE] [PER_SUITE] LIBS <targets...>)
# One GoogleTest binary of every .cpp under tests/<folder>, registered with
# CTest under the folder's name and labelled with it. CORE: the folder has no
# widgets, and its tests run under a core application without a display.
# PER_SUITE: CTest runs the binary once per suite (<folder>.<suite>), so that
# the suites of a slow binary run in parallel, and once more as <folder> for
# whatever the suite names do not cover (parameterized tests, for instance).
function(velmor_add_test_binary folder)
    cmake_parse_arguments(arg "CORE;PER_SUITE" "" "LIBS" ${ARGN})
    velmor_collect_sources(sources "${CMAKE_CURRENT_SOURCE_DIR}/${folder}" WITH_UI)
    if(NOT sources)
        return()
    endif()
    set(target test_${folder})
    add_executable(${target} ${sources})
    target_compile_options(${target} PRIVATE ${VELMOR_WARNINGS})
    if(arg_CORE)
        target_link_libraries(${target} PRIVATE ${arg_LIBS} velmor_test_support_core)
    else()
        target_link_libraries(${target} PRIVATE ${arg_LIBS} velmor_test_support)
    endif()
    set(tests ${folder})
    if(arg_PER_SUITE)
        velmor_test_suites(suites ${sources})
        set(rest)
        foreach(suite IN LISTS suites)
            add_test(NAME ${folder}.${suite} COMMAND ${target} --gtest_filter=${suite}.*)
            list(APPEND tests ${folder}.${suite})
            list(APPEND rest ${suite}.*)
        endforeach()
        list(JOIN rest ":" rest)
        add_test(NAME ${folder} COMMAND ${target} --gtest_filter=-${rest})
    else()
        add_test(NAME ${folder} COMMAND ${target})
    endif()
    set_tests_properties(${tests} PROPERTIES
        LABELS ${folder}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELMOR_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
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
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
        target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    else()
        add_executable(${target} ${arg_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
        add_test(NAME ${target} COMMAND ${target} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
        set_tests_properties(${target} PROPERTIES LABELS fuzz)
    endif()
    target_compile_options(${target} PRIVATE ${VELMOR_WARNINGS})
    target_link_libraries(${target} PRIVATE ${arg_LIBS})
endfunction()

# velmor_add_bench(<name> [OWN_MAIN] SOURCES <files...> LIBS <targets...>)
# OWN_MAIN: the sources have their own main, which runs the benchmarks.
function(velmor_add_bench name)
    cmake_parse_arguments(arg "OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
    add_executable(bench_${name} ${arg_SOURCES})
    target_compile_options(bench_${name} PRIVATE ${VELMOR_WARNINGS})
    if(arg_OWN_MAIN)
        target_link_libraries(bench_${name} PRIVATE ${arg_LIBS} benchmark::benchmark)
    else()
        target_link_libraries(bench_${name} PRIVATE ${arg_LIBS} benchmark::benchmark_main)
    endif()
endfunction()
