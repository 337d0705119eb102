include(GoogleTest)

# tv_add_gtest(<name> [QT] SOURCES ... LIBS ...)
# One test program; each of its cases becomes a CTest test, run in a process of its own.
# QT: the program gets a QApplication (offscreen) and private XDG folders.
function(tv_add_gtest name)
  cmake_parse_arguments(A "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock)
  # Fixtures are found from the source folder, wherever the test runs.
  target_compile_definitions(${name} PRIVATE TV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(A_QT)
    target_link_libraries(${name} PRIVATE tv_test_main_qt)
  else()
    target_link_libraries(${name} PRIVATE tv_test_main)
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

# tv_forbid_links(<target> <forbidden>...): fails the configure step when the target
# reaches any of the forbidden libraries through its link interface. Layers that must
# work without a window (engines, services, documents) are kept so by the linker.
function(tv_forbid_links target)
  set(_seen)
  set(_todo ${target})
  while(_todo)
    list(POP_FRONT _todo _t)
    if(_t IN_LIST _seen OR NOT TARGET ${_t})
      continue()
    endif()
    list(APPEND _seen ${_t})
    get_target_property(_libs ${_t} INTERFACE_LINK_LIBRARIES)
    get_target_property(_type ${_t} TYPE)
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_own ${_t} LINK_LIBRARIES)
      if(_own)
        list(APPEND _libs ${_own})
      endif()
    endif()
    foreach(_l IN LISTS _libs)
      if(_l MATCHES "^\\$<")
        continue()
      endif()
      foreach(_f IN LISTS ARGN)
        if(_l STREQUAL _f)
          message(FATAL_ERROR "${target} must not link ${_f} (reached through ${_t})")
        endif()
      endforeach()
      list(APPEND _todo ${_l})
    endforeach()
  endwhile()
endfunction()
