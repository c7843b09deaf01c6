// Building a description tree while allocations fail: every call that
// allocates either keeps what it was given or reports the failure and keeps
// nothing of it; what a caller hands over is freed the way it was made
// (AddressSanitizer checks the pairing and the leaks).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Foundation/Memory.h"
#include "Foundation/SAXDescriber.h"

namespace {

StrDescriptor text_of(const char* s) {
  return StrDescriptor(reinterpret_cast<const unsigned char*>(s),
                       static_cast<uint32_t>(std::strlen(s)));
}

std::string bytes_of(const StrDescriptor& d) {
  return std::string(reinterpret_cast<const char*>(d.get_data()), d.get_length());
}

class CountingCallback : public ICallback {
 public:
  explicit CountingCallback(int& calls) : calls_(calls) {}
  void execute() override { ++calls_; }

 private:
  int& calls_;
};

TEST(SAXDescriberFaults, EveryFailedAllocationWhileBuildingKeepsTheTreeWhole) {
  // Made before any failure is injected.
  const StrDescriptor size_name = text_of("size");
  const StrDescriptor b_name = text_of("b");
  bool completed = false;
  for (long n = 0; n < 1000 && !completed; ++n) {
    const long before = f_injected_failures();
    ISAXDescriberNode root;
    StrDescriptor content;
    int size = 0;
    int calls = 0;
    ISAXDescriberNode* child = nullptr;
    bool content_mapped = false;
    bool attribute_mapped = false;
    bool adopted = false;
    {
      AllocationFailureScope fail(n);
      child = root.get_new_child();
      if (child) {
        content_mapped = child->set_content_mapping(content);
        attribute_mapped =
            child->add_attribute_mapping(size_name, f_make<ValueMapping<int>>(size).release());
        child->set_tag_callback(ISAXDescriberNode::kTagEnd,
                                f_make<CountingCallback>(calls).release());
      }
      adopted = root.add_child(f_make<ISAXDescriberNode>(b_name, nullptr).release());
    }
    completed = f_injected_failures() == before;

    // Children: exactly the ones that were made and kept.
    EXPECT_EQ(root.get_child_count(), (child ? 1u : 0u) + (adopted ? 1u : 0u)) << n;
    if (adopted) {
      EXPECT_NE(root.get_child(b_name), nullptr) << n;
    }
    if (!child) {
      EXPECT_FALSE(completed) << n;
      continue;
    }
    // A kept mapping delivers; a refused one left no mapping behind.
    child->add_content_value(text_of("text"));
    child->release_content_value();
    EXPECT_EQ(bytes_of(content), content_mapped ? "text" : "") << n;
    child->set_attribute_value(size_name, text_of("3"));
    EXPECT_EQ(size, attribute_mapped ? 3 : 0) << n;
    child->call_tag_callback(ISAXDescriberNode::kTagEnd);
    EXPECT_LE(calls, 1) << n;
    if (completed) {
      EXPECT_TRUE(content_mapped && attribute_mapped && adopted);
      EXPECT_EQ(calls, 1);
    }
  }
  EXPECT_TRUE(completed);
}

}  // namespace
