// The XSLT conversions as a module: a module that cannot be loaded or has no
// table is reported as the XML libraries' start failure, and the converter
// program starts without the XML libraries, which only its module links,
// and without the TIFF library, loaded with the first TIFF picture.
// (The program converting an FB2 source through the module is in the entry
// tests.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/startup/XsltModule.h"
#include "support/MessageLog.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

TEST(XsltModule, AModuleThatCannotServeReportsTheStartFailure) {
  const struct {
    const char* label;
    const char* path;
  } kCases[] = {
      {"missing file", "/nonexistent-folder/tomeforge_xslt.so"},
      {"not a shared object", "/proc/self/status"},
      {"no table in it", "libm.so.6"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    testsupport::MessageLog log;
    EXPECT_EQ(f_load_xslt_module(c.path), nullptr);
    EXPECT_EQ(log.lines, std::vector<std::string>{"error 21023"});
  }
}

// The shared libraries a binary names (readelf's NEEDED lines).
std::string needed_of(const std::string& binary) {
  return testsupport::run_command("readelf -d '" + binary + "' | grep NEEDED").out;
}

TEST(XsltModule, TheProgramLeavesTheXmlLibrariesToItsModule) {
  const std::string program = TOMEFORGE_PROGRAM;
  const std::string module = program.substr(0, program.find_last_of('/') + 1) + kXsltModuleName;
  const std::string program_needs = needed_of(program);
  const std::string module_needs = needed_of(module);
  ASSERT_NE(program_needs.find("libc.so"), std::string::npos) << program_needs;
  for (const char* library : {"libxerces-c", "libxalan-c", "libcurl"})
    EXPECT_EQ(program_needs.find(library), std::string::npos) << library;
  for (const char* library : {"libxerces-c", "libxalan-c"})
    EXPECT_NE(module_needs.find(library), std::string::npos) << library;
}

// Every library the program's start loads, through the ones it names too
// (the dynamic loader's list); TIFF pictures are rare, and libtiff with the
// six libraries it brings is loaded with the first one decoded.
TEST(ProgramStart, LoadsNoTiffLibrary) {
  const std::string program = TOMEFORGE_PROGRAM;
  const std::string loaded =
      testsupport::run_command("LD_TRACE_LOADED_OBJECTS=1 '" + program + "'").out;
  ASSERT_NE(loaded.find("libc.so"), std::string::npos) << loaded;
  for (const char* library : {"libtiff", "libLerc", "libjbig", "libwebp"})
    EXPECT_EQ(loaded.find(library), std::string::npos) << library;
}

}  // namespace
