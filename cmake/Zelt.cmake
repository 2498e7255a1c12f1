# Helpers that keep the per-folder CMake files to a line or two.
#
# zelt_library(<target> DIR <folder> [DEPS <targets...>])
#   One static library per source folder: every .cpp/.h directly in the folder
#   (not below it; a sub-folder is its own library). A folder without sources
#   yet becomes an interface library, so dependents can already name it.
#
# zelt_test(<target> DIR <folder> [DEPS <targets...>] [PCH <headers...>]
#           [SPLIT <suffix> <regex>...])
#   One GoogleTest program per test folder, registered with CTest. GUI code
#   runs on the offscreen platform. PCH names the project's headers (from the
#   source tree) to precompile for the folder's sources (see below). SPLIT makes a large folder several
#   programs that CTest runs side by side, so none comes near its time-out:
#   a source whose file name matches a regex goes to <target>_<suffix> (the
#   first regex that matches wins), every other source to <target> itself,
#   so a new file always lands in exactly one program. <target>_PROGRAMS is
#   set in the caller to the programs made.
#
# zelt_bench(<target> DIR <folder> [SOURCES <files...>] [DEPS <targets...>])
#   One Google Benchmark program per bench folder (or per file given, for a
#   folder that holds several programs); not part of CTest.

set(ZELT_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)

function(_zelt_sources out dir)
  file(GLOB _src CONFIGURE_DEPENDS
       ${dir}/*.cpp ${dir}/*.h ${dir}/*.hpp ${dir}/*.c)
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# Unity builds: a library compiles its sources in batches
# of up to ZELT_UNITY_BATCH files, each batch one translation unit, so the
# Qt and standard headers are parsed once a batch instead of once a file.
# This is what keeps a cold build on two cores within CI's budget; turn it
# off (-DZELT_UNITY=OFF) to chase a compiler message to its own file. Test
# sources are never batched (see "Test programs" below).
#
# A batch is what CMake's UNITY_BUILD makes, written here only because CMake
# (3.25) names each source by its absolute path inside the batch, so a clone
# in another folder (CI's) compiles other text and misses the compiler cache
# on every library batch. Named from the source tree, the batches are the
# same text in every clone. The sources given afterwards with target_sources
# (the generated stubs and proxies, with their own options) stay out, and so
# does a source whose own compile properties are set before zelt_library.
option(ZELT_UNITY "Build libraries as unity batches" ON)
set(ZELT_UNITY_BATCH 8 CACHE STRING "Source files per unity batch")

function(_zelt_unity target)
  set(sources ${ARGN})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  # A source with compile properties of its own compiles on its own, as in
  # CMake's unity builds; its properties must be set before zelt_library.
  foreach(file IN LISTS sources)
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES SKIP_UNITY_BUILD_INCLUSION)
      get_source_file_property(value ${file} ${property})
      if(value)
        list(REMOVE_ITEM sources ${file})
        break()
      endif()
    endforeach()
  endforeach()
  if(NOT ZELT_UNITY OR NOT sources)
    return()
  endif()
  set(batch 0)
  while(sources)
    list(SUBLIST sources 0 ${ZELT_UNITY_BATCH} part)
    list(REMOVE_ITEM sources ${part})
    set(content "/* A unity batch of ${target}, written by cmake/Zelt.cmake. */\n")
    foreach(file IN LISTS part)
      file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${file})
      string(APPEND content "#include \"${name}\"\n")
    endforeach()
    set(unity ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity/unity_${batch}.cxx)
    # Written only when its text changes, so a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT ${unity} CONTENT "${content}" @ONLY)
    set_source_files_properties(${part} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${unity})
    math(EXPR batch "${batch} + 1")
  endwhile()
endfunction()

# Precompiled headers: one copy per kind of target (libraries, the screens
# program; the tests' below), each built once by a target of its own and
# reused by every other (a copy is about 150 MB; building and mapping one per
# target cost more processor time than it saved). The kinds differ in their
# optimisation flags or definitions, so each has its own.
set(ZELT_PCH_HEADERS
    <QtCore/QString> <QtCore/QByteArray> <QtCore/QVariant> <QtCore/QList>
    <QtCore/QDateTime> <QtCore/QHash> <QtCore/QMap> <QtCore/QStringList>
    <vector> <string> <memory> <functional> <stdexcept> <algorithm>)

