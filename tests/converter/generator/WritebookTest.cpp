// "bookdump writebook" runs read back by the independent record-0 reader
// (tests/oracles/record0.py), by "bookdump exth" and by "bookdump text".
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "GeneratorTestSupport.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using gentest::ScratchDir;
using testsupport::quoted;
using testsupport::run_command;

const std::string kBookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
const std::string kOracle = std::string(ORACLES_DIR) + "/record0.py";
// The same record size drives the text made, the runs' expected record count and the ranges
// checked for each record. A text of 20000 bytes gives four full records and a fifth of 20000 -
// 16384 = 3616 bytes.
constexpr uint32_t kRecordSize = 4096;
// Held in 64 bits, like the values the oracle's numbers are parsed into, so the comparison needs
// no sign or width conversion.
constexpr uint64_t kNone = 0xFFFFFFFFu;

// What the oracle printed, by kind.
struct Oracle {
  int status = -1;
  std::string pdb_line;
  std::map<std::string, uint64_t> header;
  // Keyed by the decimal offset the oracle prints, the same key the expected table in check_run
  // uses.
  std::map<uint32_t, uint64_t> fields;
  std::vector<std::string> exth;  // as "TYPE LENGTH VALUE"
  std::string title;
  std::vector<uint32_t> record_sizes;                                 // each text record's size
  std::map<uint32_t, std::vector<uint32_t>> breaks;                   // by record
  // A set, so neither print order nor repeated entries matter when it is compared with the
  // expected entries.
  std::map<uint32_t, std::set<std::pair<uint32_t, uint32_t>>> items;  // by record
  // By record, as (lead, copied): the bytes at its start that finish the character begun in the
  // record before, and the bytes of its own last character that lie beyond its end.
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> multibyte;
};

// Runs the script and sorts its lines by their first word; lines of an unknown kind are passed
// over. The exit status is kept rather than checked, so a caller must look at it before relying on
// the rest.
Oracle read_oracle(const std::string& book) {
  Oracle o;
  const testsupport::CommandRun run =
      run_command(quoted(PYTHON3_EXECUTABLE) + " " + quoted(kOracle) + " " + quoted(book));
  o.status = run.status;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "pdb") {
      o.pdb_line = line;
    } else if (kind == "header") {
      std::string pair;
      while (in >> pair) {
        const size_t eq = pair.find('=');
        // A pair such as "text_length=20000" is split at its first '='. The value must be decimal,
        // since stoull throws when it finds no number.
        o.header[pair.substr(0, eq)] = std::stoull(pair.substr(eq + 1));
      }
    } else if (kind == "field") {
      uint32_t offset = 0;
      uint64_t value = 0;
      in >> offset >> value;
      o.fields[offset] = value;
    } else if (kind == "exth") {
      // The rest of the line is kept as it stands, inner spaces included, because it is later
      // compared with the line "bookdump exth" prints.
      o.exth.push_back(line.substr(5));
    } else if (kind == "title") {
      o.title = line.substr(6);
    } else if (kind == "record") {
      uint32_t i = 0, size = 0;
      in >> i >> size;
      // The printed index is read only to get past it: the sizes are used for their count and
      // their sum.
      o.record_sizes.push_back(size);
    } else if (kind == "break") {
      uint32_t i = 0, position = 0;
      in >> i >> position;
      // Print order is kept, since check_run pairs these one by one with the sorted breaks it
      // asked for.
      o.breaks[i].push_back(position);
    } else if (kind == "item") {
      uint32_t i = 0, start = 0, index = 0, entry = 0;
      in >> i >> start >> index >> entry;
      o.items[i].insert({index, entry});
    } else if (kind == "multibyte") {
      uint32_t i = 0, lead = 0, copied = 0;
      in >> i >> lead >> copied;
      o.multibyte[i] = {lead, copied};
    }
  }
  return o;
}

