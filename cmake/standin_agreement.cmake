# brenna_standin_agreement(OUT HEADER...): writes the C++ file OUT that, compiled
# against Windows' own headers (the Windows build), checks that the stand-in's
# declarations in the given headers agree with Windows':
# - every function declared with a calling convention (WINAPI, WINAPIV, APIENTRY,
#   CALLBACK) is declared again as the stand-in has it: a differing signature is a
#   conflicting declaration, a function Windows' headers lack an undeclared name;
# - every numeric constant has the stand-in's value;
# - every function-pointer type is the same type;
# - every plain typedef has the same size and signedness (the integer types agree in
#   size, not in name: DWORD is unsigned long there, uint32_t here);
# - every record's fields are Windows' fields of those names, of agreeing types, in
#   the same order with nothing between them or after the last;
# - every record size and field offset the stand-in asserts holds.
# A name in BRENNA_STANDIN_ONLY is the stand-in's own (not one of Windows') and is skipped,
# with every assertion that names it.
# brenna_standin_fields(STATEMENT FIELDS OK): appends the fields of one field
# statement ("TYPE a, *b, c[N]") to FIELDS as "TYPE DIMS|name"; clears OK when the
# statement is not one it can read.
function(brenna_standin_fields statement fields_var ok_var)
  set(fields ${${fields_var}})
  if(statement MATCHES "[():]|(^| )(struct|union|enum) ")
    set(${ok_var} OFF PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "," ";" parts "${statement}")
  list(POP_FRONT parts head)
  string(STRIP "${head}" head)
  if(NOT head MATCHES "^(.*[A-Za-z0-9_])( +[*]*| *[*]+)([A-Za-z_][A-Za-z0-9_]*(\\[[^]]*\\])*)$")
    set(${ok_var} OFF PARENT_SCOPE)
    return()
  endif()
  set(type "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" stars)
  list(PREPEND parts "${stars}${CMAKE_MATCH_3}")
  foreach(p IN LISTS parts)
    string(STRIP "${p}" p)
    if(NOT p MATCHES "^([*]*) *([A-Za-z_][A-Za-z0-9_]*)((\\[[^]]*\\])*)$")
      set(${ok_var} OFF PARENT_SCOPE)
      return()
    endif()
    list(APPEND fields "${type} ${CMAKE_MATCH_1}${CMAKE_MATCH_3}|${CMAKE_MATCH_2}")
  endforeach()
  set(${fields_var} ${fields} PARENT_SCOPE)
endfunction()

