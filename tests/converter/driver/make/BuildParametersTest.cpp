// The record of earlier make runs: round trip, replacement, damaged files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "MakeTestSupport.h"
#include "converter/driver/BuildParameters.h"

using namespace maketest;

namespace {

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The k-th top-level element of a work document.
uint32_t step_of(const XmlParser& work, uint32_t k) {
  const uint32_t root = work.get_xml_base_node();
  const XmlNode& node = work.get_node(root);
  for (uint32_t i = 0; i < node.nb_children(); ++i) {
    const uint32_t child = node.child(i);
    if (work.get_node(child).is_element() && k-- == 0) return child;
  }
  return XmlParser::kNoNode;
}

std::string markup(const XmlParser& work, uint32_t node) {
  String out;
  work.get_full_content(node, out, true, String::ENC_UTF8);
  return text_of(out);
}

const char kWork[] =
    "<work>"
    "<process id=\"toc\" plugin-id=\"toc\"><level depth=\"1\" tag=\"h1\"/></process>"
    "<process id=\"snd\" plugin-id=\"audio-convert\" href=\"a%20b.mp3\"/>"
    "<process id=\"t&amp;2\" note=\"caf&#233;\"><input href=\"x.css\"/></process>"
    "</work>";

}  // namespace

TEST(BuildParametersTest, RecordedStepsReadBackAndSaveByteIdentically) {
  ScratchFolder folder;
  const std::string path = folder.path() + "/build_parameters.xml";
  XmlParser work;
  ASSERT_TRUE(load_xml(kWork, work));
  {
    BuildParameters record;
    ASSERT_TRUE(record.load(u(path)));  // no file yet: a new record
    ASSERT_TRUE(record.record_step(u("toc"), 0, work, step_of(work, 0)));
    ASSERT_TRUE(record.record_step(u("toc"), 1, work, step_of(work, 2)));
    ASSERT_TRUE(record.record_step(u("snd"), 0, work, step_of(work, 1)));
    record.save();
  }
  EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
  const std::string first = file_bytes(path);
  EXPECT_EQ(first.rfind(std::string("\xEF\xBB\xBF") + BuildParameters::kDeclaration, 0), 0u)
      << first;

  BuildParameters again;
  ASSERT_TRUE(again.load(u(path)));
  String out;
  ASSERT_TRUE(again.get_step(u("toc"), 0, out));
  EXPECT_EQ(text_of(out), markup(work, step_of(work, 0)));
  ASSERT_TRUE(again.get_step(u("toc"), 1, out));
  EXPECT_EQ(text_of(out), markup(work, step_of(work, 2)));
  ASSERT_TRUE(again.get_step(u("snd"), 0, out));
  EXPECT_EQ(text_of(out), markup(work, step_of(work, 1)));
  EXPECT_FALSE(again.get_step(u("snd"), 1, out));
  EXPECT_TRUE(out.is_empty());
  EXPECT_FALSE(again.get_step(u("other"), 0, out));
  again.save();
  EXPECT_EQ(file_bytes(path), first);
}

TEST(BuildParametersTest, ARecordedStepIsReplacedOrAppended) {
  XmlParser work;
  ASSERT_TRUE(load_xml(kWork, work));
  BuildParameters record;
  ASSERT_TRUE(record.load(String()));
  ASSERT_TRUE(record.record_step(u("toc"), 0, work, step_of(work, 0)));
  ASSERT_TRUE(record.record_step(u("toc"), 0, work, step_of(work, 1)));
  // Past the recorded steps: appended as the next one.
  ASSERT_TRUE(record.record_step(u("toc"), 5, work, step_of(work, 2)));
  String out;
  ASSERT_TRUE(record.get_step(u("toc"), 0, out));
  EXPECT_EQ(text_of(out), markup(work, step_of(work, 1)));
  ASSERT_TRUE(record.get_step(u("toc"), 1, out));
  EXPECT_EQ(text_of(out), markup(work, step_of(work, 2)));
  EXPECT_FALSE(record.get_step(u("toc"), 2, out));
  record.save();  // no path: writes nothing
}

TEST(BuildParametersTest, DamagedOrForeignRecordsStartAnew) {
  const char* texts[] = {
      "",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<build-parameters><item id=\"toc\"><proc",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<other><item id=\"toc\"><p/></item></other>\n",
      "\x01\x02\xff garbage",
  };
  for (const char* text : texts) {
    ScratchFolder folder;
    const std::string path = folder.write("build_parameters.xml", text);
    RecordingSink sink;
    BuildParameters record;
    EXPECT_TRUE(record.load(u(path))) << text;
    String out;
    EXPECT_FALSE(record.get_step(u("toc"), 0, out)) << text;
    EXPECT_NE(record.find_root(), XmlParser::kNoNode);
    record.save();
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << text;
  }
}
