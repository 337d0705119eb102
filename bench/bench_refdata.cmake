if(TV_BUILD_APP)
  add_executable(bench_refdata ${CMAKE_CURRENT_LIST_DIR}/bench_refdata.cpp)
  target_link_libraries(bench_refdata PRIVATE tv_shell benchmark::benchmark)
  target_compile_definitions(bench_refdata PRIVATE
    TV_REGISTER_GENERATOR="${CMAKE_SOURCE_DIR}/resources/data/generate_register.py")
endif()
