# Helpers that keep the per-folder CMake files to a line or two.
#
# zelt_library(<target> DIR <folder> [DEPS <targets...>])
#   One static library per source folder: every .cpp/.h directly in the folder
#   (not below it; a sub-folder is its own library). A folder without sources
#   yet becomes an interface library, so dependents can already name it.
#
# zelt_test(<target> DIR <folder> [DEPS <targets...>] [SPLIT <suffix> <regex>...])
#   One GoogleTest program per test folder, registered with CTest. GUI code
#   runs on the offscreen platform. SPLIT makes a large folder several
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
# programs have batches of their own (see _zelt_test_unity below): their table
# structs and fixtures share names from file to file by design.
#
# The batches are written here rather than by CMake's UNITY_BUILD: CMake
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

# Precompiled headers: one copy per kind of target (libraries, tests, screens),
# each built once by a target of its own and reused by every other (a copy is
# about 150 MB; building and mapping one per target cost more processor time
# than it saved). Libraries, tests and the screens program differ in their
# optimisation flags or definitions, so each kind has its own.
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
_zelt_pch_owner(zelt_pch_test GTest::gtest)
target_compile_options(zelt_pch_test PRIVATE ${ZELT_LIGHT_FLAGS})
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

# A test folder's own precompiled header. A client test source spends about
# a third of its compile time parsing its fixture and the project's headers
# under it. The folder's fixture that most of its sources include (directly
# or through another of the folder's headers) goes into a precompiled header
# with the shared headers, gtest and gmock and the Qt widget and test headers
# the tests use most; the sources that include that fixture compile with it,
# the others with zelt_pch_test as before (in an object library linked into
# the same program). So a source never sees a header it does not include
# itself, and a new file, whatever names of its own it has, compiles as it
# would alone. The fixture is named from the source tree, never by an
# absolute path, so every clone builds the same text and shares the compiler
# cache. A folder where fewer than ZELT_TEST_PCH_MIN sources reach its
# fixture has no header of its own: building it would cost more than it
# saves. Off by default since the test sources compile in unity batches:
# a batch parses its fixture once anyway, and the headers' own cost (25-40 s
# each, 13 of them) then outweighed what they saved (measured: the test
# units and headers took a quarter more processor time with them than without).
# -DZELT_TEST_PCH=ON turns the lever on to compare.
option(ZELT_TEST_PCH "A precompiled header per test folder" OFF)
set(ZELT_TEST_PCH_MIN 4 CACHE STRING "Sources that must include a test folder's fixture for a precompiled header of its own")
set(ZELT_TEST_PCH_HEADERS
    <gtest/gtest.h> <gmock/gmock.h> <QtTest/QTest> <QtTest/QSignalSpy>
    <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QPointer> <QtCore/QTimer>
    <QtCore/QRegularExpression> <QtCore/QScopeGuard> <QtCore/QJsonArray>
    <QtCore/QJsonDocument> <QtCore/QJsonObject> <QtCore/QSet>
    <QtWidgets/QApplication> <QtWidgets/QCheckBox> <QtWidgets/QComboBox>
    <QtWidgets/QDialog> <QtWidgets/QLabel> <QtWidgets/QLineEdit>
    <QtWidgets/QPushButton> <QtWidgets/QTabWidget> <QtWidgets/QTableView>
    <QtWidgets/QToolButton>)