// A place in the text, in bytes, and whether its rounding to a step of 8 must go upward.
struct Break {
  uint32_t position;
  bool up;
};
// Covers the text bytes from start up to, but not including, start + length. A length of 0 covers
// nothing and is expected in no record.
struct Position {
  uint32_t start, length, index, entry;
};

struct WriteRun {
  std::string name;
  std::string options;  // besides -breaks, -positions and -record
  // This flag and version8 do not reach the command line: they choose the expected values, and
  // utf8 the text as well. They must agree with options, so a run with "-cp 1252" needs utf8 false
  // and one with "-v8" needs version8 true.
  bool utf8 = true;
  bool version8 = false;
  std::vector<Break> breaks;
  std::vector<Position> positions;
  // The contents of the files passed with -record, in the order the book must hold them.
  std::vector<std::string> records;
  std::string title;
  uint32_t exth_items = 0;  // from -exth
};

// UTF-8 text with a 4-byte character cut at every record boundary (after
// its first, second and third byte in turn), or cp1252 text with bytes of
// the upper half.
std::string make_text(uint32_t length, bool utf8) {
  std::string text;
  const char* words[] = {"alpha ", "b\xE9ta ", "gamma ", "\xF0\xE9 "};
  for (uint32_t i = 0; text.size() < length; ++i) text += words[i % 4];
  text.resize(length);
  if (!utf8) return text;
  // Starts from plain ASCII, where each byte is a whole character, so bytes can be replaced
  // anywhere without splitting one. Each replacement puts in as many bytes as it takes out, which
  // keeps the length exact.
  std::string out;
  for (uint32_t i = 0; i < length; ++i) out += static_cast<char>('a' + i % 26);
  // The length must be at least 4, or the unsigned subtraction wraps. A boundary within the last 4
  // bytes gets no character, though check_run expects one at each boundary, so the length must
  // leave more than 4 bytes after the last.
  for (uint32_t k = 1; k * kRecordSize < length - 4; ++k) {
    // Goes 1, 2, 3, 1 for boundaries 1 to 4. At the first, the character starts at byte 4095,
    // leaving one byte in record 1 and three in record 2.
    const uint32_t cut = 1 + (k - 1) % 3;
    out.replace(k * kRecordSize - cut, 4, "\xF0\x9F\x98\x80");
    // A two-byte character wholly inside the record, clear of the up to three bytes that the cut
    // character leaves at its start.
    if (k * kRecordSize + 10 < length) out.replace(k * kRecordSize + 6, 2, "\xC3\xA9");
  }
  return out;
}

// Writes the run's input files into dir and returns what the tool printed; callers judge success
// by its "result" line, not by the exit status. File names are fixed, so two runs sharing a folder
// would overwrite each other's inputs.
std::string run_writebook(const ScratchDir& dir, const WriteRun& r, const std::string& text_path,
                          const std::string& out) {
  std::string command =
      "TMPDIR=" + quoted(dir.path()) + " " + kBookdump + " writebook " + r.options;
  if (!r.breaks.empty()) {
    std::string lines;
    for (const Break& b : r.breaks) lines += std::to_string(b.position) + (b.up ? " 1\n" : " 0\n");
    gentest::write_file(dir.file("breaks"), lines);
    command += " -breaks " + quoted(dir.file("breaks"));
  }
  if (!r.positions.empty()) {
    std::string lines;
    for (const Position& p : r.positions)
      lines += std::to_string(p.start) + " " + std::to_string(p.length) + " " +
               std::to_string(p.index) + " " + std::to_string(p.entry) + "\n";
    gentest::write_file(dir.file("positions"), lines);
    command += " -positions " + quoted(dir.file("positions"));
  }
  for (size_t i = 0; i < r.records.size(); ++i) {
    const std::string path = dir.file("record" + std::to_string(i));
    gentest::write_file(path, r.records[i]);
    command += " -record " + quoted(path);
  }
  return run_command(command + " " + quoted(text_path) + " " + quoted(out)).out;
}

