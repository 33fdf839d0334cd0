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
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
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
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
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
