# Configures tiny projects that use tv_forbid_links and checks that each forbidden link
# fails the configure step, however it is written (target, raw library name, flag or
# file path), and that a clean one passes.
# Run by ctest: cmake -DTV_HELPERS=... -DWORK_DIR=... -DGENERATOR=... -P LayerCheckTest.cmake

set(_failures 0)

# check_case(<name> <expect: PASS|FAIL> <link items...>)
function(check_case name expect)
  set(_dir ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${_dir})
  list(JOIN ARGN "\" \"" _items)
  file(WRITE ${_dir}/src/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(layercheck LANGUAGES NONE)
include(${TV_HELPERS})
# Stand-ins for an allowed and a forbidden imported library, as Qt's are.
add_library(Fake::Core INTERFACE IMPORTED GLOBAL)
add_library(Fake::Widgets INTERFACE IMPORTED GLOBAL)
add_library(Fake::WidgetsAlias ALIAS Fake::Widgets)
add_library(middle INTERFACE)
target_link_libraries(middle INTERFACE Fake::Widgets)
# An imported library that is the widgets file under another name.
add_library(Fake::Renamed UNKNOWN IMPORTED GLOBAL)
set_target_properties(Fake::Renamed PROPERTIES IMPORTED_LOCATION /usr/lib/x86_64-linux-gnu/libQt6Widgets.so.6)
add_library(lib INTERFACE)
target_link_libraries(lib INTERFACE \"${_items}\")
tv_forbid_links(lib Fake::Widgets Qt6::Widgets)
")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${_dir}/src -B ${_dir}/build -G ${GENERATOR}
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  if(expect STREQUAL "FAIL")
    if(_rc EQUAL 0 OR NOT _err MATCHES "lib must not link (Fake|Qt6)::Widgets")
      message(SEND_ERROR "${name}: the forbidden link was not refused (${_rc}):\n${_err}")
    endif()
  elseif(NOT _rc EQUAL 0)
    message(SEND_ERROR "${name}: a clean link was refused:\n${_err}")
  endif()
endfunction()

check_case(clean PASS Fake::Core "$<BUILD_INTERFACE:Fake::Core>")
check_case(direct FAIL Fake::Widgets)
check_case(through_a_target FAIL middle)
check_case(build_interface FAIL "$<BUILD_INTERFACE:Fake::Widgets>")
check_case(conditional FAIL "$<$<CONFIG:Debug>:Fake::Widgets>")
check_case(whole_archive FAIL "$<LINK_LIBRARY:WHOLE_ARCHIVE,middle>")
check_case(link_only FAIL "$<LINK_ONLY:middle>")
check_case(alias FAIL Fake::WidgetsAlias)
# A generator expression holding a list is cut at its separator.
check_case(cut_at_separator FAIL "$<$<BOOL:1>:Fake::Core" "Fake::Widgets>")
# The widgets library without its target: by name, as a flag, as a file.
check_case(clean_similar_names PASS Qt6Core /usr/lib/x86_64-linux-gnu/libQt6WidgetsExtra.so.6 -lQt6Gui)
check_case(raw_name FAIL Qt6Widgets)
check_case(raw_flag FAIL -lQt6Widgets)
check_case(raw_flag_file FAIL -l:libQt6Widgets.so.6)
check_case(so_path FAIL /usr/lib/x86_64-linux-gnu/libQt6Widgets.so.6)
check_case(so_path_unversioned FAIL /usr/lib/x86_64-linux-gnu/libQt6Widgets.so)
check_case(static_archive FAIL /opt/qt/lib/libQt6Widgets.a)
check_case(linker_flag FAIL "-Wl,--no-as-needed,/usr/lib/x86_64-linux-gnu/libQt6Widgets.so.6")
check_case(raw_in_genex FAIL "$<LINK_ONLY:Qt6Widgets>")
check_case(path_in_genex FAIL "$<$<CONFIG:Release>:/usr/lib/x86_64-linux-gnu/libQt6Widgets.so.6>")
check_case(imported_file FAIL Fake::Renamed)
