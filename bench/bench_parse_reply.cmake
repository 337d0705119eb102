if(TARGET tv_parseclient)
  add_executable(bench_parse_reply ${CMAKE_CURRENT_LIST_DIR}/bench_parse_reply.cpp)
  target_link_libraries(bench_parse_reply PRIVATE tv_parseclient benchmark::benchmark)
endif()
