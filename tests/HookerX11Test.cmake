# Its cases share the run's one X server, whose keyboard grab and input focus are global, so they
# run one at a time. The lock is set once discovery has listed the cases.
set(zelvan_x_lock_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_x_lock.cmake)
file(WRITE ${zelvan_x_lock_file}
     "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES RESOURCE_LOCK x_server)\nendif()\n")
cmake_language(DEFER CALL set_property DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
               ${zelvan_x_lock_file})
# It presses keys through the XTest extension; the library itself does not use it.
target_link_libraries(${name} PRIVATE X11::Xtst)