// Places come unsorted and may repeat, so check_run has to sort them before comparing.
std::vector<Break> random_breaks(std::mt19937& random, uint32_t length, uint32_t n) {
  std::vector<Break> out;
  for (uint32_t i = 0; i < n; ++i)
    out.push_back({static_cast<uint32_t>(random() % length), (random() & 1) != 0});
  return out;
}

// A span may be 0 or run past the end of the text; check_run works out the expected entries for
// both.
std::vector<Position> random_positions(std::mt19937& random, uint32_t length, uint32_t n) {
  std::vector<Position> out;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t start = static_cast<uint32_t>(random() % length);
    // Short entries and a few long ones.
    const uint32_t span =
        static_cast<uint32_t>(random() % 8 == 0 ? random() % 15000 : random() % 300);
    // Stays within 1 to 3, which keeps these entries apart from the consecutive run under index 7.
    const uint32_t index = static_cast<uint32_t>(1 + random() % 3);
    out.push_back({start, span, index, static_cast<uint32_t>(random() % 50)});
  }
  // A run of consecutive entries.
  for (uint32_t k = 0; k < 15; ++k) out.push_back({1000 + 10 * k, 5, 7, 100 + k});
  return out;
}

// Writes one book and checks it from three sides: the oracle's view of record 0 and the trailing
// entries, the tool's own EXTH listing, and the text and added records read back. The ASSERT
// checks stop the run where later steps would have nothing to read.
void check_run(const WriteRun& r, uint32_t length) {
  SCOPED_TRACE(r.name);
  ScratchDir dir;
  const std::string text = make_text(length, r.utf8);
  gentest::write_file(dir.file("text"), text);
  const std::string book = dir.file("out.book");
  const std::string messages = run_writebook(dir, r, dir.file("text"), book);
  ASSERT_NE(messages.find("result 0\n"), std::string::npos) << messages;

  const Oracle o = read_oracle(book);
  ASSERT_EQ(o.status, 0);
  // Rounds up, so a partly filled last record counts: (20000 + 4095) / 4096 = 5.
  const uint32_t records = (length + kRecordSize - 1) / kRecordSize;
  EXPECT_EQ(o.header.at("text_length"), length);
  EXPECT_EQ(o.header.at("text_records"), records);
  EXPECT_EQ(o.header.at("record_size"), kRecordSize);
  ASSERT_EQ(o.record_sizes.size(), records);

  const bool has_breaks = !r.breaks.empty();
  const bool has_positions = !r.positions.empty();
  // One bit for each kind of trailing entry: 1 for multibyte, 2 for positions, 4 for breaks. A
  // UTF-8 run with both breaks and positions gives 7.
  const uint32_t trailing = (r.utf8 ? 1 : 0) | (has_positions ? 2 : 0) | (has_breaks ? 4 : 0);
  uint32_t version = r.utf8 ? 5 : 4;
  if (has_breaks || has_positions) version = 6;
  // Must come last: the version 8 run also has breaks, which would otherwise leave it at 6.
  if (r.version8) version = 8;
  uint64_t text_bytes = 0;
  for (uint32_t size : o.record_sizes) text_bytes += size;
  // When the text records' sizes do not add up to a multiple of 4, one more record follows them
  // and moves everything behind it up by one. With 5 text records, offset 108 is then 1 + 5 + 1 =
  // 7 instead of 6.
  const uint32_t padding = text_bytes % 4 ? 1 : 0;
  const std::map<uint32_t, uint64_t> expected = {
      {20, 264},
      {24, 2},
      {28, r.utf8 ? 65001 : 1252},
      {32, 0x0B00C0DE},
      {36, version},
      {80, kNone},
      {104, version},
      {108, 1 + records + padding},
      {112, 0},
      {128, 0x50},
      {192, kNone},
      {196, 1},
      {224, kNone},
      {228, 0},
      {240, trailing},
  };
  for (const auto& [offset, value] : expected) EXPECT_EQ(o.fields.at(offset), value) << offset;

  // EXTH: the oracle's lines are bookdump's, and hold what was asked.
  const testsupport::CommandRun exth = run_command(kBookdump + " exth " + quoted(book));
  std::string oracle_exth;
  for (const std::string& line : o.exth) oracle_exth += line + "\n";
  EXPECT_EQ(exth.out, oracle_exth);
  EXPECT_EQ(o.exth.size(), r.exth_items + 7);  // 300, 204-207, 535, 125
  // Eight hex digits built by hand, "0x00000003" for three records. This holds only while a run
  // adds fewer than ten.
  const std::string media =
      "125 4 0x" + std::string(6, '0') + "0" + std::to_string(r.records.size());
  EXPECT_NE(std::find(o.exth.begin(), o.exth.end(), media), o.exth.end()) << media;
  EXPECT_EQ(o.title, "\"" + r.title + "\"");

  // The text back, byte for byte.
  EXPECT_EQ(run_command(kBookdump + " text " + quoted(book)).out, text);
  for (size_t i = 0; i < r.records.size(); ++i) {
    std::string padded = r.records[i];
    // Added records are filled with zero bytes to a multiple of 4: "abcde" grows to 8 bytes,
    // "1234" stays at 4 and "x" becomes 4.
    padded.resize((padded.size() + 3) & ~size_t{3}, '\0');
    EXPECT_EQ(gentest::record_bytes(book, static_cast<uint16_t>(1 + records + padding + i)),
              padded);
  }

  // Multibyte entries: the characters cut at every boundary.
  if (r.utf8) {
    for (uint32_t k = 1; k <= records; ++k) {
      // Repeats the cut formula of make_text, and the two must change together. Record 1 copies 4
      // - 1 = 3 bytes, which record 2 then has as its lead; the first record has no lead and the
      // last copies nothing.
      const uint32_t copied = k < records ? 4 - (1 + (k - 1) % 3) : 0;
      const uint32_t lead = k > 1 ? 4 - (1 + (k - 2) % 3) : 0;
      EXPECT_EQ(o.multibyte.at(k), std::make_pair(lead, copied)) << k;
    }
  }
  // Page breaks: each within 8 bytes of its place, rounded up when asked.
  for (uint32_t k = 1; has_breaks && k <= records; ++k) {
    const uint32_t s = (k - 1) * kRecordSize;
    std::vector<Break> inside;
    for (const Break& b : r.breaks)
      if (b.position >= s && b.position < s + kRecordSize) inside.push_back(b);
    // The oracle's breaks are matched by position in the list, so the requested ones must be in
    // text order; the stable sort leaves equal places in the order given.
    std::stable_sort(inside.begin(), inside.end(),
                     [](const Break& a, const Break& b) { return a.position < b.position; });
    const std::vector<uint32_t> got = o.breaks.count(k) ? o.breaks.at(k) : std::vector<uint32_t>();
    // Has to stop here on a mismatch, as the loop below uses one index for both lists.
    ASSERT_EQ(got.size(), inside.size()) << k;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ((got[i] - s) % 8, 0u);
      // Taking the smaller from the larger avoids unsigned wrap. A break 13 bytes into the record
      // may come back at 8 or 16; with up set, only 16 passes the next check.
      EXPECT_LT(std::max(got[i], inside[i].position) - std::min(got[i], inside[i].position), 8u);
      if (inside[i].up) {
        EXPECT_GE(got[i], inside[i].position);
      }
    }
  }
  // Index positions: every entry whose text meets the record, and no other.
  for (uint32_t k = 1; has_positions && k <= records; ++k) {
    const uint64_t s = uint64_t{k - 1} * kRecordSize;
    const uint64_t e = std::min<uint64_t>(s + kRecordSize, length);
    // Both ranges leave out their end byte. An entry at 4000 of length 200 ends at 4200, so it is
    // expected in record 1 (4000 < 4096) and again in record 2 (4200 > 4096).
    std::set<std::pair<uint32_t, uint32_t>> meeting;
    for (const Position& p : r.positions)
      if (p.length > 0 && p.start < e && uint64_t{p.start} + p.length > s)
        meeting.insert({p.index, p.entry});
    const auto got = o.items.count(k) ? o.items.at(k) : std::set<std::pair<uint32_t, uint32_t>>();
    EXPECT_EQ(got, meeting) << k;
  }
}

