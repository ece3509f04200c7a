# A program the test starts with a chosen first argument.
add_executable(print_application_dir ${CMAKE_CURRENT_SOURCE_DIR}/helpers/PrintApplicationDir.cpp)
target_link_libraries(print_application_dir PRIVATE zelvan_static)
target_compile_options(print_application_dir PRIVATE ${ZELVAN_WARNINGS})
add_dependencies(${name} print_application_dir)
target_compile_definitions(${name} PRIVATE
  PRINT_APPLICATION_DIR="$<TARGET_FILE:print_application_dir>")
