# Shared build rules: tests, driver modules with exact export lists, fuzz targets, benchmarks.
# In the Windows build (BRENNA_WINDOWS) only the modules are built: the helpers for
# tests, fuzz targets and benchmarks add nothing there.

file(REMOVE ${CMAKE_BINARY_DIR}/fuzz_targets.txt)
set(BRENNA_FUZZ_REPLAY_MAIN ${CMAKE_SOURCE_DIR}/cmake/fuzz_replay_main.cpp)

# brenna_use_leak_check_options(TARGET)
# The leak check's options of a sanitized program (cmake/leak_check_options.cpp),
# exported where the sanitizer looks for them.
function(brenna_use_leak_check_options target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/leak_check_options.cpp)
  target_link_options(${target} PRIVATE -Wl,--export-dynamic-symbol=__lsan_default_options)
endfunction()

# brenna_add_test(NAME SOURCES... [LIBS ...] [LABELS ...])
# One GoogleTest program; each test case becomes its own CTest test.
function(brenna_add_test name)
  if(BRENNA_WINDOWS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE brtestsupport ${T_LIBS} GTest::gtest GTest::gtest_main)
  if(BRENNA_SANITIZE)
    brenna_use_leak_check_options(${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES LABELS unit)
  # A list of labels does not pass through the discovery's PROPERTIES: the
  # discovered tests get them from a script CTest runs once it has read the
  # lists of tests, one script a folder, run after the folder's lists.
  if(T_LABELS)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/brenna_test_labels.cmake)
    get_property(started DIRECTORY PROPERTY BRENNA_TEST_LABELS_SCRIPT SET)
    if(NOT started)
      file(WRITE ${script} "")
      set_property(DIRECTORY PROPERTY BRENNA_TEST_LABELS_SCRIPT ${script})
      cmake_language(EVAL CODE "cmake_language(DEFER CALL set_property DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES [[${script}]])")
    endif()
    list(JOIN T_LABELS "\\;" labels)
    file(APPEND ${script} "foreach(t IN LISTS ${name}_TESTS)\n"
                          "  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"unit\\;${labels}\")\n"
                          "endforeach()\n")
  endif()
endfunction()

# The driver files (modules and the maker libraries' stand-ins) are built into one
# stage folder under their Windows names ("brennamod.dll"), from which
# "brenna printer add" and the tests install them into a driver directory.
set(BRENNA_DRIVER_STAGE ${CMAKE_BINARY_DIR}/driver)
# The stand-ins of Windows' own libraries (platform/system/) are built into the
# system stage folder as they lie in System32.
set(BRENNA_SYSTEM_STAGE ${BRENNA_DRIVER_STAGE}/system)
function(brenna_driver_file name)
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".dll"
                        LIBRARY_OUTPUT_DIRECTORY ${BRENNA_DRIVER_STAGE}
                        RUNTIME_OUTPUT_DIRECTORY ${BRENNA_DRIVER_STAGE})
  set_property(GLOBAL APPEND PROPERTY BRENNA_DRIVER_FILES ${name})
endfunction()

# brenna_needs_driver(TARGET...): the targets (those that exist) install the
# built driver files and read the sample models, so these are built before
# them; the models' build runs the brenna command, which takes every driver
# file and the maker's libraries.
function(brenna_needs_driver)
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      add_dependencies(${target} brennagr brennaui brennamod brenna_models)
    endif()
  endforeach()
endfunction()

# The arguments that tell cmake/check_exports.cmake how to read a module's exports.
if(BRENNA_WINDOWS)
  set(BRENNA_EXPORT_CHECK_ARGS -DOBJDUMP=${CMAKE_OBJDUMP} -DNM=${CMAKE_NM})
else()
  set(BRENNA_EXPORT_CHECK_ARGS -DNM=nm)
endif()

