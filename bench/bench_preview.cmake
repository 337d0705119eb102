if(TV_BUILD_APP)
  # Opening the print preview of a long document and resizing it.
  add_executable(bench_preview ${CMAKE_CURRENT_LIST_DIR}/bench_preview.cpp)
  target_link_libraries(bench_preview PRIVATE tv_shell)
endif()