# Picks the folder's fixtures and makes a precompiled header for each: the
# header most sources reach, then among the sources left the one most of
# them reach, and so on while one is reached by ZELT_TEST_PCH_MIN sources.
# Sets <out> to the owner targets and <out>_SOURCES_<owner> to the sources
# that compile with each.
function(_zelt_test_pch out target dir deps)
  set(owners)
  set(${out} "" PARENT_SCOPE)
  if(NOT ZELT_TEST_PCH)
    return()
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
  set(remaining ${ARGN})
  # The folder's headers each source reaches (directly or through other test headers).
  foreach(file IN LISTS remaining)
    _zelt_test_reach(reach ${file})
    list(FILTER reach INCLUDE REGEX "^${folder}/[^/]+\\.h$")
    set(reach_${file} ${reach})
  endforeach()
  set(group 1)
  while(remaining)
    set(reached)
    foreach(file IN LISTS remaining)
      list(APPEND reached ${reach_${file}})
    endforeach()
    list(SORT reached)
    set(fixture)
    set(best 0)
    set(last)
    set(count 0)
    foreach(name IN LISTS reached)
      if(name STREQUAL last)
        math(EXPR count "${count} + 1")
      else()
        set(last ${name})
        set(count 1)
      endif()
      if(count GREATER best)
        set(best ${count})
        set(fixture ${name})
      endif()
    endforeach()
    if(best LESS ZELT_TEST_PCH_MIN)
      break()
    endif()
    set(with)
    foreach(file IN LISTS remaining)
      if(fixture IN_LIST reach_${file})
        list(APPEND with ${file})
      endif()
    endforeach()
    list(REMOVE_ITEM remaining ${with})
    # The owner also compiles the fixture once outside the precompiled
    # header, where a warning in it shows: inside, CMake marks it a system
    # header.
    set(owner ${target}_pch${group})
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${owner}.cpp
         CONTENT "// Builds a precompiled header of ${target}.\n")
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${owner}_fixture.cpp
         CONTENT "// Compiles a fixture of ${target} outside its precompiled header.\n#include \"${fixture}\"\n")
    add_library(${owner} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${owner}.cpp ${CMAKE_CURRENT_BINARY_DIR}/${owner}_fixture.cpp)
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${owner}_fixture.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    set_target_properties(${owner} PROPERTIES AUTOMOC OFF)
    target_compile_options(${owner} PRIVATE ${ZELT_WARNINGS} ${ZELT_LIGHT_FLAGS})
    target_link_libraries(${owner} PRIVATE ${deps} zelt_testsupport GTest::gtest GTest::gmock)
    target_precompile_headers(${owner} PRIVATE ${ZELT_PCH_HEADERS} ${ZELT_TEST_PCH_HEADERS} "\"${fixture}\"")
    list(APPEND owners ${owner})
    set(${out}_SOURCES_${owner} ${with} PARENT_SCOPE)
    math(EXPR group "${group} + 1")
  endwhile()
  set(${out} ${owners} PARENT_SCOPE)
endfunction()

# Unity batches of test sources. A test source's file-local helpers (its
# table structs, fixtures and constants) repeat names from file to file, so
# each source in a batch is wrapped in a namespace of its own, named from
# its path: its anonymous namespace, its `using namespace` lines and its
# tests stay its own, and a new file never clashes with the others in its
# batch. The batch first includes every header its sources include (named
# from the source tree), so that the sources' own #include lines, inside the
# namespace, find them already included. A source compiles alone where
# being wrapped could change what it means: one that defines a macro (it
# would reach the next source), specialises a template (a specialisation
# must stay in its template's namespace), defines a printer gtest finds by
# its argument's namespace (PrintTo, operator<<), carries a Qt meta-object
# (its .moc), includes a header conditionally or has compile properties of
# its own. -DZELT_TEST_UNITY=OFF compiles one unit a file, to chase a
# message to its own file.
option(ZELT_TEST_UNITY "Build test sources as unity batches" ON)
set(ZELT_TEST_UNITY_BATCH 8 CACHE STRING "Test source files per unity batch")

# Whether a test source may be wrapped in a batch; if so, sets <includes> to
# the headers it includes, named as the batch must name them.
function(_zelt_test_batchable out includes spaces file)
  set(${out} FALSE PARENT_SCOPE)
  foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(value ${file} ${property})
    if(value)
      return()
    endif()
  endforeach()
  file(STRINGS ${file} lines REGEX
       "^[ \t]*#[ \t]*(define|if|include)|template[ \t]*<>|Q_OBJECT|Q_GADGET|PrintTo|operator[ \t]*<<|^namespace [A-Za-z_]|^(TYPED_)?TEST(_F|_P)?\\(")
  get_filename_component(dir ${file} DIRECTORY)
  set(names)
  set(opened)
  set(tests FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^(TYPED_)?TEST(_F|_P)?\\(")
      set(tests TRUE)
    elseif(line MATCHES "^namespace ([A-Za-z_][A-Za-z_0-9:]*)[ \t]*{")
      # A namespace the source opens, which its headers may open too.
      string(REPLACE "::" ";" parts ${CMAKE_MATCH_1})
      set(prefix)
      foreach(part IN LISTS parts)
        if(prefix)
          string(APPEND prefix "::")
        endif()
        string(APPEND prefix "${part}")
        list(APPEND opened ${prefix})
      endforeach()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      set(name ${CMAKE_MATCH_2})
      if(CMAKE_MATCH_1 STREQUAL "<")
        list(APPEND names "<${name}>")
      elseif(name MATCHES "\\.moc$")
        return()
      elseif(EXISTS ${dir}/${name})
        # A quoted name is looked up beside its source first, as the compiler does.
        file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${dir}/${name})
        list(APPEND names "\"${name}\"")
      else()
        list(APPEND names "\"${name}\"")
      endif()
    else()
      return()
    endif()
  endforeach()
  # A source without tests defines what other sources use (a fixture's
  # helpers): it keeps its names where they are declared.
  if(NOT tests)
    return()
  endif()
  list(REMOVE_DUPLICATES opened)
  set(${out} TRUE PARENT_SCOPE)
  set(${includes} ${names} PARENT_SCOPE)
  set(${spaces} ${opened} PARENT_SCOPE)
endfunction()

# The test headers (under tests/) a file includes directly, named from the
# source tree; a quoted name is looked up beside the file first.
function(_zelt_test_headers out file)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\\.h\"")
  get_filename_component(dir ${file} DIRECTORY)
  set(names)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*" "\\1" name "${line}")
    if(EXISTS ${dir}/${name})
      file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${dir}/${name})
    elseif(NOT EXISTS ${PROJECT_SOURCE_DIR}/${name})
      continue()
    endif()
    if(name MATCHES "^tests/")
      list(APPEND names ${name})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# The test headers a file reaches, through other test headers too, sorted.
