# Adds each listed folder that holds a CMakeLists.txt; folders grow targets as they grow code.
function(lumo_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Adds every immediate sub-folder that holds a CMakeLists.txt, in name order.
function(lumo_add_all_subdirectories)
  file(GLOB children CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(dir IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# lumo_add_test(NAME name SOURCES a.cpp b.cpp LIBS target... [LABELS l...] [TIMEOUT s])
# One QtTest executable registered with ctest. Each test gets its own HOME and XDG folders
# under the build tree, so no test reads or writes the real user's settings.
function(lumo_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test Qt6::Core ${T_LIBS})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(home ${CMAKE_BINARY_DIR}/test-homes/${T_NAME})
  # The bound only stops a hung program: the sanitizer pass runs every suite at once on a few
  # cores, where the suites that drive a window against a started server take minutes.
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 360)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_CONFIG_DIRS=${home}/sysconfig;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/runtime;LUMO_TEST_HOME=${home};LUMO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  file(MAKE_DIRECTORY ${home}/config ${home}/sysconfig ${home}/data ${home}/cache ${home}/runtime)
endfunction()

# lumo_fuzz_inputs(target SEEDS folder [DICT file])
# What a libFuzzer target starts from: its seed folder and, when it has one, its dictionary (both
# relative to the calling folder). scripts/test-sanitize reads them from <target>.fuzz-inputs
# beside the binary; a seed folder that is missing or empty stops the configuration here.
function(lumo_fuzz_inputs target)
  cmake_parse_arguments(F "" "SEEDS;DICT" "" ${ARGN})
  get_filename_component(seeds ${F_SEEDS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB seed_files ${seeds}/*)
  if(NOT seed_files)
    message(FATAL_ERROR "${target}: no seeds in ${seeds}")
  endif()
  set(dict "")
  if(F_DICT)
    get_filename_component(dict ${F_DICT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${dict})
      message(FATAL_ERROR "${target}: no dictionary ${dict}")
    endif()
  endif()
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${target}.fuzz-inputs "seeds=${seeds}\ndict=${dict}\n")
endfunction()

# Gives a target an include root of its own: links under <build>/include-roots/<target>/<folder>/
# to the headers of the target's folder (that folder only, not its sub-folders, which hold
# targets of their own). A library passes its root on to whatever links it, so a target can
# include the headers of its own folder and of the libraries it links, and nothing else; the
# include paths stay those from the source root ("core/vocabulary/LumoTypes.h").
function(lumo_expose_headers target)
  get_target_property(type ${target} TYPE)
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  # An interface library that names its headers exposes those; any other target its folder's.
  set(headers "")
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(listed ${target} SOURCES)
    foreach(source IN LISTS listed)
      if(source MATCHES "\\.h$")
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${dir})
        list(APPEND headers ${source})
      endif()
    endforeach()
  endif()
  if(NOT headers)
    file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
  endif()
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
  endforeach()
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  elseif(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# lumo_expose_headers for every target defined in this folder and below.
function(lumo_expose_all_headers dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT|INTERFACE)_LIBRARY$|^EXECUTABLE$")
      lumo_expose_headers(${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    lumo_expose_all_headers(${sub})
  endforeach()
endfunction()

# Whether a list of links holds one of the Qt modules named (Qt6::Gui, Qt6::Widgets) or a library
# of the tree that passes one on.
function(lumo_links_reach_qt modules links out)
  set(result OFF)
  foreach(link IN LISTS links)
    if(link IN_LIST modules)
      set(result ON)
      break()
    endif()
    if(TARGET ${link} AND NOT link MATCHES "::")
      lumo_passes_qt("${modules}" ${link} passed)
      if(passed)
        set(result ON)
        break()
      endif()
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Whether a library passes one of the Qt modules named on to what links it (its public and
# interface links, as far down as they go), remembered a library, as many share them.
function(lumo_passes_qt modules target out)
  string(MAKE_C_IDENTIFIER "LUMO_PASSES_${modules}_${target}" key)
  get_property(known GLOBAL PROPERTY ${key} SET)
  if(known)
    get_property(result GLOBAL PROPERTY ${key})
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  lumo_links_reach_qt("${modules}" "${links}" result)
  set_property(GLOBAL PROPERTY ${key} ${result})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Whether a target of the tree is compiled against Qt Widgets (QT_WIDGETS_LIB defined): it links
# Qt Widgets itself or a library that passes it on.
function(lumo_uses_qt_widgets target out)
  get_target_property(links ${target} LINK_LIBRARIES)
  lumo_links_reach_qt("Qt6::Widgets" "${links}" result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Whether a target of the tree is compiled against Qt GUI (QT_GUI_LIB defined), Qt Widgets
# bringing it too.
function(lumo_uses_qt_gui target out)
  get_target_property(links ${target} LINK_LIBRARIES)
  lumo_links_reach_qt("Qt6::Gui;Qt6::Widgets" "${links}" result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# lumo_pch_holder(name qt_target options header...)
# A library holding one precompiled header of the headers named for others to reuse, built with
# options.
function(lumo_pch_holder name qt_target options)
  add_library(${name} STATIC ${CMAKE_BINARY_DIR}/lumo-pch/empty.cpp)
  lumo_hold_precompiled(${name} ${qt_target} "${options}" ${ARGN})
endfunction()

# lumo_pch_test_holder(name qt_target header...)
# The same for the test programs: a program (their code is position-independent as a program's
# is), with Qt Test's headers and macro but not its test folders, which differ from every test's,
# and built with the tests' options, since clang takes a precompiled header only with the same
# optimisation.
function(lumo_pch_test_holder name qt_target)
  add_executable(${name} ${CMAKE_BINARY_DIR}/lumo-pch/main.cpp)
  target_include_directories(${name} SYSTEM PRIVATE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(${name} PRIVATE QT_TESTLIB_LIB)
  lumo_hold_precompiled(${name} ${qt_target} "${LUMO_TEST_COMPILE_OPTIONS}" ${ARGN})
endfunction()

# What both holders do with their target: build it on qt_target with options, precompiling the
# headers named.
function(lumo_hold_precompiled name qt_target options)
  target_link_libraries(${name} PRIVATE ${qt_target})
  if(options)
    target_compile_options(${name} PRIVATE ${options})
  endif()
  list(TRANSFORM ARGN PREPEND "<")
  list(TRANSFORM ARGN APPEND ">")
  target_precompile_headers(${name} PRIVATE ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF)
endfunction()

# lumo_precompile_qt_headers(dir)
# With clang, the Qt headers are parsed once for the tree instead of once a source file, which
# was most of the time a test program took to compile: every test program reuses one precompiled
# <QtTest> and <QtWidgets> (one on Qt Core alone a <QtTest> without them), every library built
# against Qt Widgets one <QtWidgets>, every other library on Qt one <QtCore>. Each comes from a
# small holder target that defines only the Qt module macros; a target's own definitions (a
# test's QT_TESTCASE_* folders among them) come on top, which clang accepts. A target with compile
# options of its own is left as it is, as are programs and gcc builds (gcc would take such a
# shared header only with the very same macros). A test program's moc output goes into its own
# source, which leaves the file AUTOMOC compiles for the target empty: that one is compiled without
# the header, whose loading took longer than the file (moc's output, should a test ever list a
# header that needs it, includes what it needs).
function(lumo_precompile_qt_headers dir)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT LUMO_PRECOMPILE_QT)
    return()
  endif()
  if(NOT TARGET lumo_pch_test)
    set(holder_dir ${CMAKE_BINARY_DIR}/lumo-pch)
    file(CONFIGURE OUTPUT ${holder_dir}/main.cpp CONTENT "int main() { return 0; }\n")
    file(CONFIGURE OUTPUT ${holder_dir}/empty.cpp CONTENT "// The precompiled headers' holder.\n")
    lumo_pch_test_holder(lumo_pch_test Qt6::Widgets QtTest QtWidgets)
    # The test programs on Qt Core alone start a QCoreApplication in QTEST_MAIN, which the header
    # settles when it is read, so they need one of their own.
    lumo_pch_test_holder(lumo_pch_test_console Qt6::Core QtTest)
    lumo_pch_holder(lumo_pch_widgets Qt6::Widgets "" QtWidgets)
    lumo_pch_holder(lumo_pch_core Qt6::Core "" QtCore)
    # The libraries under tests/ are built with the tests' options: their headers come from holders
    # built the same way.
    if(LUMO_TEST_COMPILE_OPTIONS)
      lumo_pch_holder(lumo_pch_test_widgets Qt6::Widgets "${LUMO_TEST_COMPILE_OPTIONS}" QtWidgets)
      lumo_pch_holder(lumo_pch_test_core Qt6::Core "${LUMO_TEST_COMPILE_OPTIONS}" QtCore)
    endif()
  endif()
  set(widgets_holder lumo_pch_widgets)
  set(core_holder lumo_pch_core)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${dir})
  # The benchmarks' own options have no holders: their few sources parse their headers each.
  if(LUMO_BENCH_COMPILE_OPTIONS AND (relative STREQUAL "bench" OR relative MATCHES "^bench/"))
    return()
  endif()
  if(LUMO_TEST_COMPILE_OPTIONS AND (relative STREQUAL "tests" OR relative MATCHES "^tests/"))
    set(widgets_holder lumo_pch_test_widgets)
    set(core_holder lumo_pch_test_core)
  endif()
  get_property(folder_options DIRECTORY ${dir} PROPERTY COMPILE_OPTIONS)
  if(NOT folder_options)
    set(folder_options options-NOTFOUND)
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    if(target MATCHES "^lumo_pch_")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    # The folder's options (warnings, sanitizers) are every target's; only more set it apart.
    get_target_property(options ${target} COMPILE_OPTIONS)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT options STREQUAL folder_options OR NOT links)
      continue()
    endif()
    if(type STREQUAL "EXECUTABLE")
      # The header's QTEST_MAIN starts a QApplication for a test on Qt Widgets and a
      # QCoreApplication for one on Qt Core alone; a test on Qt GUI without Widgets has none.
      if("Qt6::Test" IN_LIST links)
        lumo_uses_qt_widgets(${target} widgets)
        lumo_uses_qt_gui(${target} gui)
        if(widgets)
          target_precompile_headers(${target} REUSE_FROM lumo_pch_test)
        elseif(NOT gui)
          target_precompile_headers(${target} REUSE_FROM lumo_pch_test_console)
        endif()
        get_target_property(binary_dir ${target} BINARY_DIR)
        set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
          PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    elseif(type STREQUAL "STATIC_LIBRARY")
      lumo_uses_qt_widgets(${target} widgets)
      if(widgets)
        target_precompile_headers(${target} REUSE_FROM ${widgets_holder})
      elseif("Qt6::Core" IN_LIST links OR "Qt6::Gui" IN_LIST links)
        target_precompile_headers(${target} REUSE_FROM ${core_holder})
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    lumo_precompile_qt_headers(${sub})
  endforeach()
endfunction()

# lumo_use_lean_moc(dir)
# Every test program of this folder and below runs moc through cmake/lumo-moc.in, which gives moc
# no include folder: moc otherwise reads QtCore, QtTest and the tree's headers again for each
# test source, seconds a test. A test's moc output is included at the end of its own source, where
# every type it names is already declared, so the code is the same. A library's header is another
# matter: there moc adds the Qt headers of the types its signals and properties use, which it can
# only do when it has read them, so libraries keep the plain moc.
function(lumo_use_lean_moc dir)
  if(NOT LUMO_LEAN_MOC)
    return()
  endif()
  set(wrapper ${CMAKE_BINARY_DIR}/lumo-moc)
  get_target_property(LUMO_REAL_MOC Qt6::moc LOCATION)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/lumo-moc.in ${wrapper} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    get_target_property(automoc ${target} AUTOMOC)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(automoc AND links AND "Qt6::Test" IN_LIST links)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    lumo_use_lean_moc(${sub})
  endforeach()
endfunction()

# lumo_unity_build_libraries(dir)
# With LUMO_UNITY_BUILD, the sources of each library of this folder and below (those of tests/
# left out) are compiled a batch at a time as one unit, so the headers and templates they share
# are parsed and instantiated once a batch rather than once a file; most of a sanitizer build's
# time on the libraries went there. A source's file-local names must then be its own within its
# library (a frame's columns carry the frame's prefix), and a using-directive reaches the sources
# after it.
function(lumo_unity_build_libraries dir)
  if(NOT LUMO_UNITY_BUILD)
    return()
  endif()
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${dir})
  if(relative STREQUAL "tests" OR relative MATCHES "^tests/")
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" AND NOT target MATCHES "^lumo_pch_")
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${LUMO_UNITY_BUILD_BATCH})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    lumo_unity_build_libraries(${sub})
  endforeach()
endfunction()
