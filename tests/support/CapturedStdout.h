// What a call prints on standard output (through GoogleTest's capture of
// the file descriptor; the printing code must flush).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace testsupport {

inline std::string captured_stdout(const std::function<void()>& run) {
  testing::internal::CaptureStdout();
  run();
  return testing::internal::GetCapturedStdout();
}

}  // namespace testsupport