function(brenna_standin_agreement out)
  set(body "// Generated from the stand-in's headers: checks that they agree with Windows'.\n")
  string(APPEND body "#include <windows.h>\n#include <commctrl.h>\n#include <prsht.h>\n#include <compstui.h>\n#include <commdlg.h>\n#include <shellapi.h>\n#include <winspool.h>\n#include <lmcons.h>\n#include <winddi.h>\n#include <winddiui.h>\n#include <prntfont.h>\n#include <cstddef>\n#include <cstdint>\n")
  string(APPEND body "#include <type_traits>\n\n")
  string(APPEND body "namespace brenna_standin_agreement {\n")
  # Two types agree when they are the same, or are integer or floating types of one
  # size and signedness, or (records, handles) are of one size; constness must match.
  string(APPEND body "template <typename A, typename B> constexpr bool Agree()\n{\n"
         "    if constexpr (std::is_const_v<A> != std::is_const_v<B>)\n        return false;\n"
         "    else if constexpr (std::is_same_v<std::remove_cv_t<A>, std::remove_cv_t<B>>)\n        return true;\n"
         "    else if constexpr (std::is_void_v<A> || std::is_void_v<B>)\n        return false;\n"
         "    else if constexpr (std::is_arithmetic_v<A> || std::is_arithmetic_v<B>)\n"
         "        return std::is_arithmetic_v<A> == std::is_arithmetic_v<B> && sizeof(A) == sizeof(B) &&\n"
         "               std::is_signed_v<A> == std::is_signed_v<B> && std::is_floating_point_v<A> == std::is_floating_point_v<B>;\n"
         "    else\n        return sizeof(A) == sizeof(B);\n}\n"
         "// Where a field of the given alignment goes after one ending at offset + size.\n"
         "constexpr std::size_t After(std::size_t offset, std::size_t size, std::size_t align, std::size_t recordAlign)\n{\n"
         "    std::size_t a = align < recordAlign ? align : recordAlign;\n"
         "    return (offset + size + a - 1) / a * a;\n}\n"
         "}  // namespace brenna_standin_agreement\n"
         "using brenna_standin_agreement::After;\nusing brenna_standin_agreement::Agree;\n")
  foreach(header IN LISTS ARGN)
    get_filename_component(hname ${header} NAME)
    file(READ ${header} text)
    # Comments out, continued lines joined; square brackets hidden from list handling.
    string(REGEX REPLACE "//[^\n]*" "" text "${text}")
    string(REGEX REPLACE "\\\\\n" " " text "${text}")
    string(REPLACE "[" "<LSQ>" text "${text}")
    string(REPLACE "]" "<RSQ>" text "${text}")
    string(APPEND body "\n// ${hname}\n")

    # Numeric constants: #define NAME value, the value a literal with optional cast.
    string(REGEX MATCHALL "#define [A-Z_][A-Z0-9_]*[ \t]+[^\n]*" defines "${text}")
    foreach(d IN LISTS defines)
      if(NOT d MATCHES "^#define ([A-Z_][A-Z0-9_]*)[ \t]+(.*)$")
        continue()
      endif()
      set(name "${CMAKE_MATCH_1}")
      string(STRIP "${CMAKE_MATCH_2}" value)
      if(name IN_LIST BRENNA_STANDIN_ONLY)
        continue()
      endif()
      if(value MATCHES "^\\(*(\\([A-Z_]+\\))?\\(*-?(0x[0-9A-Fa-f]+|[0-9]+)[uUlL]*\\)*$")
        string(APPEND body "static_assert(${name} == static_cast<std::remove_cv_t<decltype(${name})>>(${value}), \"${name}\");\n")
      endif()
    endforeach()

    # Statements: preprocessor lines out, then split at semicolons.
    string(REGEX REPLACE "#[^\n]*" "" code "${text}")
    string(REGEX REPLACE "[\n\t ]+" " " code "${code}")
    string(REPLACE "{" ";{;" code "${code}")
    string(REPLACE "}" ";};" code "${code}")
    set(record "")
    foreach(s IN LISTS code)
      string(STRIP "${s}" s)
      string(REPLACE "<LSQ>" "[" s "${s}")
      string(REPLACE "<RSQ>" "]" s "${s}")
      # Records (typedef struct TAG { fields } NAME, *PNAME): each field is Windows'
      # field of that name, of an agreeing type, placed where the one before it ends,
      # and the record ends where its last field does. A record with nested records,
      # bit-fields or function pointers is left to its asserted sizes.
      if(record STREQUAL "open")
        if(s STREQUAL "{")
          set(record fields)
          set(depth 1)
          set(fields "")
          set(record_ok ON)
          continue()
        endif()
        set(record "")
      elseif(record STREQUAL "fields")
        if(s STREQUAL "{")
          math(EXPR depth "${depth} + 1")
          set(record_ok OFF)
        elseif(s STREQUAL "}")
          math(EXPR depth "${depth} - 1")
          if(depth EQUAL 0)
            set(record name)
          endif()
        elseif(depth EQUAL 1 AND NOT s STREQUAL "")
          brenna_standin_fields("${s}" fields record_ok)
        endif()
        continue()
      elseif(record STREQUAL "name")
        set(record "")
        string(REGEX REPLACE ",.*$" "" rname "${s}")
        string(STRIP "${rname}" rname)
        if(record_ok AND fields AND rname MATCHES "^[A-Za-z_][A-Za-z0-9_]*$" AND NOT rname IN_LIST BRENNA_STANDIN_ONLY)
          set(previous "")
          foreach(f IN LISTS fields)
            string(REPLACE "|" ";" f "${f}")
            list(GET f 0 ftype)
            list(GET f 1 fname)
            string(APPEND body "static_assert(Agree<decltype(${rname}::${fname}), ${ftype}>(), \"${rname}::${fname}\");\n")
            if(previous STREQUAL "")
              string(APPEND body "static_assert(offsetof(${rname}, ${fname}) == 0, \"${rname}::${fname}\");\n")
            else()
              string(APPEND body "static_assert(offsetof(${rname}, ${fname}) == After(offsetof(${rname}, ${previous}), sizeof(${rname}::${previous}), alignof(decltype(${rname}::${fname})), alignof(${rname})), \"${rname}::${fname}\");\n")
            endif()
            set(previous "${fname}")
          endforeach()
          string(APPEND body "static_assert(sizeof(${rname}) == After(offsetof(${rname}, ${previous}), sizeof(${rname}::${previous}), alignof(${rname}), alignof(${rname})), \"${rname}\");\n")
        endif()
        continue()
      endif()
      if(s MATCHES "^typedef struct [A-Za-z_][A-Za-z0-9_]*$")
        set(record open)
        continue()
      endif()
      if(s MATCHES "^static_assert\\((.*)\\)$")
        # An assertion on a name of the stand-in's own is left out with the name.
        set(condition "${CMAKE_MATCH_1}")
        set(own OFF)
        foreach(n IN LISTS BRENNA_STANDIN_ONLY)
          if(condition MATCHES "(^|[^A-Za-z0-9_])${n}([^A-Za-z0-9_]|$)")
            set(own ON)
          endif()
        endforeach()
        if(NOT own)
          string(APPEND body "static_assert(${condition}, \"${hname}\");\n")
        endif()
      elseif(s MATCHES "^typedef (.+)\\( *(WINAPI|CALLBACK|APIENTRY|WINAPIV)? *\\* *([A-Za-z_][A-Za-z0-9_]*) *\\) *\\((.*)\\)$")
        set(name "${CMAKE_MATCH_3}")
        if(NOT name IN_LIST BRENNA_STANDIN_ONLY)
          string(APPEND body "static_assert(std::is_same_v<${name}, ${CMAKE_MATCH_1}(${CMAKE_MATCH_2} *)(${CMAKE_MATCH_4})>, \"${name}\");\n")
        endif()
      elseif(s MATCHES "^typedef ([A-Za-z0-9_ ,*]+)$")
        # typedef TYPE NAME, *PNAME, **PPNAME: the type ends at the first name.
        string(REPLACE "," ";" names "${CMAKE_MATCH_1}")
        list(POP_FRONT names head)
        string(STRIP "${head}" head)
        if(NOT head MATCHES "^(.*[A-Za-z0-9_])( +[*]*| *[*]+)([A-Za-z_][A-Za-z0-9_]*)$")
          continue()
        endif()
        set(type "${CMAKE_MATCH_1}")
        string(STRIP "${CMAKE_MATCH_2}" stars)
        list(PREPEND names "${stars}${CMAKE_MATCH_3}")
        if(type MATCHES "^(struct|union|enum)( |$)")
          continue()
        endif()
        foreach(n IN LISTS names)
          string(STRIP "${n}" n)
          string(REGEX REPLACE "^[*]+ *" "" name "${n}")
          if(name IN_LIST BRENNA_STANDIN_ONLY)
            continue()
          endif()
          set(t "${name}")
          set(check "")
          while(n MATCHES "^[*]")
            string(SUBSTRING "${n}" 1 -1 n)
            string(APPEND check "std::is_pointer_v<${t}> && ")
            set(t "std::remove_pointer_t<${t}>")
          endwhile()
          string(APPEND body "static_assert(${check}Agree<${t}, ${type}>(), \"${name}\");\n")
        endforeach()
      elseif(s MATCHES "^(extern \"C\" )?([A-Za-z_][A-Za-z0-9_ \\*]*[ \\*])(WINAPI|WINAPIV|APIENTRY|CALLBACK) ([A-Za-z_][A-Za-z0-9_]*) ?\\((.*)\\)$")
        set(ret "${CMAKE_MATCH_2}")
        set(cc "${CMAKE_MATCH_3}")
        set(name "${CMAKE_MATCH_4}")
        set(params "${CMAKE_MATCH_5}")
        if(NOT name IN_LIST BRENNA_STANDIN_ONLY)
          # At file scope (a C function declared again with other types is an error only
          # there), imported from its DLL as Windows declares it.
          string(APPEND body "namespace brenna_standin_agreement { using ${name} = decltype(&::${name}); }\n")
          string(APPEND body "extern \"C\" __declspec(dllimport) ${ret}${cc} ${name}(${params});\n")
        endif()
      endif()
    endforeach()
  endforeach()
  file(CONFIGURE OUTPUT ${out} CONTENT "${body}")
endfunction()
