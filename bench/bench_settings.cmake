if(TV_BUILD_APP)
  # CPU time of a start that opens one calculation, with a small and a 16 MiB settings file.
  add_executable(bench_settings ${CMAKE_CURRENT_LIST_DIR}/bench_settings.cpp)
  target_link_libraries(bench_settings PRIVATE tv_shell tv_frames Qt6::Network)
  add_dependencies(bench_settings tv_resources_copy)
endif()
