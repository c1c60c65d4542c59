# Dialogs, controls, message boxes and the standard dialogs, driven by messages.
foreach(part dialog control stddlg)
  set(name dlg_${part}_test)
  vidud_test(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp LIBS platform Qt6::Widgets Qt6::Test TIMEOUT 120)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/platform/src ${CMAKE_CURRENT_LIST_DIR})
endforeach()

# A sample program that shows each kind of dialog on a real desktop, for screenshots under Xvfb.
add_executable(dlgdemo ${CMAKE_CURRENT_LIST_DIR}/dlgdemo/dlgdemo.cpp)
target_link_libraries(dlgdemo PRIVATE platform)
