# Drawing through presentation spaces: a full repaint of a text view.
add_executable(bench_gpi ${CMAKE_CURRENT_LIST_DIR}/gpi_bench.cpp)
target_link_libraries(bench_gpi PRIVATE platform Qt6::Gui benchmark::benchmark)
target_include_directories(bench_gpi PRIVATE ${PROJECT_SOURCE_DIR}/platform/src)
