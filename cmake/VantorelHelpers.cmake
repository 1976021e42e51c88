include_guard(GLOBAL)

# vantorel_library(name SOURCES ... [DEPS ...]): a static library of the portable core.
# Headers are included from the repository root ("platform/platform.h").
function(vantorel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE vantorel_warnings)
endfunction()

# vantorel_gtest(name SOURCES ... [DEPS ...] [GUI] [LOCK resource]): one GoogleTest program, run by CTest.
# Under the MinGW build CTest runs it through Wine (the toolchain's emulator). GUI tests
# are built only for Windows and are labelled so that they run with a display.
function(vantorel_gtest name)
  cmake_parse_arguments(ARG "GUI" "LOCK" "SOURCES;DEPS" ${ARGN})
  if(ARG_GUI AND NOT WIN32)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/test_main.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest vantorel_warnings)
  set(labels core)
  if(ARG_GUI)
    set(labels gui)
  endif()
  include(GoogleTest)
  set(props LABELS "${labels}" TIMEOUT 120)
  if(ARG_LOCK)
    list(APPEND props RESOURCE_LOCK ${ARG_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
endfunction()
