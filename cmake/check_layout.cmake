# The layout of the tree against its source map and its include arrows:
#   cmake -DSOURCE_DIR=<repository> -P cmake/check_layout.cmake
# Fails with one line for each of these:
# - a prefix that has no row in docs/SOURCE.md: the prefix of a file name ("gdv" of
#   gdv_pdev.cpp and of gdv.h) in core/, ui/, graphics/, hostmodule/, platform/src/ or
#   makers/, or of a function that a header of the system code declares (prefix_Name);
#   tests/, bench/ and fuzz/ folders and programs' main files left out;
# - a prefix with two rows, or a row naming a header that does not exist;
# - a file under makers/ or platform/ that includes a header of core/, graphics/,
#   hostmodule/ or tools/ (the stand-ins take only their own headers and those of
#   makers/include/);
# - a file of the output channel or the library session (graphics/och*, graphics/pdl*)
#   that includes a header of graphics/job/ or graphics/draw/;
# - a file of graphics/draw/ that includes a header of graphics/job/ other than
#   graphics/job/job_services.h.
# Tests (the tests/ folders) are left out of the include rules: they set up whole jobs.
#
# The rows of docs/SOURCE.md that this reads are those of its tables whose first
# cell holds a prefix in backticks, one row a prefix:
#   | `och` | The document's output channel ... | `och.h` |
#   | Prefix | Role | Header |        (a heading row: no backticks, skipped)
#   |---|---|---|                    (skipped)
# The first cell may name several comma-separated prefixes in backticks (`kernel`,
# `handles`) and add words after them; the third cell names the row's headers in
# backticks (a header is any name ending in .h there: a path from the repository,
# from the module's folder or a file name, found when some file's path ends with
# it); cells after the third are not read. A row without a header names none.

