// Running out of memory while a built-in DTD is made: every failed
// allocation ends in a recorded error and an empty model, never in a model
// with pieces missing.
#include <gtest/gtest.h>

#include <memory>

#include "Foundation/BuiltinDtds.h"
#include "Foundation/Memory.h"

namespace {

std::unique_ptr<HTMLDTD> make_dtd(bool book) {
  if (book) return std::make_unique<QuillstaveDTD>(true);
  return std::make_unique<HTMLDTD>(true);
}

}  // namespace

TEST(BuiltinDtdsFaults, EveryFailedAllocationEndsInARecordedErrorAndAnEmptyModel) {
  for (const bool book : {false, true}) {
    SCOPED_TRACE(book ? "book DTD" : "HTML DTD");
    auto whole = make_dtd(book);
    whole->build();
    ASSERT_FALSE(whole->is_incomplete());
    const uint32_t full = whole->get_element_count();
    bool completed = false;
    for (long n = 0; n < 20000 && !completed; ++n) {
      const long before = f_injected_failures();
      std::unique_ptr<HTMLDTD> dtd;
      {
        AllocationFailureScope fail(n);
        dtd = make_dtd(book);
        dtd->build();
      }
      completed = f_injected_failures() == before;
      if (dtd->is_incomplete()) {
        EXPECT_EQ(dtd->get_error().get_error(), Error::kErrContainerMemory) << "failure " << n;
        EXPECT_EQ(dtd->get_element_count(), 0u) << "failure " << n;
        EXPECT_EQ(dtd->get_top_element(), nullptr) << "failure " << n;
        EXPECT_EQ(dtd->get_element(String("p")), nullptr) << "failure " << n;
      } else {
        // The failed allocation was not the model's: the model is whole.
        ASSERT_EQ(dtd->get_element_count(), full) << "failure " << n;
        EXPECT_NE(dtd->get_top_element(), nullptr) << "failure " << n;
      }
      if (completed) {
        EXPECT_FALSE(dtd->is_incomplete());
      }
    }
    EXPECT_TRUE(completed);
  }
}
