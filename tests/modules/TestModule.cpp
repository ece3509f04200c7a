// A module for the dynamic-library tests: one entry point whose answer names the module.

extern "C" __attribute__((visibility("default"))) int ZelvanTestModuleAnswer() {
  return ZELVAN_TEST_MODULE_ANSWER;
}
