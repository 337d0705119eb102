if(TV_BUILD_APP)
  # The housing-penalty frame at 100, 1 000 and 10 000 premises: open, import, Run, save.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TV_BENCH_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  find_package(Threads REQUIRED)
  add_executable(bench_hcpenalties ${CMAKE_CURRENT_LIST_DIR}/bench_hcpenalties.cpp)
  target_link_libraries(bench_hcpenalties PRIVATE tv_frame_hcpenalties benchmark::benchmark PkgConfig::TV_BENCH_HTTPLIB
    Threads::Threads libzip::zip)
  add_dependencies(bench_hcpenalties tv_resources_copy)
endif()
