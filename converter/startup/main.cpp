// tomeforge: the converter's entry point.
//
// The console handler is made before main, in the system's language, and is
// current for the whole run; it is destroyed at process exit.
#include "Foundation/Memory.h"
#include "SystemUnix/TemporaryCleanup.h"
#include "converter/startup/CommandLine.h"
#include "converter/startup/SystemLanguage.h"
#include "converter/startup/TomeforgeErrorHandler.h"

namespace {

TomeforgeErrorHandler g_console_handler(f_get_system_language());

}  // namespace

int main(int argc, char** argv) {
  // Books are parsed into trees of many small blocks.
  f_advise_huge_heap();
  // A run stopped by a signal leaves no temporary file or folder behind.
  f_install_temporary_cleanup();
  return f_run_tomeforge(argc, argv, g_console_handler);
}
