// The metadata step called directly: what the exthplan tool cannot vary
// (code page, image limit 0, the fixed-layout media flag, a failing random
// id) and the values handed back to the build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OPFTestSupport.h"
#include "converter/driver/PackageMetadata.h"
#include "converter/driver/RecordingTargets.h"
#include "converter/generator/HeaderCollection.h"
#include "converter/startup/ConversionOptions.h"

namespace {

using namespace opftest;

// Calls f_package_metadata_to_exth on a loaded package and checks its three results: the items in
// the header collection, the values in PackageMetadata and the calls recorded by the targets. The
// fixture owns the parser, options, header and output, so a test can set an option before run and
// read the results afterwards. Each test calls run once.
std::string bytes(const String& s) {
  return s.get_buffer() ? std::string(reinterpret_cast<const char*>(s.get_buffer()), s.nb_bytes())
                        : std::string();
}

// A seam whose random id cannot be made.
class NoRandomId : public RecordingTargets {
 public:
  bool make_random_id(String&, int32_t, uint32_t) override { return false; }
};

class PackageMetadataStep : public ::testing::Test {
 protected:
  void load(const std::string& metadata) {
    ASSERT_TRUE(p_.load(String(folder_.write("p.opf", package_text(metadata, "", "")).c_str())));
  }
  int32_t run(MetadataTargets& targets, int32_t code_page = 65001, bool media_flag = false) {
    return f_package_metadata_to_exth(p_, options_, code_page, true, true, media_flag, header_,
                                      targets, out_);
  }
  ScratchFolder folder_;
  OPFParser p_;
  ConversionOptions options_;
  HeaderCollection header_;
  PackageMetadata out_;
};

TEST_F(PackageMetadataStep, ItemsInTheRunsCodePage) {
  // The string is split after \x89 because "d" is a hex digit and would otherwise be read as part
  // of the escape.
  load(
      "<dc:title>Caf\xc3\xa9</dc:title><dc:language>fr</dc:language>"
      "<dc:publisher>\xc3\x89"
      "ditions</dc:publisher>");
  RecordingTargets targets;
  ASSERT_EQ(run(targets, 1252), 0);
  // In code page 1252 the two UTF-8 bytes c3 a9 become the single byte e9.
  EXPECT_EQ(bytes(header_.get_title()), "Caf\xe9");
  ASSERT_GE(header_.nb_text_items(), 2u);
  EXPECT_EQ(header_.get_text_type(0), 101u);
  EXPECT_EQ(bytes(header_.get_text_item(0)),
            "\xc9"
            "ditions");
  EXPECT_EQ(out_.lcid, 1036);
  EXPECT_EQ(bytes(out_.language), "fr");
}

TEST_F(PackageMetadataStep, FixedLayoutValuesAndTheImageLimit) {
  load(
      "<dc:title>T</dc:title><dc:language>en</dc:language>"
      "<meta name=\"fixed-layout\" content=\"TRUE\"/><meta name=\"region-mag\" content=\"true\"/>");
  {
    RecordingTargets targets;
    options_.image_size_limit = 0;  // no limit stays no limit
    ASSERT_EQ(run(targets, 65001, true), 0);
    EXPECT_EQ(options_.image_size_limit, 0);
    EXPECT_EQ(bytes(out_.fixed_layout), "TRUE");
    EXPECT_TRUE(out_.region_magnification);
    // The whole list is compared, so the order of the calls counts as well as their values.
    const std::vector<std::string> expected = {
        "fixed_layout\t1",      "track_fragments\t1",        "book_id\tTEST",
        "language\t9",          "reset_indexes7\t65001 9  ", "reset_indexes8\t65001 9  ",
        "fixed_layout_media\t1"};
    EXPECT_EQ(targets.sets, expected);
  }
}

TEST_F(PackageMetadataStep, WithoutARandomIdTheBookIdIsABCD) {
  load("<dc:title>T</dc:title><dc:language>en</dc:language>");
  NoRandomId targets;
  ASSERT_EQ(run(targets), 0);
  ASSERT_FALSE(targets.sets.empty());
  // This package has no fixed-layout metas, so book_id is the first value set; in the test above
  // it comes third.
  EXPECT_EQ(targets.sets[0], "book_id\tABCD");
  bool found = false;
  // The item is searched for by its type, 542, so its place among the other items does not matter.
  // The same fallback id must appear here as in the recorded book_id.
  for (uint32_t i = 0; i < header_.nb_text_items(); ++i)
    if (header_.get_text_type(i) == 542u) found = bytes(header_.get_text_item(i)) == "ABCD";
  EXPECT_TRUE(found);
}

}  // namespace
