if(TV_BUILD_APP)
  # A calculation file at its bounds: saving, reading and a late-delivery Run from it.
  add_executable(bench_calcfile_bounds ${CMAKE_CURRENT_LIST_DIR}/bench_calcfile_bounds.cpp)
  target_link_libraries(bench_calcfile_bounds PRIVATE tv_calc_dailyfine tv_services tv_richtext Qt6::Gui)
endif()
