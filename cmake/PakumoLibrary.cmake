# One static library per source folder; sources are picked up from the folder.
function(pakumo_add_library name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/.. ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${name} PUBLIC pakumo_common ${ARG_LINK})
endfunction()

# One test executable per test folder, linking only the library it tests and the test support.
# CORE: the folder's tests run under a QCoreApplication (their library has no widgets).
function(pakumo_add_test_folder folder)
  cmake_parse_arguments(ARG "CORE" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  if(NOT sources)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${sources})
  if(ARG_CORE)
    set(main pakumo_testmain_core)
  else()
    set(main pakumo_testmain)
  endif()
  target_link_libraries(${target} PRIVATE pakumo_testsupport ${main} Qt6::Test ${ARG_LINK})
  target_compile_definitions(${target} PRIVATE
    PAKUMO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${folder}/data")
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "PAKUMO_MARIADB_STATE=${PAKUMO_MARIADB_STATE}"
      FIXTURES_REQUIRED mariadb
      TIMEOUT 300)
endfunction()

# Every library a target links, directly or through others (targets and plain names).
function(pakumo_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo item)
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(TARGET ${item})
      get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
      if(links)
        list(APPEND todo ${links})
      endif()
    endif()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  set(${out} ${seen} PARENT_SCOPE)
endfunction()
