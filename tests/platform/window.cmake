# The window system: queue, windows and frames, painting, input, scroll bars and menus.
foreach(part queue window paint input menu)
  set(name win_${part}_test)
  vidud_test(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp LIBS platform Qt6::Widgets TIMEOUT 60)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/platform/src ${CMAKE_CURRENT_LIST_DIR})
endforeach()
# A thread posts to the queue.
set_tests_properties(win_queue_test PROPERTIES LABELS threaded)
# A program to look at under a real display (not installed, not a test).
add_executable(win_demo ${CMAKE_CURRENT_LIST_DIR}/demo/win_demo.cpp)
target_link_libraries(win_demo PRIVATE platform)
