// A sink that converts text to its own encoding never writes the text's
// unconverted bytes: when the conversion fails, the write fails.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/Memory.h"
#include "Foundation/XmlOutput.h"
#include "Foundation/XmlParser.h"

TEST(XmlWriterConversion, AFailedConversionFailsTheWriteAndWritesNothing) {
  bool completed = false;
  long n = 0;
  for (; n < 200 && !completed; ++n) {
    XmlParser owner;
    String target;
    Writable sink(&owner, target, String::ENC_UTF8, 0);
    String text;
    ASSERT_TRUE(text.copy("caf\xE9", 4, String::ENC_WESTERN));
    const long before = f_injected_failures();
    bool failed;
    {
      AllocationFailureScope fail(n);
      failed = sink.clean_write(text, false);
    }
    completed = f_injected_failures() == before;
    const std::string written(reinterpret_cast<const char*>(target.get_buffer()),
                              target.nb_bytes());
    if (failed) {
      EXPECT_EQ(written, "") << "failure " << n;
      EXPECT_NE(owner.get_error(), 0) << "failure " << n;
    } else {
      EXPECT_EQ(written, "caf\xC3\xA9") << "failure " << n;
    }
  }
  EXPECT_TRUE(completed);
  EXPECT_GT(n, 1);  // the conversion did allocate, and its failure was seen
}
