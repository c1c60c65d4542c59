# The file-information services: application types, directory searches with extended-attribute
# sizes, country conventions.
vidud_test(dosinfo_apptype_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dosinfo_apptype_test.cpp LIBS platform_kernel TIMEOUT 60)
vidud_test(dosinfo_find_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dosinfo_find_test.cpp LIBS platform_kernel TIMEOUT 60)
vidud_test(dosinfo_country_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dosinfo_country_test.cpp LIBS platform_kernel TIMEOUT 120)
target_include_directories(dosinfo_country_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/src/kernel)
vidud_test(dosinfo_apptype_sizes_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dosinfo_apptype_sizes_test.cpp LIBS platform_kernel TIMEOUT 60)
