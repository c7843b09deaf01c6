// Interaction databases: the definitions and interactions documents walked
// into the collection's three tables, written by the index writer and read
// back through the framework's index reader.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"
#include "GeneratorTestSupport.h"
#include "IndexBuildTestSupport.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/InteractionDatabase.h"
#include "converter/generator/MemBuildIndex.h"

namespace {

using indexbuild::read_entries;
using indexbuild::ReadEntry;
using indexbuild::scratch_db;

// The element names come in mixed upper and lower case, and NSAID is named by two drugs. The walk
// is expected to give three drugs and four classes: NSAID, Salicylate, Antiplatelet and
// Anticoagulant.
const char* const kDefinitions = R"(<?xml version="1.0" encoding="UTF-8"?>
<drugs>
  <Name>Orphan</Name>
  <id_Specialite><Name>Aspirin</Name><ClassName>NSAID</ClassName>
    <ClassName>Salicylate</ClassName><ClassName>Antiplatelet</ClassName></id_Specialite>
  <ID_SPECIALITE><name>Warfarin</name><classname>Anticoagulant</classname></ID_SPECIALITE>
  <id_Specialite><Name>Ibuprofen</Name><ClassName>NSAID</ClassName></id_Specialite>
</drugs>
)";

// Four shapes of interaction: a desc with text on both sides of a b element, no desc, no class2,
// and a second class1 beside the first. The first and fourth desc are the same, so that sharing of
// equal texts can be seen.
const char* const kInteractions = R"(<?xml version="1.0" encoding="UTF-8"?>
<interactions>
  <interaction><class1>NSAID</class1><class2>Anticoagulant</class2>
    <desc>Bleeding <b>risk</b> increased</desc></interaction>
  <interaction><class1>Antiplatelet</class1><class2>Anticoagulant</class2></interaction>
  <interaction><class1>Salicylate</class1><desc>no partner</desc></interaction>
  <interaction><class1>Salicylate</class1><class1>NSAID</class1>
    <class2>Antiplatelet</class2><desc>Bleeding <b>risk</b> increased</desc></interaction>
</interactions>
)";

struct Written {
  std::map<std::string, std::vector<uint32_t>> drug_classes;  // drug -> class ranks
  std::vector<ReadEntry> classes;
  std::vector<ReadEntry> descriptions;
  SIndexRecords records;
};

void write_file(const std::string& path, const char* text) {
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file, so the text is complete before the database is built from it.
  std::ofstream(path) << text;
}

TEST(InteractionDatabaseTest, DrugsClassesAndInteractionsReadBack) {
  gentest::ScratchDir dir;
  write_file(dir.file("defs.xml"), kDefinitions);
  write_file(dir.file("inter.xml"), kInteractions);
  IndexCollection c(65001, 9);
  Error build;
  // Mind the two conventions for bool: this call returns true when it worked, while write_indexes
  // below returns true when it failed.
  ASSERT_TRUE(f_add_interaction_database(
      &c, build, String(dir.file("defs.xml").c_str(), String::ENC_UTF8), String(), 0,
      String(dir.file("inter.xml").c_str(), String::ENC_UTF8), String(), 0));
  EXPECT_EQ(build.get_info(), 5005);
  EXPECT_EQ(build.get_warning(), 0);  // every class was named by a drug first
  EXPECT_FALSE(c.is_interaction_part_merged(0));
  std::unique_ptr<PalmDatabase> db = scratch_db();
  SIndexRecords records;
  ASSERT_FALSE(c.write_indexes(db.get(), String(), String(), records));
  // The casts to uint16_t below would turn a negative number such as -1 into record 65535, so the
  // signs are checked first.
  ASSERT_GE(records.parts[0], 0);
  ASSERT_GE(records.parts[1], 0);
  ASSERT_GE(records.parts[2], 0);
  std::vector<ReadEntry> drugs, classes, texts;
  ASSERT_TRUE(read_entries(db.get(), static_cast<uint16_t>(records.parts[0]), drugs));
  ASSERT_TRUE(read_entries(db.get(), static_cast<uint16_t>(records.parts[1]), classes));
  ASSERT_TRUE(read_entries(db.get(), static_cast<uint16_t>(records.parts[2]), texts));
  // A link is a rank, the place of its target in the sorted table, so it serves as an index into
  // the entries as read. at() throws on a rank outside the table and so fails the test.
  const auto class_names = [&](const std::vector<uint32_t>& ranks) {
    std::vector<std::string> names;
    for (uint32_t r : ranks) names.push_back(classes.at(r).text);
    return names;
  };
  // "Orphan" is not inside id_Specialite; names are matched ignoring case.
  ASSERT_EQ(drugs.size(), 3u);
  std::map<std::string, std::vector<std::string>> by_drug;
  for (const ReadEntry& d : drugs) by_drug[d.text] = class_names(d.tags.at(40));
  // The links keep the order of the document. In the sorted table the ranks are Anticoagulant 0,
  // Antiplatelet 1, NSAID 2 and Salicylate 3, so Aspirin holds 2, 3, 1.
  EXPECT_EQ(by_drug.at("Aspirin"),
            (std::vector<std::string>{"NSAID", "Salicylate", "Antiplatelet"}));
  EXPECT_EQ(by_drug.at("Warfarin"), std::vector<std::string>{"Anticoagulant"});
  EXPECT_EQ(by_drug.at("Ibuprofen"), std::vector<std::string>{"NSAID"});
  // Interactions: partner and description text, in pairs.
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> pairs;
  // A pair is stored on the class1 side: Anticoagulant occurs in the input just as class2, so it
  // has no tag 23 and is passed over. Tags 23 and 37 are parallel lists, value i of one belonging
  // to value i of the other, which is why their sizes must agree first.
  for (const ReadEntry& k : classes) {
    if (!k.tags.count(23)) continue;
    ASSERT_EQ(k.tags.at(23).size(), k.tags.at(37).size());
    for (size_t i = 0; i < k.tags.at(23).size(); ++i)
      pairs[k.text].push_back({classes.at(k.tags.at(23)[i]).text, texts.at(k.tags.at(37)[i]).text});
  }
  // The second interaction has no desc and links the empty text. The third has no class2 and gives
  // no pair. The fourth counts for its first class1, Salicylate, and NSAID gains nothing from it.
  const std::map<std::string, std::vector<std::pair<std::string, std::string>>> expected = {
      {"NSAID", {{"Anticoagulant", " increased"}}},
      {"Antiplatelet", {{"Anticoagulant", ""}}},
      {"Salicylate", {{"Antiplatelet", " increased"}}}};
  EXPECT_EQ(pairs, expected);
  // Descriptions: the last text child of each desc, equal texts once, and
  // the empty one.
  std::vector<std::string> strings;
  for (const ReadEntry& t : texts) strings.push_back(t.text);
  // A text can be in the table without being linked: "Bleeding " comes from before the b element,
  // and "no partner" from the interaction without class2. The "risk" inside b is not taken.
  EXPECT_EQ(strings, (std::vector<std::string>{"", " increased", "Bleeding ", "no partner"}));
}

