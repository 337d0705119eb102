# Sums and currency amounts in words through the library's C interface (no Qt).
add_executable(bench_deklin_numerals ${CMAKE_CURRENT_LIST_DIR}/bench_deklin_numerals.cpp)
target_link_libraries(bench_deklin_numerals PRIVATE DeklinUC benchmark::benchmark)
target_compile_definitions(bench_deklin_numerals PRIVATE
  DEKLIN_DATA_DIR_SRC="${CMAKE_SOURCE_DIR}/declension/data")
