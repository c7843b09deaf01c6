// The one-pass join against the three file-editing steps: the same bytes
// for the same inputs, and inputs it cannot read refused without leaving
// anything behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Foundation/PalmDatabase.h"
#include "GeneratorTestSupport.h"
#include "System/PDBFile.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "converter/generator/BoundaryJoin.h"
#include "converter/generator/BoundaryJoinWriter.h"
#include "converter/generator/TavoAssembler.h"
#include "converter/startup/BuildInfo.h"
#include "converter/startup/TomeforgeErrorHandler.h"

namespace {

using gentest::read_file;
using gentest::ScratchDir;
using gentest::write_file;

String u8(const std::string& s) {
  return String(s.c_str(), String::ENC_UTF8);
}

uint32_t fixed_clock() {
  return 0x5A000000u;
}

using Extra = std::function<void(TavoAssembler&)>;

// A book of one version with media records of the given sizes.
bool write_version(const std::string& path, bool version8, const std::vector<uint32_t>& media,
                   const Extra& more = nullptr) {
  static const std::vector<uint8_t> bytes(300u << 10, 0x5C);
  TavoAssembler a;
  a.set_version8(version8);
  if (!a.open(u8(path), 2)) return false;
  a.set_book_format(2, 65001, 9);
  for (const uint32_t size : media)
    if (!a.add_raw_media_record(bytes.data(), size)) return false;
  if (more) more(a);
  const std::string text = version8 ? "<p>eight</p>" : "<p>seven</p>";
  const auto* t = reinterpret_cast<const uint8_t*>(text.data());
  a.write_text_records(t, static_cast<uint32_t>(text.size()));
  return a.assemble(t, static_cast<uint32_t>(text.size())) && a.save();
}

// A resource container database of count records.
bool write_container(const std::string& path, uint32_t count) {
  std::unique_ptr<PalmDatabase> db = PalmDatabase::access_database(
      path.c_str(), OPEN_NEW_FILE, f_four_char_code("CONT"), f_four_char_code("TEMP"), nullptr);
  for (uint32_t i = 0; db && i < count; ++i) {
    PalmRecord* r = db->NewRecord(0xFFFF, 6);
    if (!r) return false;
    if (!r->Write(0, i == 0 ? "CONT\0\0" : "\xA0\xA1\xA2\xA3\xA4\xA5", 6)) return false;
    db->ReleaseRecord(r, true);
  }
  return db && db->save();
}

// The version-7 record 0 with its spare room filled by one large item,
// so that EXTH 121 no longer fits.
void fill_record0(const std::string& front) {
  ExtraHeaderData items;
  items.load_from_book(front.c_str());
  ASSERT_TRUE(items.add_string(999, u8(std::string(20000, 'z')), true));
  const int32_t needed = items.merge(front.c_str());
  ASSERT_GT(needed, 0);
  ASSERT_EQ(ExtraHeaderData::allocate_space(front.c_str(), static_cast<uint32_t>(needed)), 0);
  ASSERT_EQ(items.merge(front.c_str()), 0);
}

// What the driver did before the one-pass join: join, then end the file
// with the container or, failing that, the end-of-file record.
bool three_steps(const std::string& front, const std::string& v8, const std::string& container,
                 const std::string& info) {
  if (!f_join_versions(u8(front), u8(v8))) return false;
  if (f_append_resource_container(u8(front), u8(container), u8(info))) return true;
  if (!container.empty()) unlink(container.c_str());
  return f_append_eof_record(u8(front));
}

bool one_pass(const std::string& front, const std::string& v8, const std::string& container,
              const std::string& info) {
  BoundaryJoinWriter join;
  if (!join.join_versions(u8(front), u8(v8))) return false;
  if (!join.append_resource_container(u8(container), u8(info))) {
    if (!container.empty()) unlink(container.c_str());
    if (!join.append_eof_record()) return false;
  }
  return join.save();
}

std::vector<std::string> folder_entries(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(path.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct Inputs {
  std::vector<uint32_t> front_media;
  std::vector<uint32_t> v8_media;
  bool v8_only_its_end = false;
  bool full_record0 = false;
  // Container records: 0 none, -1 a file that is not a database.
  int32_t container = 0;
  bool build_record = false;
};

// Writes the inputs into dir; the container path ("" without one).
std::string make_inputs(const ScratchDir& dir, const Inputs& in) {
  const std::string front = dir.file("front.pdb");
  const std::string v8 = dir.file("v8.pdb");
  const Extra comment = [&in](TavoAssembler& a) {
    if (in.build_record) a.write_comment(true);
  };
  EXPECT_TRUE(write_version(front, false, in.front_media, comment));
  if (in.v8_only_its_end) {
    std::unique_ptr<PalmDatabase> db = PalmDatabase::access_database(
        v8.c_str(), OPEN_NEW_FILE, f_four_char_code("TAVO"), f_four_char_code("BOOK"), nullptr);
    PalmRecord* r = db->NewRecord(0xFFFF, 4);
    EXPECT_TRUE(r->Write(0, "\xE9\x8E\x0D\x0A", 4));
    db->ReleaseRecord(r, true);
    EXPECT_TRUE(db->save());
  } else {
    EXPECT_TRUE(write_version(v8, true, in.v8_media));
  }
  if (in.full_record0) fill_record0(front);
  if (in.container == 0) return "";
  const std::string container = dir.file("container.pdb");
  if (in.container < 0)
    write_file(container, "not a database");
  else
    EXPECT_TRUE(write_container(container, static_cast<uint32_t>(in.container)));
  return container;
}

TEST(BoundaryJoinWriterTest, SameBytesAsTheThreeSteps) {
  struct Case {
    const char* name;
    Inputs in;
  };
  const std::vector<uint32_t> mixed = {300u << 10, 1000, 1037, 1, 4, (300u << 10) - 3};
  const std::vector<Case> cases = {
      {"records above and below the gathered size", {mixed, mixed}},
      {"no media", {{}, {}}},
      {"resource container", {mixed, {7}, false, false, 3}},
      {"version 8 of only its end record", {{5}, {}, true}},
      {"record 0 grows for EXTH 121", {{5}, {6}, false, true}},
      {"record 0 grows for EXTH 121 and 536", {{5}, {6}, false, true, 2}},
      {"unreadable container, end-of-file record", {{5}, {6}, false, false, -1}},
      {"build-information record rewritten", {{5}, {6}, false, false, 0, true}},
  };
  static std::FILE* const sink = std::fopen("/dev/null", "w");
  BuildInfo& info = f_get_build_info();
  const char* argv[] = {"tomeforge", "book.opf"};
  ASSERT_TRUE(info.set_command_line(argv, 2, 1));
  PDBFile::set_clock(fixed_clock);
  // The build-information record holds the seconds since the start: both
  // ways must see the same count however long each takes.
  BuildInfo::set_clock([] { return std::time_t{1700000000}; });
  info.set_start_time();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string joined[2];
    for (int way = 0; way < 2; ++way) {
      // The messages of each way from the start: the build-information
      // record holds them.
      TomeforgeErrorHandler handler(kLanguageEnglish, sink);
      info.set_record_wanted(c.in.build_record);
      ScratchDir dir;
      const std::string container = make_inputs(dir, c.in);
      // Messages that arrive after the front file was written.
      Error later;
      for (int i = 0; i < 40; ++i)
        later.set_warning(14011, static_cast<uint32_t>(later.register_name(
                                     u8("file" + std::to_string(i)), Error::PERSIST_SHORT)));
      const std::string front = dir.file("front.pdb");
      const std::string v8 = dir.file("v8.pdb");
      const std::string text = "600x800:0-9|";
      const bool ok =
          way == 0 ? three_steps(front, v8, container, text) : one_pass(front, v8, container, text);
      ASSERT_TRUE(ok);
      joined[way] = read_file(front);
      // Only the joined file is left.
      EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"front.pdb"});
    }
    EXPECT_GT(joined[0].size(), 78u);
    EXPECT_TRUE(joined[0] == joined[1]) << joined[0].size() << " " << joined[1].size();
  }
  PDBFile::set_clock(nullptr);
  BuildInfo::set_clock(nullptr);
  info.set_record_wanted(false);
  info.set_record_range(0, 0);
}