# brenna_module_library(NAME EXPORTS FILE [ENTRY FUNCTION] SOURCES... [LIBS ...])
# A shared library that exports exactly the names listed in the exports file
# (one per line) and hides everything else, with a test NAME.exports that checks
# its export table against the list. ENTRY names the module's entry function, the
# one called on process attach and detach: on Windows the C runtime's start calls it
# as DllMain; here the stand-in's loader finds it as the export DllMain. An entry of
# another name (DllInitialize) is bound as DllMain by the linker; it must then be one
# of the listed exports, since the name DllMain takes its visibility.
function(brenna_module_library name)
  cmake_parse_arguments(M "" "EXPORTS;ENTRY" "SOURCES;LIBS" ${ARGN})
  file(STRINGS ${M_EXPORTS} names REGEX "^[A-Za-z_]")
  add_library(${name} SHARED ${M_SOURCES} ${M_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".dll" LINK_DEPENDS ${M_EXPORTS})
  target_link_libraries(${name} PRIVATE ${M_LIBS})
  set(entry_check "")
  if(M_ENTRY AND NOT M_ENTRY STREQUAL "DllMain")
    # After the objects: given before them, mingw's ld links its runtime's default DllMain.
    target_link_libraries(${name} PRIVATE -Wl,--defsym=DllMain=${M_ENTRY})
  endif()
  if(BRENNA_WINDOWS)
    # A module definition file: the DLL exports its names and nothing else (the
    # linker would export every symbol of a module whose file lists none).
    set(def ${CMAKE_CURRENT_BINARY_DIR}/${name}.def)
    list(JOIN names "\n  " body)
    file(CONFIGURE OUTPUT ${def} CONTENT "LIBRARY ${name}.dll\nEXPORTS\n  ${body}\n")
    target_sources(${name} PRIVATE ${def})
    target_link_options(${name} PRIVATE -Wl,--exclude-all-symbols)
    # The C and C++ runtimes and the thread library are linked in, so that the
    # DLL needs nothing beyond Windows' own DLLs.
    target_link_options(${name} PRIVATE -static-libgcc -static-libstdc++ -static)
    # The link map tells whether the module's entry or the C runtime's default
    # became DllMain (a module without its entry still links).
    if(M_ENTRY)
      set(linkmap ${CMAKE_CURRENT_BINARY_DIR}/${name}.linkmap)
      target_link_options(${name} PRIVATE -Wl,-Map=${linkmap})
      set(entry_check -DLINKMAP=${linkmap})
    endif()
  else()
    # The entry is exported too, by the name the stand-in's loader looks for.
    if(M_ENTRY)
      list(APPEND names DllMain)
    endif()
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
    set(body "{\n")
    if(names)
      list(REMOVE_DUPLICATES names)
      list(JOIN names ";\n    " globals)
      string(APPEND body "  global:\n    ${globals};\n")
    endif()
    string(APPEND body "  local: *;\n};\n")
    file(CONFIGURE OUTPUT ${script} CONTENT "${body}")
    target_link_options(${name} PRIVATE -Wl,--version-script=${script})
  endif()
  add_test(NAME ${name}.exports
           COMMAND ${CMAKE_COMMAND} -DLIB=$<TARGET_FILE:${name}> -DLIST=${M_EXPORTS}
                   "-DENTRY=${M_ENTRY}" ${entry_check} ${BRENNA_EXPORT_CHECK_ARGS} -P ${CMAKE_SOURCE_DIR}/cmake/check_exports.cmake)
  set_tests_properties(${name}.exports PROPERTIES LABELS "unit;exports")
endfunction()

# brenna_add_module(NAME EXPORTS FILE [ENTRY FUNCTION] SOURCES... [LIBS ...])
# A driver module: a module library (above) in the driver stage folder.
function(brenna_add_module name)
  brenna_module_library(${name} ${ARGN})
  brenna_driver_file(${name})
endfunction()

# brenna_add_tsan_run(LABEL [TARGET...]): the test LABEL.tsan builds the test
# programs of the label (BRENNA_TESTS_<LABEL>, made so far) and TARGETs with
# ThreadSanitizer and runs the label's tests (cmake/run_tsan.sh), in one build
# folder that every such run shares, one run at a time; skipped when the
# compiler cannot build or run ThreadSanitizer programs.
function(brenna_add_tsan_run label)
  if(BRENNA_WINDOWS OR BRENNA_TSAN)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY BRENNA_TESTS_${label})
  list(APPEND targets ${ARGN})
  add_test(NAME ${label}.tsan
           COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/run_tsan.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/tsan
                   ${CMAKE_CXX_COMPILER} "${targets}" ${label})
  # The time takes the build of the programs too: the graphics run, the longest,
  # took ten minutes on four processors of a loaded machine.
  set_tests_properties(${label}.tsan PROPERTIES LABELS "tsan" SKIP_RETURN_CODE 77 TIMEOUT 1800 RESOURCE_LOCK tsan_build)