TEST(WritebookTest, RunsReadBackByTheOracleTheExthListerAndTheTextReader) {
  // A fixed seed makes each execution draw the same data. The runs share this one engine in order,
  // so a run added in the middle that draws from it changes the data of those after it.
  std::mt19937 random(20240517);
  std::vector<WriteRun> runs;
  runs.push_back({"UTF-8 PalmDOC plain", "-title Plain", true, false, {}, {}, {}, "Plain", 0});
  runs.push_back({"UTF-8 uncompressed", "-c 1 -title Raw", true, false, {}, {}, {}, "Raw", 0});
  runs.push_back({"1252 PalmDOC with EXTH",
                  "-cp 1252 -exth 100:Author -exth 101:Press -title T",
                  false,
                  false,
                  {},
                  {},
                  {},
                  "T",
                  2});
  runs.push_back({"1252 uncompressed with breaks",
                  "-cp 1252 -c 1",
                  false,
                  false,
                  random_breaks(random, 20000, 40),
                  {},
                  {},
                  "",
                  0});
  runs.push_back({"UTF-8 with breaks and positions",
                  "",
                  true,
                  false,
                  random_breaks(random, 20000, 60),
                  random_positions(random, 20000, 200),
                  {},
                  "",
                  0});
  runs.push_back({"1252 with positions and records",
                  "-cp 1252",
                  false,
                  false,
                  {},
                  random_positions(random, 20000, 120),
                  {"abcde", "1234", "x"},
                  "",
                  0});
  runs.push_back({"version 8",
                  "-v8 -title V8 -exth 501:EBOK",
                  true,
                  true,
                  random_breaks(random, 20000, 10),
                  {},
                  {"media"},
                  "V8",
                  1});
  // Must be the length the random places were drawn for; a break beyond the text would fall in no
  // record and go unchecked.
  for (const WriteRun& r : runs) check_run(r, 20000);
}

