// The dictionary fixtures through two programs: "bookdump v7build -body
// -index DB" writes the build's indexes into DB, "bookdump index" reads
// them back with the framework's reader, and the records are translated
// into the notation of tests/oracles/v7dict.py and compared with what the
// oracle predicts from the same document. The written indexes are sorted by
// label and their links are entry numbers, so each index is compared as a
// sorted list of lines, the tags of a line and the back-references of a key
// sorted too. The short and whole ranges the indexes give are read back
// from the written stream OUT as well.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;
using testsupport::run_command;

std::string bookdump() {
  return std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
}

// One line of "bookdump index": the label and its tags' values.
struct Entry {
  std::string label;
  std::map<int, std::vector<long>> tags;
};

bool parse_tag(const std::string& token, int& tag, std::vector<long>& values) {
  const size_t eq = token.find('=');
  if (eq == std::string::npos || eq == 0 || token.find_first_not_of("0123456789") != eq ||
      token.find_first_not_of("0123456789,", eq + 1) != std::string::npos || eq + 1 == token.size())
    return false;
  tag = std::stoi(token.substr(0, eq));
  values.clear();
  std::istringstream in(token.substr(eq + 1));
  for (std::string v; std::getline(in, v, ',');) values.push_back(std::stol(v));
  return true;
}

// Labels may hold blanks: the tags are the trailing TAG=v,... words.
Entry parse_entry(std::string line) {
  Entry entry;
  for (;;) {
    const size_t blank = line.rfind(' ');
    if (blank == std::string::npos) break;
    int tag = 0;
    std::vector<long> values;
    if (!parse_tag(line.substr(blank + 1), tag, values)) break;
    entry.tags[tag] = values;
    line.erase(blank);
  }
  entry.label = line;
  return entry;
}

std::vector<Entry> dump_index(const std::string& db, long record) {
  const auto run =
      run_command(quoted(bookdump()) + " index " + quoted(db) + " " + std::to_string(record));
  EXPECT_EQ(run.status, 0) << "record " << record;
  std::vector<Entry> entries;
  for (const std::string& line : testsupport::split_lines(run.out))
    entries.push_back(parse_entry(line));
  return entries;
}

std::string label_at(const std::vector<Entry>& entries, long n) {
  return n >= 0 && static_cast<size_t>(n) < entries.size() ? entries[n].label : "?";
}

int rank(const std::string& tag) {
  static const std::pair<const char*, int> ranks[] = {{"@", 0},      {"main=", 1},  {"form=", 2},
                                                      {"gram=", 3},  {"format", 4}, {"sub:", 5},
                                                      {"short=", 6}, {"whole=", 6}, {"script=", 7}};
  for (const auto& [prefix, r] : ranks)
    if (tag.rfind(prefix, 0) == 0) return r;
  return 9;
}

std::string join_sorted(std::string head, std::vector<std::string> words) {
  std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
    return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
  });
  for (const std::string& w : words) head += " " + w;
  return head;
}

using Blocks = std::map<std::string, std::vector<std::string>>;

// The oracle's output with the lines of each block, the tags of each line
// and the back-references of each key sorted.
Blocks normalize_oracle(const std::string& text) {
  Blocks blocks;
  std::string head;
  for (const std::string& line : testsupport::split_lines(text)) {
    if (line.rfind("  ", 0) != 0) {
      head = line;
      blocks[head];
      continue;
    }
    const std::string body = line.substr(2);
    std::vector<std::string> words;
    std::string label;
    const size_t arrow = body.find(" ->");
    if (head.rfind("keys ", 0) == 0 && arrow != std::string::npos) {
      label = body.substr(0, arrow) + " ->";
      std::istringstream in(body.substr(arrow + 3));
      // Main labels may hold blanks: they are compared as one sorted run.
      std::vector<std::string> mains;
      for (std::string w; in >> w;) mains.push_back(w);
      words = mains;
    } else {
      // Entry labels hold blanks too: tags are the trailing words the
      // oracle writes (@P, main=, form=, gram=, format, sub:, short=,
      // whole=, script=).
      std::string rest = body;
      for (;;) {
        const size_t blank = rest.rfind(' ');
        if (blank == std::string::npos) break;
        const std::string word = rest.substr(blank + 1);
        if (rank(word) == 9 && word != "format") break;
        words.push_back(word);
        rest.erase(blank);
      }
      label = rest;
    }
    blocks[head].push_back(join_sorted(label, words));
  }
  for (auto& [name, lines] : blocks) std::sort(lines.begin(), lines.end());
  return blocks;
}

