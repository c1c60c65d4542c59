# Graphics (presentation spaces, fonts, text output) and the code-page tables.
vidud_test(codepage_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/codepage_test.cpp LIBS platform Qt6::Core TIMEOUT 120)
target_include_directories(codepage_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/src)
vidud_test(gpi_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/gpi_test.cpp LIBS platform Qt6::Gui TIMEOUT 60)
target_include_directories(gpi_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/src)
