add_executable(bench_dailyfine ${CMAKE_CURRENT_LIST_DIR}/bench_dailyfine.cpp)
target_link_libraries(bench_dailyfine PRIVATE tv_calc_dailyfine benchmark::benchmark)