// The database v7build wrote, read back and put into the oracle's notation.
Blocks translate(const std::string& db, long naming_record, long gram_record) {
  Blocks blocks;
  const std::vector<Entry> naming = dump_index(db, naming_record);
  const std::vector<Entry> grams =
      gram_record >= 0 ? dump_index(db, gram_record) : std::vector<Entry>();
  // Named indexes by table number (their order in the build, which is the
  // order of their records), subentry columns by table and tag.
  std::map<long, std::string> by_record;
  for (const Entry& e : naming)
    if (e.tags.count(1)) by_record[e.tags.at(1)[0]] = e.label;
  std::map<long, std::string> index_names;
  std::map<long, long> index_records;
  for (const auto& [record, name] : by_record) {
    const long table = static_cast<long>(index_names.size());
    index_names[table] = name;
    index_records[table] = record;
  }
  std::map<std::pair<long, long>, std::string> columns;
  for (const Entry& e : naming) {
    if (e.tags.count(11))
      for (size_t k = 0; k + 2 < e.tags.at(11).size(); k += 3)
        columns[{e.tags.at(11)[k + 1], e.tags.at(11)[k + 2]}] = e.label;
  }
  std::map<long, std::vector<Entry>> tables;
  for (const auto& [table, record] : index_records) tables[table] = dump_index(db, record);

  for (const auto& [table, entries] : tables) {
    std::vector<std::string>& lines = blocks["index " + index_names[table]];
    for (const Entry& e : entries) {
      const long position = e.tags.count(1) ? e.tags.at(1)[0] : 0;
      std::vector<std::string> words;
      for (const auto& [tag, v] : e.tags) {
        if (tag == 1) {
          words.push_back("@" + std::to_string(v[0]));
        } else if (tag == 2) {
          words.push_back("script=" + std::to_string(v[0]));
        } else if (tag == 5) {
          words.push_back("format");
        } else if (tag == 22) {
          words.push_back("main=" + label_at(entries, v[0]));
        } else if (tag == 25) {
          words.push_back("form=" + label_at(entries, v[0]));
        } else if (tag == 40) {
          for (long g : v) words.push_back("gram=" + label_at(grams, g));
        } else if (tag == 6 || tag == 8) {
          for (size_t k = 0; k + 1 < v.size(); k += 2)
            words.push_back(std::string(tag == 6 ? "short=" : "whole=") +
                            std::to_string(v[k] - position) + "+" + std::to_string(v[k + 1]));
        } else if (columns.count({table, tag})) {
          words.push_back("sub:" + columns[{table, tag}] + "=" + std::to_string(v[0]));
        } else {
          std::string unknown = "?" + std::to_string(tag) + "=";
          for (long x : v) unknown += std::to_string(x) + ",";
          words.push_back(unknown);
        }
      }
      lines.push_back(join_sorted(e.label, words));
    }
    std::sort(lines.begin(), lines.end());
  }

  for (const Entry& e : naming) {
    if (!e.tags.count(2)) continue;
    // Back-reference tag of each named index: (table, tag) pairs.
    std::map<long, long> back;
    if (e.tags.count(6))
      for (size_t k = 0; k + 1 < e.tags.at(6).size(); k += 2)
        back[e.tags.at(6)[k + 1]] = e.tags.at(6)[k];
    std::vector<std::string>& lines = blocks["keys " + e.label];
    for (const Entry& key : dump_index(db, e.tags.at(2)[0])) {
      std::vector<std::string> mains;
      for (const auto& [tag, v] : key.tags) {
        const auto found = back.find(tag);
        for (long n : v) {
          if (found == back.end()) {
            mains.push_back("?" + std::to_string(tag));
            continue;
          }
          // A main label with blanks is compared word by word, as the
          // oracle's side is.
          std::istringstream in(label_at(tables[found->second], n));
          for (std::string w; in >> w;) mains.push_back(w);
        }
      }
      lines.push_back(join_sorted(key.label + " ->", mains));
    }
    std::sort(lines.begin(), lines.end());
  }
  return blocks;
}

