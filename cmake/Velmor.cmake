# Build conventions of the project: warnings, sanitizers, and one static
# library per source folder, one test binary per top folder.

set(VELMOR_WARNINGS
    -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wcast-qual
    -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough)
if(VELMOR_WERROR)
    list(APPEND VELMOR_WARNINGS -Werror)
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

# velmor_add_test_binary(<folder> [CORE] LIBS <targets...>)
# One GoogleTest binary of every .cpp under tests/<folder>, registered with
# CTest under the folder's name and labelled with it. CORE: the folder has no
# widgets, and its tests run under a core application without a display.
function(velmor_add_test_binary folder)
    cmake_parse_arguments(arg "CORE" "" "LIBS" ${ARGN})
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
    add_test(NAME ${folder} COMMAND ${target})
    set_tests_properties(${folder} PROPERTIES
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