function(_zelt_test_reach out file)
  _zelt_test_headers(todo ${file})
  set(seen)
  while(todo)
    list(POP_FRONT todo name)
    if(NOT name IN_LIST seen)
      list(APPEND seen ${name})
      _zelt_test_headers(more ${PROJECT_SOURCE_DIR}/${name})
      list(APPEND todo ${more})
    endif()
  endwhile()
  list(SORT seen)
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Two test fixtures may declare the same names (two component fixtures both
# have componentstest::Tela), and a batch includes its sources' headers
# together. So two test headers (under tests/, reached directly or through
# another) meet in a batch only if some source of the program already
# compiles them together: a batch takes, in turn, the sources whose test
# headers all go with the ones it holds, starting from the source that
# reaches the most.
function(_zelt_test_unity target)
  set(sources ${ARGN})
  if(NOT ZELT_TEST_UNITY)
    return()
  endif()
  set(largest 0)
  set(together)
  foreach(file IN LISTS sources)
    _zelt_test_reach(reach_${file} ${file})
    foreach(a IN LISTS reach_${file})
      foreach(b IN LISTS reach_${file})
        if(a STRLESS b)
          list(APPEND together "${a}|${b}")
        endif()
      endforeach()
    endforeach()
    _zelt_test_batchable(ok includes_${file} spaces_${file} ${file})
    if(ok)
      list(LENGTH reach_${file} size)
      list(APPEND by_size_${size} ${file})
      if(size GREATER largest)
        set(largest ${size})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES together)
  set(batchable)
  foreach(size RANGE ${largest} 0 -1)
    list(APPEND batchable ${by_size_${size}})
  endforeach()
  set(batch 0)
  while(batchable)
    list(POP_FRONT batchable first)
    set(part ${first})
    set(held ${reach_${first}})
    foreach(file IN LISTS batchable)
      list(LENGTH part count)
      if(NOT count LESS ZELT_TEST_UNITY_BATCH)
        break()
      endif()
      set(fits TRUE)
      foreach(a IN LISTS reach_${file})
        if(a IN_LIST held)
          continue()
        endif()
        foreach(b IN LISTS held)
          if(a STRLESS b)
            set(pair "${a}|${b}")
          else()
            set(pair "${b}|${a}")
          endif()
          if(NOT pair IN_LIST together)
            set(fits FALSE)
            break()
          endif()
        endforeach()
        if(NOT fits)
          break()
        endif()
      endforeach()
      if(fits)
        list(APPEND part ${file})
        list(APPEND held ${reach_${file}})
        list(REMOVE_DUPLICATES held)
      endif()
    endforeach()
    list(LENGTH part count)
    if(count LESS 2)
      continue()
    endif()
    list(REMOVE_ITEM batchable ${part})
    set(headers)
    foreach(file IN LISTS part)
      list(APPEND headers ${includes_${file}})
    endforeach()
    list(REMOVE_DUPLICATES headers)
    set(content "/* A unity batch of ${target}, written by cmake/Zelt.cmake. */\n")
    foreach(header IN LISTS headers)
      string(APPEND content "#include ${header}\n")
    endforeach()
    # A source that opens a namespace of its headers (a fixture's) opens,
    # inside its wrapper, one of its own: what the headers declare there is
    # made visible to it, as when it compiles alone.
    foreach(file IN LISTS part)
      foreach(opened IN LISTS spaces_${file})
        string(APPEND content "namespace ${opened} {}\n")
      endforeach()
    endforeach()
    foreach(file IN LISTS part)
      file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${file})
      string(MAKE_C_IDENTIFIER "zelt_unity_${name}" space)
      string(APPEND content "namespace ${space} {\n")
      foreach(opened IN LISTS spaces_${file})
        string(APPEND content "using namespace ::${opened};\n")
      endforeach()
      string(APPEND content "#include \"${name}\"\n} // namespace ${space}\n")
    endforeach()
    set(unity ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity/unity_${batch}.cxx)
    file(CONFIGURE OUTPUT ${unity} CONTENT "${content}" @ONLY)
    set_source_files_properties(${part} PROPERTIES HEADER_FILE_ONLY ON)
    # A test's class beside a fixture of the anonymous namespace is what the
    # compiler flags in a header (the batch includes its sources as headers);
    # in a source of its own it is fine, and so it is here.
    set_source_files_properties(${unity} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
    target_sources(${target} PRIVATE ${unity})
    math(EXPR batch "${batch} + 1")
  endwhile()
endfunction()

function(_zelt_test_options target deps)
  target_compile_options(${target} PRIVATE ${ZELT_WARNINGS} ${ZELT_LIGHT_FLAGS})
  target_link_libraries(${target} PRIVATE ${deps} zelt_testsupport GTest::gtest GTest::gmock)
endfunction()

# One program of a test folder: the sources that include one of the folder's
# fixtures compile with its precompiled header, the rest with the shared one;
# each group but the first is an object library linked into the program.
function(_zelt_test_program target deps owners)
  set(rest ${ARGN})
  set(groups)
  foreach(owner IN LISTS ${owners})
    set(part)
    foreach(file IN LISTS rest)
      if(file IN_LIST ${owners}_SOURCES_${owner})
        list(APPEND part ${file})
      endif()
    endforeach()
    if(part)
      list(REMOVE_ITEM rest ${part})
      list(APPEND groups ${owner})
      set(files_${owner} ${part})
    endif()
  endforeach()
  if(rest)
    list(APPEND groups zelt_pch_test)
    set(files_zelt_pch_test ${rest})
  endif()
  # moc runs only where the folder has a Qt meta-object: elsewhere each
  # program and object library would compile an empty file of moc's.
  file(GLOB folder_files ${ARGN} ${ZELT_TEST_FOLDER}/*.h)
  set(automoc OFF)
  foreach(file IN LISTS folder_files)
    file(STRINGS ${file} meta REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
    if(meta)
      set(automoc ON)
      break()
    endif()
  endforeach()
  list(POP_FRONT groups first)
  add_executable(${target} ${files_${first}})
  set_target_properties(${target} PROPERTIES AUTOMOC ${automoc})
  _zelt_test_unity(${target} ${files_${first}})
  _zelt_pch(${target} ${first})
  _zelt_test_options(${target} "${deps}")
  set(n 1)
  foreach(owner IN LISTS groups)
    add_library(${target}_objects${n} OBJECT ${files_${owner}})
    set_target_properties(${target}_objects${n} PROPERTIES AUTOMOC ${automoc})
    _zelt_test_unity(${target}_objects${n} ${files_${owner}})
    _zelt_pch(${target}_objects${n} ${owner})
    _zelt_test_options(${target}_objects${n} "${deps}")
    target_link_libraries(${target} PRIVATE ${target}_objects${n})
    math(EXPR n "${n} + 1")
  endforeach()
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZELT_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    TIMEOUT 900)
endfunction()

function(zelt_test target)
  cmake_parse_arguments(Z "" "DIR" "DEPS;SPLIT" ${ARGN})
  _zelt_sources(src ${Z_DIR})
  list(FILTER src INCLUDE REGEX "\\.cpp$")
  set(ZELT_TEST_FOLDER ${Z_DIR})
  _zelt_test_pch(zelt_owners ${target} ${Z_DIR} "${Z_DEPS}" ${src})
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
      _zelt_test_program(${target}_${suffix} "${Z_DEPS}" zelt_owners ${part})
      list(APPEND programs ${target}_${suffix})
    endif()
  endwhile()
  if(src)
    _zelt_test_program(${target} "${Z_DEPS}" zelt_owners ${src})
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