cmake_policy(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<repository> -P check_layout.cmake")
endif()
set(map ${SOURCE_DIR}/docs/SOURCE.md)
set(problems "")
macro(problem text)
  list(APPEND problems "${text}")
endmacro()

# Every source and header of the tree, as paths from the repository.
set(trees core ui graphics hostmodule tools platform makers)
set(all_files "")
foreach(tree IN LISTS trees)
  if(IS_DIRECTORY ${SOURCE_DIR}/${tree})
    file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${tree}/*.h ${SOURCE_DIR}/${tree}/*.hpp
         ${SOURCE_DIR}/${tree}/*.cpp ${SOURCE_DIR}/${tree}/*.c)
    list(APPEND all_files ${found})
  endif()
endforeach()
set(all_headers ${all_files})
list(FILTER all_headers INCLUDE REGEX "\\.(h|hpp)$")

# ---- the rows of the source map ----

file(STRINGS ${map} lines)
set(row_prefixes "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^\\|" OR line MATCHES "^\\|[-| :]*$")
    continue()
  endif()
  # The cells between the bars; a bar inside backticks does not occur in the map.
  string(REGEX REPLACE "^\\|" "" body "${line}")
  string(REPLACE ";" "," body "${body}")
  string(REPLACE "|" ";" cells "${body}")
  list(LENGTH cells count)
  if(count LESS 3)
    continue()
  endif()
  list(GET cells 0 first)
  list(GET cells 2 third)
  string(REGEX MATCHALL "`[^`]+`" spans "${first}")
  if(NOT spans)
    continue()
  endif()
  set(prefixes "")
  foreach(span IN LISTS spans)
    string(REGEX MATCHALL "[a-z][a-z0-9]*" words "${span}")
    list(APPEND prefixes ${words})
  endforeach()
  foreach(prefix IN LISTS prefixes)
    if(prefix IN_LIST row_prefixes)
      problem("docs/SOURCE.md: the prefix `${prefix}` has more than one row")
    endif()
    list(APPEND row_prefixes ${prefix})
  endforeach()
  string(REGEX MATCHALL "`[^`]+\\.h`" headers "${third}")
  foreach(header IN LISTS headers)
    string(REPLACE "`" "" header "${header}")
    string(REPLACE "." "\\." pattern "${header}")
    set(matches ${all_headers})
    list(FILTER matches INCLUDE REGEX "(^|/)${pattern}$")
    if(NOT matches)
      list(JOIN prefixes "`, `" named)
      problem("docs/SOURCE.md: the row of `${named}` names ${header}, which does not exist")
    endif()
  endforeach()
endforeach()

# ---- the prefixes of the system code ----

# The stand-in's folders and the maker's libraries name their files by prefix
# too; a program's main file (name_main.cpp) is no prefix.
set(system_files ${all_files})
list(FILTER system_files INCLUDE REGEX "^(core|ui|graphics|hostmodule|platform/src|makers)/")
list(FILTER system_files EXCLUDE REGEX "(^|/)tests/|(^|/)bench/|(^|/)fuzz/|_main\\.cpp$")
set(used "")
foreach(path IN LISTS system_files)
  get_filename_component(name ${path} NAME)
  if(name MATCHES "^([a-z][a-z0-9]*)[_.]")
    set(prefix ${CMAKE_MATCH_1})
    if(NOT prefix IN_LIST used)
      list(APPEND used ${prefix})
      set(where_${prefix} ${path})
    endif()
  endif()
  # Function prefixes count in the system's headers; the stand-in's private
  # headers share helpers across its files under names of their own.
  if(name MATCHES "\\.h$" AND path MATCHES "^(core|ui|graphics|hostmodule)/")
    file(READ ${SOURCE_DIR}/${path} text)
    string(REGEX REPLACE "//[^\n]*" "" text "${text}")
    string(REGEX MATCHALL "(^|[^A-Za-z0-9_])[a-z][a-z0-9]*_[A-Z][A-Za-z0-9]*[ ]*\\(" calls "${text}")
    foreach(call IN LISTS calls)
      string(REGEX REPLACE "^[^a-z]*([a-z][a-z0-9]*)_.*" "\\1" prefix "${call}")
      if(NOT prefix IN_LIST used)
        list(APPEND used ${prefix})
        string(REGEX REPLACE "^[^a-z]*([a-z][a-z0-9]*_[A-Za-z0-9]*).*" "\\1" call "${call}")
        set(where_${prefix} "${path} (${call})")
      endif()
    endforeach()
  endif()
endforeach()
foreach(prefix IN LISTS used)
  if(NOT prefix IN_LIST row_prefixes)
    problem("docs/SOURCE.md: the prefix `${prefix}` of ${where_${prefix}} has no row")
  endif()
endforeach()

# ---- the include arrows ----

# The files an include of one file can mean: the file beside the includer, else
# every file whose path ends with the included name.
function(resolve_include includer name out)
  get_filename_component(dir ${includer} DIRECTORY)
  if(EXISTS ${SOURCE_DIR}/${dir}/${name} AND NOT IS_DIRECTORY ${SOURCE_DIR}/${dir}/${name})
    file(REAL_PATH ${SOURCE_DIR}/${dir}/${name} real)
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${real})
    set(${out} ${rel} PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "([.+])" "\\\\\\1" pattern "${name}")
  set(matches ${all_headers})
  list(FILTER matches INCLUDE REGEX "(^|/)${pattern}$")
  set(${out} ${matches} PARENT_SCOPE)
endfunction()

# The included names of a file.
function(read_includes path out)
  file(STRINGS ${SOURCE_DIR}/${path} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# The stand-ins: nothing of the system or the tools.
set(standin_files ${all_files})
list(FILTER standin_files INCLUDE REGEX "^(makers|platform)/")
foreach(path IN LISTS standin_files)
  read_includes(${path} names)
  foreach(name IN LISTS names)
    resolve_include(${path} ${name} targets)
    if(NOT targets)
      continue()
    endif()
    set(own ${targets})
    list(FILTER own INCLUDE REGEX "^(makers|platform)/")
    if(NOT own)
      list(GET targets 0 target)
      problem("${path} includes ${name} (${target}): a stand-in takes no header of core/, graphics/, hostmodule/ or tools/")
    endif()
  endforeach()
endforeach()

# The channel and the library session, and the drawing.
set(graphics_files ${all_files})
list(FILTER graphics_files INCLUDE REGEX "^graphics/")
list(FILTER graphics_files EXCLUDE REGEX "(^|/)tests/")
foreach(path IN LISTS graphics_files)
  get_filename_component(name ${path} NAME)
  set(rule "")
  if(path MATCHES "^graphics/(och|pdl)[^/]*$")
    set(rule service)
  elseif(path MATCHES "^graphics/draw/")
    set(rule draw)
  else()
    continue()
  endif()
  read_includes(${path} names)
  foreach(included IN LISTS names)
    resolve_include(${path} ${included} targets)
    list(FILTER targets INCLUDE REGEX "^graphics/")
    foreach(target IN LISTS targets)
      if(rule STREQUAL "service" AND target MATCHES "^graphics/(job|draw)/")
        problem("${path} includes ${included}: the channel and the library session take nothing of job/ or draw/")
      elseif(rule STREQUAL "draw" AND target MATCHES "^graphics/job/" AND NOT target STREQUAL "graphics/job/job_services.h")
        problem("${path} includes ${included}: the drawing reaches the job through job/job_services.h only")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(LENGTH problems count)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "the layout check found ${count} problem(s):\n  ${text}")
endif()
message(STATUS "layout check: ${CMAKE_CURRENT_LIST_FILE} passed")