# Test programs, the screens program and the generated call stubs and proxies
# are compiled lighter than the rest: -O1 keeps the warnings that need the
# optimiser, -g1 keeps backtraces with line numbers; together they cut a test
# source's compile time by about two fifths, and a generated stub's (a switch
# of hundreds of cases, run once a call) by two thirds.
set(ZELT_LIGHT_FLAGS -O1 -g1)

function(_zelt_pch_owner target)
  file(WRITE ${CMAKE_BINARY_DIR}/${target}.cpp "// Builds the shared precompiled header.\n")
  add_library(${target} OBJECT ${CMAKE_BINARY_DIR}/${target}.cpp)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${target} PRIVATE Qt6::Core ${ARGN})
  target_compile_options(${target} PRIVATE ${ZELT_WARNINGS})
  target_precompile_headers(${target} PRIVATE ${ZELT_PCH_HEADERS})
endfunction()

_zelt_pch_owner(zelt_pch_library)
# The screens program: light flags without the test framework's definitions.
_zelt_pch_owner(zelt_pch_light)
target_compile_options(zelt_pch_light PRIVATE ${ZELT_LIGHT_FLAGS})

function(_zelt_pch target owner)
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

function(zelt_library target)
  cmake_parse_arguments(Z "" "DIR" "DEPS" ${ARGN})
  _zelt_sources(src ${Z_DIR})
  list(FILTER src INCLUDE REGEX "\\.(cpp|c)$")
  if(src)
    _zelt_sources(all ${Z_DIR})
    add_library(${target} STATIC ${all})
    target_compile_options(${target} PRIVATE ${ZELT_WARNINGS})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${Z_DEPS})
    _zelt_pch(${target} zelt_pch_library)
    _zelt_unity(${target} ${src})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${Z_DEPS})
  endif()
endfunction()

# Qt's test library without its compile definitions, for the tests and the
# screens program: Qt6::Test puts every target's absolute source and build
# folders on its compile line (QT_TESTCASE_SOURCEDIR, for QFINDTESTDATA, which
# nothing here uses), and each of its sources would then miss the compiler
# cache in any other clone.
add_library(zelt_qttest INTERFACE)
target_include_directories(zelt_qttest SYSTEM INTERFACE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(zelt_qttest INTERFACE QT_TESTLIB_LIB)
target_link_libraries(zelt_qttest INTERFACE $<TARGET_FILE:Qt6::Test> Qt6::Core)

# Test programs. Every test source is a translation unit of its own, as CMake
# builds any source: it compiles with exactly the meaning it has alone, whatever
# it defines or includes, and an edit rebuilds it with nothing re-run by hand.
# (Test sources are not batched: 255 of them keep file-local names that repeat
# from file to file, and a batch can change what such a name means without any
# message.) The cost of a test unit is parsing and instantiating the headers it
# includes, so each test folder compiles with a precompiled header: the shared
# test headers below, and for a folder that names them (PCH in zelt_test) the
# project's headers most of its sources include already, fixtures among them.
# Every source of the folder's programs then sees those headers, as with any
# precompiled header: a name of its own that clashes with one of them fails
# the build. A header listed must be one no source needs to prepare with a
# macro of its own. -DZELT_TEST_PCH=OFF compiles the tests without any.
option(ZELT_TEST_PCH "Compile the test sources with precompiled headers" ON)
set(ZELT_TEST_PCH_HEADERS
    <gtest/gtest.h> <gmock/gmock.h> <QtTest/QTest> <QtTest/QSignalSpy>
    <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QPointer> <QtCore/QTimer>
    <QtCore/QRegularExpression> <QtCore/QScopeGuard> <QtCore/QJsonArray>
    <QtCore/QJsonDocument> <QtCore/QJsonObject> <QtCore/QSet>
    <QtWidgets/QApplication> <QtWidgets/QCheckBox> <QtWidgets/QComboBox>
    <QtWidgets/QDialog> <QtWidgets/QLabel> <QtWidgets/QLineEdit>
    <QtWidgets/QPushButton> <QtWidgets/QTabWidget> <QtWidgets/QTableView>
    <QtWidgets/QToolButton>)

function(_zelt_test_options target deps)
  target_compile_options(${target} PRIVATE ${ZELT_WARNINGS} ${ZELT_LIGHT_FLAGS})
  target_link_libraries(${target} PRIVATE ${deps} zelt_testsupport GTest::gtest GTest::gmock)
endfunction()

# The precompiled header of a test folder, built once by a target of its own
# and reused by each of the folder's programs; the folder's headers are named
# from the source tree, so every clone compiles the same text. Qt's test
# headers read which Qt modules the program links (QT_NETWORK_LIB), and GCC
# refuses a precompiled header built with other such definitions: the shared
# header, whose programs link different modules, leaves them out.
function(_zelt_test_pch owner deps)
  set(headers ${ARGN})
  list(TRANSFORM headers REPLACE "^(.+)$" "\"\\1\"")
  set(common ${ZELT_TEST_PCH_HEADERS})
  if(NOT headers)
    list(FILTER common EXCLUDE REGEX "^<QtTest/")
  endif()
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${owner}.cpp
       CONTENT "// Builds the precompiled header of ${owner}.\n")
  add_library(${owner} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${owner}.cpp)
  set_target_properties(${owner} PROPERTIES AUTOMOC OFF)
  _zelt_test_options(${owner} "${deps};Qt6::Widgets;zelt_qttest")
  target_precompile_headers(${owner} PRIVATE ${ZELT_PCH_HEADERS} ${common} ${headers})