// Overwrites bytes of a file at offset.
void patch(const std::string& path, uint32_t offset, const std::string& bytes) {
  std::string file = read_file(path);
  file.replace(offset, bytes.size(), bytes);
  write_file(path, file);
}

TEST(BoundaryJoinWriterTest, UnreadableInputsFailWithoutOutput) {
  struct Case {
    const char* name;
    bool version8;  // which input is damaged
    std::function<void(const std::string&)> damage;
  };
  const std::vector<Case> cases = {
      {"version 8 cut in its records", true,
       [](const std::string& p) {
         truncate(p.c_str(), static_cast<off_t>(read_file(p).size() / 2));
       }},
      {"version 8 cut in its record list", true,
       [](const std::string& p) { truncate(p.c_str(), 90); }},
      {"version 8 shorter than a header", true,
       [](const std::string& p) { truncate(p.c_str(), 40); }},
      {"version 8 counting more records than it lists", true,
       [](const std::string& p) { patch(p, 76, std::string("\xFF\xF0", 2)); }},
      {"version 8 record offsets going back", true,
       [](const std::string& p) { patch(p, 78 + 8, std::string(4, '\0')); }},
      {"front record past the end of the file", false,
       [](const std::string& p) { patch(p, 78 + 8, std::string("\x7F\xFF\xFF\xFF", 4)); }},
      {"front of no records", false,
       [](const std::string& p) {
         std::string head = read_file(p).substr(0, 78);
         head[76] = head[77] = '\0';
         write_file(p, head);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    make_inputs(dir, Inputs{{5, 6}, {7, 8}});
    const std::string front = dir.file("front.pdb");
    const std::string v8 = dir.file("v8.pdb");
    c.damage(c.version8 ? v8 : front);
    const std::string before = read_file(front);
    const std::string v8_before = read_file(v8);
    BoundaryJoinWriter join;
    EXPECT_FALSE(join.join_versions(u8(front), u8(v8)));
    EXPECT_FALSE(join.append_eof_record());
    EXPECT_FALSE(join.save());
    EXPECT_EQ(read_file(front), before);
    EXPECT_EQ(read_file(v8), v8_before);
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"front.pdb", "v8.pdb"}));
  }
}