TEST(InteractionDatabaseTest, MergedDefinitionsWarnForNewDrugs) {
  gentest::ScratchDir dir;
  write_file(dir.file("defs.xml"), kDefinitions);
  write_file(dir.file("inter.xml"), kInteractions);
  IndexCollection c(65001, 9);
  const int32_t drugs = c.get_index(reinterpret_cast<const uint8_t*>("drugs"), 5);
  int32_t node = -1;
  // Aspirin is there before the build, so of the three drugs in the definitions two are new: 1 + 2
  // gives the count of 3 checked below.
  c.get_named_index(drugs)->add_label(reinterpret_cast<const uint8_t*>("Aspirin"), 7, node, false);
  Error build;
  ASSERT_TRUE(f_add_interaction_database(
      &c, build, String(dir.file("defs.xml").c_str(), String::ENC_UTF8),
      String("drugs", String::ENC_UTF8), 1, String(dir.file("inter.xml").c_str(), String::ENC_UTF8),
      String("nothing", String::ENC_UTF8), 2));
  // Warning 16001 is printed but does not mark the build.
  EXPECT_EQ(build.get_warning(), 0);
  EXPECT_TRUE(c.is_interaction_part_merged(0));
  EXPECT_FALSE(c.is_interaction_part_merged(1));
  EXPECT_EQ(c.get_interaction_part(0), c.get_named_index(drugs));
  EXPECT_EQ(c.get_named_index(drugs)->get_count(), 3u);
  std::unique_ptr<PalmDatabase> db = scratch_db();
  SIndexRecords records;
  ASSERT_FALSE(c.write_indexes(db.get(), String(), String(), records));
  EXPECT_EQ(records.parts[0], records.default_index);  // written as the named index
}

TEST(InteractionDatabaseTest, DefinitionWalkWarnsOnlyForMergedTables) {
  for (const bool merged : {false, true}) {
    XmlParser parser;
    ParsedString source;
    source.copy(kDefinitions, static_cast<uint32_t>(std::strlen(kDefinitions)), String::ENC_UTF8);
    source.reset();
    parser.parse(source);
    MemBuildIndex definitions(65001), interactions(65001);
    Error sink;
    // Called directly, the walk leaves its warning in sink, whereas the build object of the test
    // above stays at 0. The tables start empty, so even Aspirin is a new drug here.
    EXPECT_FALSE(f_add_drug_definitions(sink, parser, definitions, interactions, merged, merged));
    EXPECT_EQ(sink.get_warning(), merged ? kWarnNewDrugDefinition : 0);
    EXPECT_EQ(definitions.get_count(), 3u);
    EXPECT_EQ(interactions.get_count(), 4u);
  }
}

TEST(InteractionDatabaseTest, UnreadableDocumentIs23004) {
  gentest::ScratchDir dir;
  IndexCollection c(65001, 9);
  Error build;
  EXPECT_FALSE(f_add_interaction_database(
      &c, build, String(dir.file("missing.xml").c_str(), String::ENC_UTF8), String(), 0,
      String(dir.file("missing.xml").c_str(), String::ENC_UTF8), String(), 0));
  EXPECT_EQ(build.get_error(), kErrInteractionDatabase);
  // A null collection is refused through the return value; build still holds the error of the call
  // before and tells nothing here.
  EXPECT_FALSE(
      f_add_interaction_database(nullptr, build, String(), String(), 0, String(), String(), 0));
}

}  // namespace
