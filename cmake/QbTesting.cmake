# qb_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [ENV VAR=value ...])
#
# Builds one GoogleTest executable and registers each of its test cases with CTest,
# so that `ctest -j` runs every case in its own process. The program's own main
# (tests/support/test_main.cpp) fixes the time zone, Qt's offscreen platform and the locale, so
# that it runs alike from CTest or alone; ENV adds variables for CTest's runs (a second locale).
# Cases that need a folder take one from tests/support/temp_dir.h, never the current directory.
find_package(GTest REQUIRED)
include(GoogleTest)

add_library(qb_test_support INTERFACE)
target_include_directories(qb_test_support INTERFACE ${CMAKE_SOURCE_DIR}/tests/support)
# Every test program's main sets the time zone, the Qt platform and the locale itself.
add_library(qb_test_main OBJECT ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp)
target_link_libraries(qb_test_main PRIVATE GTest::gtest)

#
# ENV is set by running each case through `cmake -E env` (a list in the ENVIRONMENT property would
# be split apart by gtest_discover_tests). SUFFIX is appended to every case name,
# for a second registration of the same cases under another environment.
function(qb_add_test)
  cmake_parse_arguments(T "" "NAME;SUFFIX" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} qb_test_support qb_test_main GTest::gtest GTest::gmock)
  if(T_ENV)
    set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${T_ENV}")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_SUFFIX "${T_SUFFIX}"
    PROPERTIES TIMEOUT 600)
endfunction()

# qb_folder_library(NAME name [QT [QT_MODULES Charts SerialPort ...]] [DIR subfolder] [LIBS ...])
# One static library of every .cpp in the calling folder (or in its DIR subfolder; main.cpp
# excepted), so that new files join the build without touching this list. A QT library links
# Qt's Core, Gui and Widgets and the further Qt modules named in QT_MODULES.
function(qb_folder_library)
  cmake_parse_arguments(L "QT" "NAME;DIR" "LIBS;QT_MODULES" ${ARGN})
  set(src_dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(L_DIR)
    set(src_dir ${CMAKE_CURRENT_SOURCE_DIR}/${L_DIR})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${src_dir}/*.cpp ${src_dir}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  add_library(${L_NAME} STATIC ${srcs} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${L_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  if(L_QT)
    # moc reruns only when a file it read changes. A generated source that lists the folder's
    # files (rewritten only when the glob finds another file) is such a file, so a header added
    # later reaches moc at once.
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${L_NAME}_files.cpp)
    string(REPLACE ";" "\n// " file_lines "${srcs}")
    file(CONFIGURE OUTPUT ${list_file} CONTENT "// ${file_lines}\n")
    target_sources(${L_NAME} PRIVATE ${list_file})
    set_target_properties(${L_NAME} PROPERTIES AUTOMOC ON AUTORCC ON)
    target_link_libraries(${L_NAME} PUBLIC ${QB_QT_LIBS})
    foreach(module ${L_QT_MODULES})
      target_link_libraries(${L_NAME} PUBLIC Qt6::${module})
    endforeach()
  endif()
  target_link_libraries(${L_NAME} PUBLIC ${L_LIBS})
endfunction()

# qb_folder_tests(NAME name [DIR subfolder] LIBS ... [ENV ...])
# One test executable of every *_test.cpp in the calling folder (or in its DIR subfolder).
function(qb_folder_tests)
  cmake_parse_arguments(T "" "NAME;DIR" "LIBS;ENV" ${ARGN})
  set(src_dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(T_DIR)
    set(src_dir ${CMAKE_CURRENT_SOURCE_DIR}/${T_DIR})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${src_dir}/*_test.cpp)
  if(srcs)
    qb_add_test(NAME ${T_NAME} SOURCES ${srcs} LIBS ${T_LIBS} ENV ${T_ENV})
    # Tests of a window library (one built with AUTOMOC) get moc and Qt's test library; tests of
    # rules stay without Qt.
    set(uses_qt OFF)
    foreach(lib ${T_LIBS})
      if(TARGET ${lib})
        get_target_property(lib_moc ${lib} AUTOMOC)
        if(lib_moc)
          set(uses_qt ON)
        endif()
      endif()
    endforeach()
    if(uses_qt)
      set_target_properties(${T_NAME} PROPERTIES AUTOMOC ON)
      target_link_libraries(${T_NAME} PRIVATE Qt6::Test)
    endif()
  endif()
endfunction()
