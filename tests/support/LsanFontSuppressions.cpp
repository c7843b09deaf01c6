// Fontconfig's and Pango's process-wide configuration and caches live until
// exit; they are not leaks of the code under test. Built into test programs
// whose environment already carries another setting (ctest's discovered tests
// keep only one variable of a list).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpango-1.0.so\nleak:libpangoft2-1.0.so\n";
}