endfunction()

# brenna_add_fuzzer(NAME SOURCES... CORPUS DIR [LIBS ...] [DEPENDS ...] [NEEDS_DRIVER])
# The source defines LLVMFuzzerTestOneInput. With BRENNA_FUZZ (clang) a libFuzzer
# program NAME is built; in every build NAME_replay runs each file of the seed
# corpus through the target as an ordinary test, so a crash once found stays fixed.
# DEPENDS names targets the program needs at run time; NEEDS_DRIVER, that it
# installs the built driver files (brenna_needs_driver).
# Beside the corpus folder DIR lies DIR.floor: the least coverage (edges) that a
# CI run of the target must reach, so that a target cannot go blind unnoticed;
# a line "seconds N" there gives a slow target a longer CI run, a line
# "timeout N" a target whose single inputs may run long its own limit.
function(brenna_add_fuzzer name)
  if(BRENNA_WINDOWS)
    return()
  endif()
  cmake_parse_arguments(F "NEEDS_DRIVER" "CORPUS" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name}_replay ${F_SOURCES} ${BRENNA_FUZZ_REPLAY_MAIN})
  target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
  if(F_DEPENDS)
    add_dependencies(${name}_replay ${F_DEPENDS})
  endif()
  if(F_NEEDS_DRIVER)
    brenna_needs_driver(${name}_replay)
  endif()
  add_test(NAME ${name}.corpus COMMAND ${name}_replay ${F_CORPUS})
  set_tests_properties(${name}.corpus PROPERTIES LABELS "unit;fuzz-corpus")
  if(NOT EXISTS ${F_CORPUS}.floor)
    message(FATAL_ERROR "fuzz target ${name}: coverage floor ${F_CORPUS}.floor is missing")
  endif()
  if(BRENNA_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    if(F_DEPENDS)
      add_dependencies(${name} ${F_DEPENDS})
    endif()
    if(F_NEEDS_DRIVER)
      brenna_needs_driver(${name})
    endif()
    # CI runs each listed target briefly from its corpus and checks its floor (see .ci/run).
    file(APPEND ${CMAKE_BINARY_DIR}/fuzz_targets.txt "${name} ${F_CORPUS} ${F_CORPUS}.floor\n")
    if(NOT TARGET fuzzers)
      add_custom_target(fuzzers)
    endif()
    add_dependencies(fuzzers ${name})
  endif()
endfunction()

# brenna_add_benchmark(NAME SOURCES... [LIBS ...] [DEPENDS ...] [NEEDS_DRIVER]): a
# Google Benchmark program, never a test; DEPENDS and NEEDS_DRIVER as for a fuzz target.
function(brenna_add_benchmark name)
  if(NOT BRENNA_BENCHMARKS OR BRENNA_WINDOWS)
    return()
  endif()
  cmake_parse_arguments(B "NEEDS_DRIVER" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${B_SOURCES} ${B_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  if(B_DEPENDS)
    add_dependencies(${name} ${B_DEPENDS})
  endif()
  if(B_NEEDS_DRIVER)
    brenna_needs_driver(${name})
  endif()
endfunction()

# brenna_glob_sources(VAR DIR...): the .cpp files of the folders (not their tests/);
# a generated empty file stands in while a folder has none yet.
function(brenna_glob_sources var)
  set(all "")
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND all ${found})
  endforeach()
  if(NOT all)
    string(MAKE_C_IDENTIFIER "${var}" id)
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${id}_empty.cpp)
    file(CONFIGURE OUTPUT ${empty} CONTENT "// no sources yet\n")
    set(all ${empty})
  endif()
  set(${var} ${all} PARENT_SCOPE)
endfunction()

# brenna_add_tests_in(DIR PREFIX [LIBS...] [LABELS ...] [THREADS stem...] [INCLUDES ...] [NEEDS_DRIVER])
# One test program PREFIX_<stem> per DIR/*_test.cpp, linked with LIBS and
# labelled "unit" and LABELS; INCLUDES are folders of fixture headers it may
# include. NEEDS_DRIVER: the tests install the built driver files and read the
# sample models (brenna_needs_driver). THREADS names the programs (by stem)
# whose tests start threads, themselves or in the code they run: they are
# labelled "threads" too. Each program is listed in the global property
# BRENNA_TESTS_<label> of each of its labels, from which a ThreadSanitizer run
# takes the programs of a label (hostmodule, graphics, threads and ui each have one).
function(brenna_add_tests_in dir prefix)
  if(BRENNA_WINDOWS)
    return()
  endif()
  cmake_parse_arguments(T "NEEDS_DRIVER" "" "LABELS;THREADS;INCLUDES" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  foreach(src IN LISTS tests)
    get_filename_component(stem ${src} NAME_WE)
    set(target ${prefix}_${stem})
    set(labels ${T_LABELS})
    if(stem IN_LIST T_THREADS)
      list(APPEND labels threads)
    endif()
    # A program that starts threads and is in no ThreadSanitizer run's label
    # would leave its races unseen.
    file(STRINGS ${src} starts REGEX "std::thread|std::jthread|std::async|CreateThread|test_thread\\.h|pthread_create")
    set(tsan_labels ${labels})
    list(FILTER tsan_labels INCLUDE REGEX "^(hostmodule|graphics|threads|ui)$")
    if(starts AND NOT tsan_labels)
      message(FATAL_ERROR "${src} starts threads: name ${stem} in THREADS of its brenna_add_tests_in")
    endif()
    brenna_add_test(${target} SOURCES ${src} LIBS ${T_UNPARSED_ARGUMENTS} LABELS ${labels})
    if(T_INCLUDES)
      target_include_directories(${target} PRIVATE ${T_INCLUDES})
    endif()
    if(T_NEEDS_DRIVER)
      brenna_needs_driver(${target})
    endif()
    foreach(label IN LISTS labels)
      set_property(GLOBAL APPEND PROPERTY BRENNA_TESTS_${label} ${target})
    endforeach()
  endforeach()
endfunction()

# maker_exports(TARGET EXPORTS): the shared library TARGET (a maker's library or a
# Windows library of platform/system/) exports exactly the names listed in the
# file EXPORTS (a linker version script made from it), and a test checks the
# built library against the list.
function(maker_exports target exports)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  file(STRINGS ${exports} names REGEX "^[A-Za-z_]")
  set(body "{\n  global:\n")
  foreach(n IN LISTS names)
    string(APPEND body "    ${n};\n")
  endforeach()
  string(APPEND body "  local: *;\n};\n")
  file(CONFIGURE OUTPUT ${script} CONTENT "${body}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${exports})
  target_link_options(${target} PRIVATE -Wl,--version-script=${script})
  add_test(NAME ${target}.exports
           COMMAND ${CMAKE_COMMAND} -DLIB=$<TARGET_FILE:${target}> -DLIST=${exports}
                   -P ${CMAKE_SOURCE_DIR}/cmake/check_exports.cmake)
  set_tests_properties(${target}.exports PROPERTIES LABELS "unit;exports")
endfunction()

# brenna_add_subfolders(): every folder beside the calling CMakeLists.txt that has
# a CMakeLists.txt of its own (one library a folder).
function(brenna_add_subfolders)
  file(GLOB lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(f IN LISTS lists)
    get_filename_component(d ${f} DIRECTORY)
    add_subdirectory(${d})
  endforeach()
endfunction()