endfunction()

if(ZELT_TEST_PCH)
  _zelt_test_pch(zelt_pch_test "")
endif()

# tests/support/ListedOnce.py checks that each source of a test program is a
# unit of its own and that the program lists each test of its sources once.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(_zelt_test_program target deps pch)
  add_executable(${target} ${ARGN})
  _zelt_test_options(${target} "${deps}")
  if(ZELT_TEST_PCH)
    target_precompile_headers(${target} REUSE_FROM ${pch})
    # moc's file for the program has no use for the test headers (and is
    # nearly empty where the program has no Qt meta-object).
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  set(environment "QT_QPA_PLATFORM=offscreen;ZELT_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 900)
  add_test(NAME ${target}_listed_once
           COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/support/ListedOnce.py
                   ${CMAKE_BINARY_DIR}/compile_commands.json $<TARGET_FILE:${target}> ${ARGN})
  set_tests_properties(${target}_listed_once PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 120)
endfunction()

function(zelt_test target)
  cmake_parse_arguments(Z "" "DIR" "DEPS;SPLIT;PCH" ${ARGN})
  _zelt_sources(src ${Z_DIR})
  list(FILTER src INCLUDE REGEX "\\.cpp$")
  set(pch zelt_pch_test)
  if(Z_PCH AND ZELT_TEST_PCH)
    set(pch ${target}_pch)
    _zelt_test_pch(${pch} "${Z_DEPS}" ${Z_PCH})
  endif()
  set(programs)
  while(Z_SPLIT)
    list(POP_FRONT Z_SPLIT suffix pattern)
    set(part)
    foreach(file IN LISTS src)
      get_filename_component(name ${file} NAME)
      if(name MATCHES "${pattern}")
        list(APPEND part ${file})
      endif()
    endforeach()
    if(part)
      list(REMOVE_ITEM src ${part})
      _zelt_test_program(${target}_${suffix} "${Z_DEPS}" ${pch} ${part})
      list(APPEND programs ${target}_${suffix})
    endif()
  endwhile()
  if(src)
    _zelt_test_program(${target} "${Z_DEPS}" ${pch} ${src})
    list(APPEND programs ${target})
  endif()
  set(${target}_PROGRAMS ${programs} PARENT_SCOPE)
endfunction()

function(zelt_bench target)
  cmake_parse_arguments(Z "" "DIR" "DEPS;SOURCES" ${ARGN})
  if(NOT benchmark_FOUND)
    return()
  endif()
  if(Z_SOURCES)
    list(TRANSFORM Z_SOURCES PREPEND ${Z_DIR}/ OUTPUT_VARIABLE src)
  else()
    _zelt_sources(src ${Z_DIR})
  endif()
  list(FILTER src INCLUDE REGEX "\\.cpp$")
  if(NOT src)
    return()
  endif()
  add_executable(${target} ${src})
  target_compile_options(${target} PRIVATE ${ZELT_WARNINGS})
  target_link_libraries(${target} PRIVATE ${Z_DEPS} benchmark::benchmark)
endfunction()
