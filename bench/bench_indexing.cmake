add_executable(bench_indexing ${CMAKE_CURRENT_LIST_DIR}/bench_indexing.cpp)
target_link_libraries(bench_indexing PRIVATE tv_calc_hcindexing benchmark::benchmark)