// The stream bytes of every short (6) and whole (8) range of the named
// indexes, sorted.
std::vector<std::string> ranges_in_stream(const std::string& db, long naming_record,
                                          const std::string& out_path) {
  std::ifstream in(out_path, std::ios::binary);
  const std::string stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> texts;
  for (const Entry& e : dump_index(db, naming_record)) {
    if (!e.tags.count(1)) continue;
    for (const Entry& entry : dump_index(db, e.tags.at(1)[0]))
      for (int tag : {6, 8}) {
        if (!entry.tags.count(tag)) continue;
        const std::vector<long>& v = entry.tags.at(tag);
        for (size_t k = 0; k + 1 < v.size(); k += 2)
          texts.push_back(v[k] >= 0 && static_cast<size_t>(v[k] + v[k + 1]) <= stream.size()
                              ? stream.substr(v[k], v[k + 1])
                              : "<out of the stream>");
      }
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

std::string show(const Blocks& blocks) {
  std::string out;
  for (const auto& [head, lines] : blocks) {
    out += head + "\n";
    for (const std::string& l : lines) out += "  " + l + "\n";
  }
  return out;
}

struct Fixture {
  const char* name;
  std::vector<std::string> ranges;  // the stream text of its short and whole ranges, sorted
};

TEST(V7DictIndexOracle, WrittenIndexesMatchTheOraclesPrediction) {
  const Fixture fixtures[] = {
      {"animals.html", {"a small <b>animal</b>", "chat", "on foot", "quickly", "twice"}},
      {"nested.html", {"bird", "food<br/>", "frozen water", "wafer"}},
  };
  for (const Fixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    const std::string file = std::string(TEST_DATA_DIR) + "/converter/v7dict/" + fixture.name;
    testsupport::ScratchFolder scratch("v7dict-index");
    const std::string db = scratch.file("indexes.db");
    const auto built = run_command(quoted(bookdump()) + " v7build -body -index " + quoted(db) +
                                   " " + quoted(scratch.file("stream.out")) + " " + quoted(file));
    ASSERT_EQ(built.status, 0) << built.out;
    std::map<long, long> fields;
    for (const std::string& line : testsupport::split_lines(built.out)) {
      std::istringstream in(line);
      std::string word;
      long field = 0, record = 0;
      if (in >> word >> field >> record && word == "index") fields[field] = record;
    }
    // The default index, the naming index and a first key index are
    // written for every dictionary fixture.
    ASSERT_TRUE(fields.count(40) && fields.count(48) && fields.count(52)) << built.out;
    EXPECT_EQ(fields[40], 0);
    const Blocks written = translate(db, fields[48], fields.count(44) ? fields[44] : -1);

    const auto predicted =
        run_command(quoted(PYTHON3_EXECUTABLE) + " " +
                    quoted(std::string(ORACLES_DIR) + "/v7dict.py") + " " + quoted(file));
    ASSERT_EQ(predicted.status, 0);
    EXPECT_EQ(show(written), show(normalize_oracle(predicted.out)));
    EXPECT_EQ(ranges_in_stream(db, fields[48], scratch.file("stream.out")), fixture.ranges);
  }
}

}  // namespace
