# Posts in all six cases through the library's C interface (no Qt).
add_executable(bench_deklin_post ${CMAKE_CURRENT_LIST_DIR}/bench_deklin_post.cpp)
target_link_libraries(bench_deklin_post PRIVATE DeklinUC benchmark::benchmark)
target_compile_definitions(bench_deklin_post PRIVATE
  DEKLIN_SHIPPED_DIC=u"${CMAKE_SOURCE_DIR}/declension/data/except.dic")
