# Method tables (*.methods) -> generated code, at build time.
#
# zelt_method_tables(<var> SIDE client|server [FROM <folder>] [SUBDIR <name>])
#   Sets <var> to the generated sources of every table found under <folder>
#   (default: contract/, the tables both sides read): for the client side
#   <Class>Client.h/.cpp, for the server side <Class>Stub.h/.cpp, written to
#   ${ZELT_GENERATED_DIR}/<name> (default: proxy for the client, stubs for the
#   server) and included as
#   "<name>/<Class>Client.h". Must be called in the directory whose target
#   compiles the sources (the rule of a custom command and the sources' light
#   compile options live there). With their own options the sources stay out of
#   a library's unity files, so each compiles on its own.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ZELT_METHODGEN ${PROJECT_SOURCE_DIR}/tools/methodgen.py)
set(ZELT_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)

function(zelt_method_tables var)
  cmake_parse_arguments(Z "" "SIDE;FROM;SUBDIR" "" ${ARGN})
  if(NOT Z_FROM)
    set(Z_FROM ${PROJECT_SOURCE_DIR}/contract)
  endif()
  file(GLOB_RECURSE tables CONFIGURE_DEPENDS ${Z_FROM}/*.methods)
  list(SORT tables)
  if(Z_SIDE STREQUAL "client")
    set(sub proxy)
    set(suffix Client)
  else()
    set(sub stubs)
    set(suffix Stub)
  endif()
  if(Z_SUBDIR)
    set(sub ${Z_SUBDIR})
  endif()
  set(outs)
  foreach(table ${tables})
    get_filename_component(cls ${table} NAME_WE)
    set(h ${ZELT_GENERATED_DIR}/${sub}/${cls}${suffix}.h)
    set(c ${ZELT_GENERATED_DIR}/${sub}/${cls}${suffix}.cpp)
    add_custom_command(
      OUTPUT ${h} ${c}
      COMMAND Python3::Interpreter ${ZELT_METHODGEN} --side ${Z_SIDE} --out ${ZELT_GENERATED_DIR}/${sub} ${table}
      DEPENDS ${table} ${ZELT_METHODGEN}
      COMMENT "Generating ${cls}${suffix} from ${cls}.methods"
      VERBATIM)
    list(APPEND outs ${h} ${c})
    set_source_files_properties(${c} PROPERTIES COMPILE_OPTIONS "${ZELT_LIGHT_FLAGS}")
  endforeach()
  set(${var} ${outs} PARENT_SCOPE)
endfunction()
