# Drag and drop: Qt's drag events turned into the DM_* messages and drag information of a window.
vidud_test(drag_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/drag_test.cpp LIBS platform Qt6::Widgets TIMEOUT 60)
target_include_directories(drag_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/src ${CMAKE_CURRENT_LIST_DIR})
