# A program of its own, so that the test chooses the exact command line EntryWrapper reads.
add_executable(entry_wrapper_probe ${CMAKE_CURRENT_SOURCE_DIR}/EntryWrapperProbe.cpp)
target_link_libraries(entry_wrapper_probe PRIVATE zelvan_static)
target_compile_options(entry_wrapper_probe PRIVATE ${ZELVAN_WARNINGS})
add_dependencies(${name} entry_wrapper_probe)
target_compile_definitions(${name} PRIVATE
  ENTRY_WRAPPER_PROBE="$<TARGET_FILE:entry_wrapper_probe>")
