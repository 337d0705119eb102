if(TV_BUILD_APP)
  # Start-up to the first shown window, against a minimal Qt Widgets program.
  add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/bench_startup.cpp)
  target_link_libraries(bench_startup PRIVATE tv_shell tv_frames Qt6::Network)
  add_dependencies(bench_startup tv_resources_copy)
endif()
