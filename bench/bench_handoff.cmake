if(TV_BUILD_APP)
  # A flood of hand-offs of long paths that name no file: how fast every sender is
  # answered, how long the window is busy, how much memory it takes, how wide the box is.
  add_executable(bench_handoff ${CMAKE_CURRENT_LIST_DIR}/bench_handoff.cpp)
  target_link_libraries(bench_handoff PRIVATE tv_shell Qt6::Network)
  target_include_directories(bench_handoff PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
endif()
