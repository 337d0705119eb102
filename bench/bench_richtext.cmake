# Filling a document template and loading the result into a QTextDocument.
if(TV_BUILD_APP)
  add_executable(bench_richtext ${CMAKE_CURRENT_LIST_DIR}/bench_richtext.cpp)
  target_link_libraries(bench_richtext PRIVATE tv_richtext benchmark::benchmark)
endif()
