if(TV_BUILD_APP)
  # Opening the print preview of the frames' long documents and resizing it.
  tv_frame_documents_library()
  add_executable(bench_preview ${CMAKE_CURRENT_LIST_DIR}/bench_preview.cpp)
  target_link_libraries(bench_preview PRIVATE tv_shell tv_frame_documents)
endif()
