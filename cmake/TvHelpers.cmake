include(GoogleTest)

# tv_add_gtest(<name> [QT] SOURCES ... LIBS ...)
# One test program; each of its cases becomes a CTest test, run in a process of its own.
# QT: the program gets a Qt application (offscreen) and private XDG folders. Only a
# program whose libraries reach Qt6::Widgets gets a QApplication and the widgets; any
# other gets a QGuiApplication, so that a widget call inside a widget-free library
# fails to link there.
function(tv_add_gtest name)
  cmake_parse_arguments(A "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock)
  # The tests' own code is optimised for debugging, which compiles in half the time of -O2;
  # the libraries under test keep the optimisation of the build type.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-Og>)
  # "tv_tests" builds every test program (and what they run), nothing else.
  add_dependencies(tv_tests ${name})
  # Fixtures are found from the source folder, wherever the test runs.
  target_compile_definitions(${name} PRIVATE TV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(A_QT)
    tv_links_reached(_reached ${A_LIBS})
    if("Qt6::Widgets" IN_LIST _reached)
      target_link_libraries(${name} PRIVATE tv_test_main_qt)
    else()
      target_link_libraries(${name} PRIVATE tv_test_main_qtgui)
    endif()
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

# tv_links_reached(<var> <item>...): every library name the items reach through link
# interfaces, the items included. Generator expressions count with every target they
# name, whatever their condition: a layer check must not be dodged by wrapping a link
# in $<...>. Aliases count under their own and their aliased name.
function(tv_links_reached var)
  set(_seen)
  set(_todo ${ARGN})
  while(TRUE)
    list(LENGTH _todo _left)
    if(_left EQUAL 0)
      break()
    endif()
    list(POP_FRONT _todo _t)
    if(_t MATCHES "[$<>,]")
      # A generator expression (or a piece of one cut at a list separator, or a linker
      # flag such as -Wl,...): every name inside, split at its punctuation; file names
      # of libraries count too.
      string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)*" _names "${_t}")
      list(APPEND _todo ${_names})
      continue()
    endif()
    if(_t STREQUAL "" OR _t IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_t})
    if(NOT TARGET ${_t})
      continue()
    endif()
    get_target_property(_aliased ${_t} ALIASED_TARGET)
    if(_aliased)
      list(APPEND _todo ${_aliased})
      continue()
    endif()
    get_target_property(_libs ${_t} INTERFACE_LINK_LIBRARIES)
    if(NOT _libs)
      set(_libs)
    endif()
    get_target_property(_type ${_t} TYPE)
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_own ${_t} LINK_LIBRARIES)
      if(_own)
        list(APPEND _libs ${_own})
      endif()
      # An imported target under another name may stand for the very file.
      get_target_property(_imported ${_t} IMPORTED)
      if(_imported)
        foreach(_p IN ITEMS IMPORTED_LOCATION IMPORTED_LOCATION_RELEASE IMPORTED_LOCATION_DEBUG
                            IMPORTED_LOCATION_RELWITHDEBINFO IMPORTED_LOCATION_MINSIZEREL IMPORTED_LOCATION_NOCONFIG)
          get_target_property(_loc ${_t} ${_p})
          if(_loc)
            list(APPEND _libs ${_loc})
          endif()
        endforeach()
      endif()
    endif()
    list(APPEND _todo ${_libs})
  endwhile()
  set(${var} ${_seen} PARENT_SCOPE)
endfunction()

# tv_raw_library_regex(<var> <target name>): what a link item naming the library of an
# imported target Pkg::Mod looks like without the target: "PkgMod", "-lPkgMod",
# "-l:libPkgMod.so.6", "libPkgMod.a" or a path ending in such a file name.
function(tv_raw_library_regex var name)
  string(REPLACE "::" "" _raw "${name}")
  string(REPLACE "." "\\." _raw "${_raw}")
  string(REPLACE "+" "\\+" _raw "${_raw}")
  set(${var} "^(.*/)?(-l:?)?(lib)?${_raw}(\\.(so|a)(\\.[0-9]+)*)?$" PARENT_SCOPE)
endfunction()

# tv_forbid_links(<target> <forbidden>...): fails the configure step when the target
# reaches any of the forbidden libraries through its link interface, by target or by the
# library's raw name or file. Layers that must work without a window (engines, services,
# documents) are kept so by the linker. Targets kept free of Qt6::Widgets are listed in
# the global property TV_WIDGET_FREE_CHECKED, for the symbol check of their archives.
function(tv_forbid_links target)
  tv_links_reached(_reached ${target})
  foreach(_f IN LISTS ARGN)
    if(_f IN_LIST _reached)
      message(FATAL_ERROR "${target} must not link ${_f}")
    endif()
    if(_f MATCHES "::")
      tv_raw_library_regex(_regex ${_f})
      foreach(_r IN LISTS _reached)
        if(_r MATCHES "${_regex}")
          message(FATAL_ERROR "${target} must not link ${_f} (as ${_r})")
        endif()
      endforeach()
    endif()
  endforeach()
  if("Qt6::Widgets" IN_LIST ARGN)
    set_property(GLOBAL APPEND PROPERTY TV_WIDGET_FREE_CHECKED ${target})
  endif()
endfunction()

# tv_frame_documents_library(): tv_frame_documents, the frames' documents built from the
# shipped templates for the preview's tests and benchmark; defined by whichever asks first.
function(tv_frame_documents_library)
  if(TARGET tv_frame_documents)
    return()
  endif()
  add_library(tv_frame_documents STATIC ${CMAKE_SOURCE_DIR}/tests/common/FrameDocuments.cpp
                                        ${CMAKE_SOURCE_DIR}/tests/common/FrameDocuments.h)
  target_include_directories(tv_frame_documents PUBLIC ${CMAKE_SOURCE_DIR}/tests/common)
  target_compile_definitions(tv_frame_documents PRIVATE TV_TEMPLATES_DIR="${CMAKE_SOURCE_DIR}/resources/templates")
  target_link_libraries(tv_frame_documents PUBLIC tv_shell tv_calc_dailyfine tv_calc_hcindexing tv_calc_hcpenalties)
endfunction()

# Unity builds: tv_unity(<target> GROUP <source>... [GROUP <source>...]...)
# Each GROUP of the target's sources is compiled as one unity file, which reads the
# headers and compiles their inline code once for the group instead of once per source,
# several times quicker than source by source. Sources named in no group (a new one, a
# generated one) are compiled on their own, so a file added to a folder never lands in a
# unity file untried.
# Sources of a group share one translation unit: no two may define the same name at
# namespace scope (anonymous namespace, static or inline included) or leave behind a
# `using namespace` or a macro that changes the next. A file that does not fit is left
# out of its group or put in another; a target opts out by dropping its tv_unity call.
# -DTV_UNITY=OFF compiles every source on its own (quicker when one file is edited and
# rebuilt again and again).
function(tv_unity target)
  if(NOT TV_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # The types of a fixture's anonymous namespace are fine in a source, which the unity
  # file includes as GCC would a header.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  set(_group 0)
  foreach(_source IN LISTS ARGN)
    if(_source STREQUAL "GROUP")
      math(EXPR _group "${_group} + 1")
      continue()
    endif()
    get_filename_component(_source ${_source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_source_files_properties(${_source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${target}_${_group})
  endforeach()
endfunction()
