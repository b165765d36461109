# qb_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [ENV VAR=value ...])
#
# Builds one GoogleTest executable and registers each of its test cases with CTest,
# so that `ctest -j` runs every case in its own process. Every case gets a fixed time
# zone and Qt's offscreen platform; cases that need a folder take one from
# tests/support/temp_dir.h, never the current directory.
find_package(GTest REQUIRED)
include(GoogleTest)

add_library(qb_test_support INTERFACE)
target_include_directories(qb_test_support INTERFACE ${CMAKE_SOURCE_DIR}/tests/support)

function(qb_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} qb_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TZ=Asia/Taipei;QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;${T_ENV}"
               TIMEOUT 600)
endfunction()