// The space turns into an underscore and the exclamation mark is dropped, with a warning. The
// altered name must appear both in the message and in the database header.
TEST(WritebookTest, ADatabaseNameIsCheckedAndReported) {
  ScratchDir dir;
  gentest::write_file(dir.file("text"), "some text");
  const std::string out =
      run_command("TMPDIR=" + quoted(dir.path()) + " " + kBookdump + " writebook -dbname " +
                  quoted("my book!") + " " + quoted(dir.file("text")) + " " + quoted(dir.file("b")))
          .out;
  EXPECT_NE(out.find("W14214: The database name (document identifier) should contain latin "
                     "alphanumeric characters only, no spaces and be at most 27 characters "
                     "long. Altered to:  my_book\r\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("I1040: The document identifier is: \"my_book\"\r\n"), std::string::npos);
  // The 17 characters take in the space after the name, so a longer name that merely begins with
  // "my_book" fails.
  EXPECT_EQ(read_oracle(dir.file("b")).pdb_line.substr(0, 17), "pdb name=my_book ");
}

TEST(WritebookTest, AnOverflowingTrailingEntryLeavesNoBook) {
  ScratchDir dir;
  WriteRun r;
  // All starts are below 4000, so the 8000 entries, each under its own index number, crowd into
  // the first record of a 5000-byte text.
  for (uint32_t i = 0; i < 8000; ++i) r.positions.push_back({i % 4000, 1, 2 * i, 1000000});
  gentest::write_file(dir.file("text"), std::string(5000, 'x'));
  const std::string out = run_writebook(dir, r, dir.file("text"), dir.file("b"));
  EXPECT_NE(out.find("E23020"), std::string::npos) << out;
  EXPECT_NE(out.find("result 1\n"), std::string::npos);
  // The failure must leave no partial file under the output name.
  EXPECT_FALSE(gentest::file_exists(dir.file("b")));
}

}  // namespace