// An input cut short after the join was put together: the save finds the
// bytes missing and leaves the front file as it was, with no temporary
// file behind.
TEST(BoundaryJoinWriterTest, InputCutBeforeTheSave) {
  ScratchDir dir;
  make_inputs(dir, Inputs{{300u << 10, 5}, {300u << 10, 7}});
  const std::string front = dir.file("front.pdb");
  const std::string v8 = dir.file("v8.pdb");
  const std::string before = read_file(front);
  BoundaryJoinWriter join;
  ASSERT_TRUE(join.join_versions(u8(front), u8(v8)));
  ASSERT_TRUE(join.append_eof_record());
  ASSERT_EQ(truncate(v8.c_str(), 1000), 0);
  EXPECT_FALSE(join.save());
  EXPECT_EQ(read_file(front), before);
  EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"front.pdb"});
}

// A container that would take the joined file past 65535 records is
// refused and leaves the join as it was: the end-of-file record follows.
TEST(BoundaryJoinWriterTest, ContainerPastTheRecordLimitIsRefused) {
  ScratchDir dir;
  make_inputs(dir, Inputs{{5}, {6}});
  const std::string front = dir.file("front.pdb");
  const std::string v8 = dir.file("v8.pdb");
  const std::string container = dir.file("container.pdb");
  // A record list of 65535 empty records.
  std::string list(78 + 8 * 0xFFFF + 2, '\0');
  list[76] = list[77] = '\xFF';
  for (uint32_t i = 0; i < 0xFFFF; ++i) {
    const uint32_t offset = static_cast<uint32_t>(list.size());
    for (int b = 0; b < 4; ++b) list[78 + 8 * i + b] = static_cast<char>(offset >> (24 - 8 * b));
  }
  write_file(container, list);
  BoundaryJoinWriter join;
  ASSERT_TRUE(join.join_versions(u8(front), u8(v8)));
  EXPECT_FALSE(join.append_resource_container(u8(container), u8("600x800:0-9|")));
  ASSERT_TRUE(join.append_eof_record());
  ASSERT_TRUE(join.save());
  const std::string r0 = gentest::record_bytes(front, 0);
  EXPECT_FALSE(gentest::be32(r0, 128) & 0x4000);
  std::unique_ptr<PalmDatabase> db = gentest::open_database(front);
  ASSERT_TRUE(db);
  const uint16_t last = static_cast<uint16_t>(db->RecordsCount() - 1);
  db.reset();
  EXPECT_EQ(gentest::record_bytes(front, last), std::string("\xE9\x8E\x0D\x0A"));
}

}  // namespace
