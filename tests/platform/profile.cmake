# The user profile and the file status it and the viewer rely on.
vidud_test(profile_store_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_store_test.cpp LIBS platform_kernel TIMEOUT 60)
vidud_test(profile_process_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_process_test.cpp LIBS platform_kernel TIMEOUT 120)
vidud_test(profile_pathinfo_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_pathinfo_test.cpp LIBS platform_kernel TIMEOUT 30)
