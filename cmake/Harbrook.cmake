# Shared build helpers.

# Adds every direct subfolder of DIR that has a CMakeLists.txt.
function(harbrook_add_subdirs dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# Marks TARGET as a tool that runs during the build: it is built without the
# sanitizer of a sanitizer build, so that the build does not stop on reports
# from inside Qt or the system libraries (such as the races of Qt's image
# conversion threads). A tool links no library of ours that carries the
# sanitizer; it compiles the few sources it needs itself.
function(harbrook_build_tool target)
  if(NOT HARBROOK_SANITIZE_FLAG)
    return()
  endif()
  foreach(property COMPILE_OPTIONS LINK_OPTIONS)
    get_target_property(options ${target} ${property})
    if(options)
      list(REMOVE_ITEM options ${HARBROOK_SANITIZE_FLAG})
      set_target_properties(${target} PROPERTIES ${property} "${options}")
    endif()
  endforeach()
endfunction()

# Collects the sources below the current folder (recursively) into OUT.
function(harbrook_glob_sources out)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc
       ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# harbrook_tsan_qt_sync(target): in a thread build, links into TARGET the
# stand-ins that show Qt's locks, thread ends and queued calls to the
# sanitizer (tests/sanitizers/tsan_qt_sync.cpp), compiled once for all.
function(harbrook_tsan_qt_sync target)
  if(NOT HARBROOK_SANITIZE STREQUAL "thread")
    return()
  endif()
  if(NOT TARGET harbrook_tsan_qt_sync)
    add_library(harbrook_tsan_qt_sync OBJECT ${PROJECT_SOURCE_DIR}/tests/sanitizers/tsan_qt_sync.cpp)
    target_link_libraries(harbrook_tsan_qt_sync PUBLIC Qt5::Widgets ${CMAKE_DL_LIBS})
  endif()
  target_link_libraries(${target} PRIVATE harbrook_tsan_qt_sync)
endfunction()

# harbrook_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [QTTEST] [TIMEOUT s] [LABELS l ...])
# One test executable per area, registered with CTest. GoogleTest by default
# (linked with gtest_main unless the sources bring their own main); QTTEST uses
# QtTest's own main. Tests run headless against a temporary program folder.
function(harbrook_add_test)
  cmake_parse_arguments(T "QTTEST;OWN_MAIN" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  harbrook_tsan_qt_sync(${T_NAME})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${HARBROOK_TEST_BIN_DIR})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Threads::Threads)
  if(T_QTTEST)
    target_link_libraries(${T_NAME} PRIVATE Qt5::Test)
  elseif(T_OWN_MAIN)
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    HARBROOK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    HARBROOK_BIN_DIR="${HARBROOK_BIN_DIR}"
    HARBROOK_SHIPPED_DB="${HARBROOK_SHIPPED_DB}"
    HARBROOK_TEST_BIN_DIR="${HARBROOK_TEST_BIN_DIR}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(HARBROOK_SANITIZE)
    # Sanitized programs run several times slower.
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 5")
  endif()
  # A sanitizer build adds its settings and suppression files (CMakeLists.txt).
  set(environment QT_QPA_PLATFORM=offscreen HARBROOK_SOURCE_DIR=${PROJECT_SOURCE_DIR}
      HARBROOK_BIN_DIR=${HARBROOK_BIN_DIR} ${HARBROOK_SANITIZE_ENV})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${environment}")
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# harbrook_records_bound_sources(TARGET target ROOT dir FILES rel/a.cpp rel/a.h ...)
# Sources both builds share that use the records or the data store (the
# thumbnail thread, the device import): each build compiles them against its
# own records. The files (relative to ROOT) are compiled into TARGET; each
# header among them is reached through a generated forwarding header under the
# same relative name, so nothing else of ROOT is on TARGET's include path.
# Give TARGET its own include folders first: the shared files' includes such as
# "records/records.h" and "datacenter/DataCenter.h" then find the target's own.
function(harbrook_records_bound_sources)
  cmake_parse_arguments(S "" "TARGET;ROOT" "FILES" ${ARGN})
  set(forward ${CMAKE_CURRENT_BINARY_DIR}/${S_TARGET}_shared)
  foreach(rel ${S_FILES})
    target_sources(${S_TARGET} PRIVATE ${S_ROOT}/${rel})
    if(rel MATCHES "\\.h$")
      file(CONFIGURE OUTPUT ${forward}/${rel}
           CONTENT "// Shared with the other build; compiled against this build's records.\n#include \"${S_ROOT}/${rel}\"\n")
    endif()
  endforeach()
  target_include_directories(${S_TARGET} PUBLIC ${forward})
endfunction()
