include(GoogleTest)

# tv_add_gtest(<name> [QT] SOURCES ... LIBS ...)
# One test program; each of its cases becomes a CTest test, run in a process of its own.
# QT: the program gets a QApplication (offscreen) and private XDG folders.
function(tv_add_gtest name)
  cmake_parse_arguments(A "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock)
  if(A_QT)
    target_link_libraries(${name} PRIVATE tv_test_main_qt)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# tv_glob_sources(<var> <dir>): the .cpp and .h files of one folder (not below it).
function(tv_glob_sources var dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(${var} ${_src} PARENT_SCOPE)
endfunction()
