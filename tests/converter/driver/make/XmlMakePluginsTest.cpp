// The audio-conversion and command-line make plugins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MakeTestSupport.h"
#include "converter/driver/XmlMakeAudioConvertPlugin.h"
#include "converter/driver/XmlMakeCmdLinePlugin.h"

using namespace maketest;

namespace {

// Records the progress ranges it is given.
class RangeSink : public XmlMakePlugin::FakeSink {
 public:
  // Keeps each call as "low-high" in the order of arrival, so a test can check the number of calls
  // as well as their values.
  void set_progress_range(XmlMakePlugin*, const XmlMakePluginInput*, uint32_t low,
                          uint32_t high) override {
    ranges.push_back(std::to_string(low) + "-" + std::to_string(high));
  }
  std::vector<std::string> ranges;
};

// Gives the kind, then id, href and media type in brackets. Item and step are left out, so the
// audio test says nothing about them.
std::string entry_text(const SXMProductDependency& e) {
  return std::to_string(e.kind) + " [" + text_of(e.id) + "] [" + text_of(e.href) + "] [" +
         text_of(e.media_type) + "]";
}

}  // namespace

// A step gives two rows under its own id: first the source as a dependency (kind 2), then the
// product (kind 0). The href is percent-decoded and its extension replaced whatever its case, so
// "media/track.WAV" gives "media/track.ogg". Without an id or an href the call fails and adds no
// row.
TEST(XmlMakePluginsTest, AudioStepDependsOnItsSourceAndProducesAnOggFile) {
  const struct {
    const char* step;
    bool ok;
    std::vector<std::string> entries;
  } cases[] = {
      {"<process id=\"snd\" href=\"a%20b.mp3\"/>",
       true,
       {"2 [snd] [a b.mp3] []", "0 [snd] [a b.ogg] [audio/mpeg]"}},
      {"<process id=\"s2\" href=\"media/track.WAV\"/>",
       true,
       {"2 [s2] [media/track.WAV] []", "0 [s2] [media/track.ogg] [audio/mpeg]"}},
      {"<process href=\"a.mp3\"/>", false, {}},
      {"<process id=\"snd\"/>", false, {}},
  };
  for (const auto& c : cases) {
    XmlParser document;
    ASSERT_TRUE(load_xml(c.step, document)) << c.step;
    XmlMakePluginInput input;
    // The input holds a pointer to the parser, so the document must outlive each use of the input.
    input.document = &document;
    input.process = document.get_xml_base_node();
    XmlMakeAudioConvertPlugin plugin;
    CombStorage<SXMProductDependency> list;
    EXPECT_EQ(plugin.collect_products(input, list), c.ok) << c.step;
    std::vector<std::string> entries;
    for (uint32_t i = 0; i < list.get_count(); ++i) entries.push_back(entry_text(list[i]));
    EXPECT_EQ(entries, c.entries) << c.step;
    // Checked for the refused steps as well: build returns true even where collect_products
    // returned false.
    EXPECT_TRUE(plugin.build(input));
  }
}

// The source's size in bytes is sent as both ends of the range, so 1234 bytes give "1234-1234". A
// missing source is still reported, as "0-0".
TEST(XmlMakePluginsTest, AudioBeforeBuildGivesTheSourceSizeAsProgressRange) {
  ScratchFolder folder;
  folder.write("a b.mp3", std::string(1234, 'x'));
  const std::string package = folder.write("book.opf", "<package/>");
  const struct {
    const char* step;
    const char* range;
  } cases[] = {{"<process id=\"snd\" href=\"a%20b.mp3\"/>", "1234-1234"},
               {"<process id=\"snd\" href=\"missing.mp3\"/>", "0-0"}};
  for (const auto& c : cases) {
    XmlParser document;
    ASSERT_TRUE(load_xml(c.step, document));
    XmlMakePluginInput input;
    input.document = &document;
    input.process = document.get_xml_base_node();
    // The relative href is looked up beside the package file, which is why both are written to the
    // same folder.
    input.package_path = u(package);
    XmlMakeAudioConvertPlugin plugin;
    plugin.before_build(input);  // no sink: nothing to tell
    RangeSink sink;
    plugin.set_info_sink(&sink);
    plugin.before_build(input);
    // Exactly one range is expected, so the earlier call without a sink must not be delivered
    // late.
    EXPECT_EQ(sink.ranges, std::vector<std::string>{c.range}) << c.step;
  }
}

// Loading and unloading succeed, while collecting and building return false even with a command
// set. The input stays at its defaults because no step is read from it.
TEST(XmlMakePluginsTest, CommandLinePluginRunsNothing) {
  XmlMakeCmdLinePlugin plugin;
  plugin.set_command(u("rm -rf /"));
  plugin.set_info_sink(nullptr);
  XmlMakePluginInput input;
  CombStorage<SXMProductDependency> list;
  EXPECT_TRUE(plugin.load());
  EXPECT_FALSE(plugin.collect_products(input, list));
  EXPECT_FALSE(plugin.build(input));
  EXPECT_EQ(list.get_count(), 0u);
  EXPECT_TRUE(plugin.unload());
}
