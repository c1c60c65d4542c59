# The window system: full repaint of a text client and a one-line scroll with its strip repaint.
add_executable(bench_window ${CMAKE_CURRENT_LIST_DIR}/bench_window.cpp)
target_link_libraries(bench_window PRIVATE platform Qt6::Widgets benchmark::benchmark)
target_include_directories(bench_window PRIVATE ${PROJECT_SOURCE_DIR}/platform/src)
