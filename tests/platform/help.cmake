# The help manager: the panel library and the help tables, then requests, F1, Help buttons and
# menu items against a headless frame and dialogs, and the help window itself.
foreach(part library manager)
  set(name help_${part}_test)
  vidud_test(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp LIBS platform Qt6::Widgets TIMEOUT 120)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/platform/src)
endforeach()
