# Handle types: each kind its own type; most of the checks are made by the compiler.
vidud_test(handle_types_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/handle_types_test.cpp LIBS platform TIMEOUT 30)
