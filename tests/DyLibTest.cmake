# Two small modules that only these tests load, so that their unloading can be seen.
foreach(module a b)
  add_library(zelvan_test_module_${module} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/modules/TestModule.cpp)
  target_compile_definitions(zelvan_test_module_${module} PRIVATE
    ZELVAN_TEST_MODULE_ANSWER=$<IF:$<STREQUAL:${module},a>,1,2>)
  add_dependencies(${name} zelvan_test_module_${module})
endforeach()
target_compile_definitions(${name} PRIVATE
  ZELVAN_TEST_MODULE_A="$<TARGET_FILE:zelvan_test_module_a>"
  ZELVAN_TEST_MODULE_B="$<TARGET_FILE:zelvan_test_module_b>")
