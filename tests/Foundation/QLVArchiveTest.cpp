/*
 * Drives the string archive from both ends: one archive writes strings, set markers and a version
 * byte into a stream, and a second archive on the same stream reads them back. Exact byte checks
 * fix the wire form, while whole forms go through write_form and read_form, which must keep the
 * same order of calls. Writer and reader each build their own string table as they go, so a
 * back-reference comes back right only while both tables number the string alike. Failures from
 * cut input, bad items or refused allocations are read off the stream's flag, since write_form
 * returns nothing.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/QLVArchive.h"

namespace {

using Bytes = std::vector<unsigned char>;

StrDescriptor text(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}

// Descriptors of the form texts, made once: the allocation-failure test
// must fail only the archive's own allocations.
const StrDescriptor& cached(const std::string& s) {
  // A map does not move its elements as it grows, so references handed out earlier stay valid.
  static std::map<std::string, StrDescriptor> texts;
  auto it = texts.find(s);
  if (it == texts.end()) it = texts.emplace(s, text(s)).first;
  return it->second;
}

std::string str(const StrDescriptor& d) {
  return std::string(reinterpret_cast<const char*>(d.get_data()), d.get_length());
}

// Reads from a copy, so the caller's read position stays put and the same stream can still be
// given to a reader afterwards.
Bytes bytes_of(const QLVStream& stream) {
  QLVStream copy(stream);
  Bytes out(copy.get_remaining());
  copy.read(out.data(), static_cast<uint32_t>(out.size()));
  return out;
}

// A failed ASSERT leaves only this helper, not the test that called it, and needs the void return
// type.
void put(QLVStream& stream, const Bytes& bytes) {
  ASSERT_TRUE(stream.write(bytes.data(), static_cast<uint32_t>(bytes.size())));
}

// A saved form state: the form's name, then per widget its name and a list
// of key and value strings between set markers.
struct SWidget {
  std::string name;
  std::vector<std::pair<std::string, std::string>> values;
};
struct SForm {
  std::string name;
  std::vector<SWidget> widgets;
  bool operator==(const SForm& o) const {
    // Equal counts are settled first, so the loop can index both widget lists with one bound.
    if (name != o.name || widgets.size() != o.widgets.size()) return false;
    for (size_t i = 0; i < widgets.size(); ++i) {
      if (widgets[i].name != o.widgets[i].name || widgets[i].values != o.widgets[i].values)
        return false;
    }
    return true;
  }
};

// The form mixes the cases that matter to the string table: a repeated name, repeated keys, text
// outside ASCII, an empty value, and an unnamed widget without values.
const SForm& sample_form() {
  static const SForm form = {
      "order form",
      {
          {"size", {{"state", "large"}, {"enabled", "1"}}},
          {"colour", {{"state", "r\xC3\xA9sum\xC3\xA9"}, {"enabled", "1"}, {"note", ""}}},
          {"", {}},
          {"size", {{"state", "large"}}},
      }};
  return form;
}

// No counts are written. SET_NEXT opens each widget and a last SET_END closes the widget list;
// inside a widget the first pair is marked SET_FIRST, later pairs SET_NEXT, again up to a SET_END.
// The unnamed widget of sample_form thus goes out as SET_NEXT, an empty string, SET_END.
void write_form(QLVArchive& archive, const SForm& form) {
  archive.write_version();
  archive.write(cached(form.name), false);
  for (const SWidget& w : form.widgets) {
    archive.write_set_limit(QLVArchive::SET_NEXT);
    archive.write(cached(w.name), false);
    for (size_t i = 0; i < w.values.size(); ++i) {
      archive.write_set_limit(i == 0 ? QLVArchive::SET_FIRST : QLVArchive::SET_NEXT);
      archive.write(cached(w.values[i].first), false);
      archive.write(cached(w.values[i].second), false);
    }
    archive.write_set_limit(QLVArchive::SET_END);
  }
  archive.write_set_limit(QLVArchive::SET_END);
}

// False on the first failure of the reader's loops.
bool read_form(QLVArchive& archive, SForm& form) {
  StrDescriptor s;
  if (!archive.read_version() || !archive.read(s)) return false;
  form.name = str(s);
  QLVArchive::ESetLimit mark;
  // SET_FIRST and SET_NEXT are taken alike; only SET_END or a failed read stops the loop.
  while (archive.read_set_limit(mark) && mark != QLVArchive::SET_END) {
    SWidget w;
    if (!archive.read(s)) return false;
    w.name = str(s);
    while (archive.read_set_limit(mark) && mark != QLVArchive::SET_END) {
      StrDescriptor key, value;
      if (!archive.read(key) || !archive.read(value)) return false;
      w.values.emplace_back(str(key), str(value));
    }
    // The inner loop also ends on a failed read, so a widget is kept only if its closing marker
    // was the last mark seen.
    if (mark != QLVArchive::SET_END) return false;
    form.widgets.push_back(w);
  }
  return mark == QLVArchive::SET_END;
}

// A string starts with a stop-bit integer whose low bit tells the two kinds apart: even is twice
// the length of a literal, odd is twice a table index plus one. Five letters give 10, sent as
// 0x8A; one letter gives 2, sent as 0x82; the second "state" refers to index 0 and gives 1, sent
// as 0x81.
TEST(QLVArchiveTest, RepeatedStringBecomesBackReference) {
  QLVStream stream;
  QLVArchive archive(stream);
  archive.write(text("state"), false);
  archive.write(text("x"), false);
  archive.write(text("state"), false);
  EXPECT_EQ(bytes_of(stream), (Bytes{0x8A, 0x73, 0x74, 0x61, 0x74, 0x65, 0x82, 0x78, 0x81}));
  EXPECT_EQ(archive.get_table_count(), 2u);

  QLVArchive reader(stream);
  StrDescriptor s;
  for (const char* expected : {"state", "x", "state"}) {
    ASSERT_TRUE(reader.read(s));
    EXPECT_EQ(str(s), expected);
  }
  EXPECT_TRUE(stream.is_ok());
}

// An empty string is a literal of length 0, sent as 0x80, with either value of the second
// argument.
TEST(QLVArchiveTest, EmptyStringIsOneByteAndNoEntry) {
  QLVStream stream;
  QLVArchive archive(stream);
  archive.write(StrDescriptor(), false);
  archive.write(StrDescriptor(), true);
  EXPECT_EQ(bytes_of(stream), (Bytes{0x80, 0x80}));
  EXPECT_EQ(archive.get_table_count(), 0u);
  QLVArchive reader(stream);
  // Old text is put in first, so the read has to clear the descriptor and not merely succeed.
  StrDescriptor s = text("old");
  ASSERT_TRUE(reader.read(s));
  EXPECT_TRUE(s.is_empty());
  EXPECT_EQ(reader.get_table_count(), 0u);
}

TEST(QLVArchiveTest, FormStateRoundTrip) {
  QLVStream stream;
  QLVArchive archive(stream);
  write_form(archive, sample_form());
  // The nine entries expected next are "order form", "size", "state", "large", "enabled", "1",
  // "colour", the accented word and "note"; empty strings add none.
  ASSERT_TRUE(stream.is_ok());
  // The second "size" and every repeated key cost one byte.
  EXPECT_EQ(archive.get_table_count(), 9u);

  QLVArchive reader(stream);
  SForm back;
  ASSERT_TRUE(read_form(reader, back));
  EXPECT_TRUE(back == sample_form());
  EXPECT_TRUE(stream.is_ok());
  EXPECT_EQ(stream.get_remaining(), 0u);
}

TEST(QLVArchiveTest, EveryTruncationFailsCleanly) {
  QLVStream full;
  QLVArchive archive(full);
  write_form(archive, sample_form());
  const Bytes bytes = bytes_of(full);
  // Tries each proper prefix, from no bytes at all to one byte short of the whole form.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    QLVStream stream;
    put(stream, Bytes(bytes.begin(), bytes.begin() + cut));
    QLVArchive reader(stream);
    SForm back;
    // read_form judges by the mark it holds, not by the result of the last marker read, so its
    // answer counts only together with the stream's flag.
    EXPECT_FALSE(read_form(reader, back) && stream.is_ok()) << cut;
    EXPECT_FALSE(stream.is_ok()) << cut;
  }
}

TEST(QLVArchiveTest, BadItemsFail) {
  struct SCase {
    const char* what;
    Bytes bytes;
  };
  const SCase cases[] = {
      {"back-reference without entries", {0x81}},
      {"back-reference past the table", {0x84, 0x61, 0x62, 0x83}},
      {"literal longer than the stream", {0x00, 0x00, 0x00, 0x00, 0x8F, 0x61}},
      {"literal cut", {0x8A, 0x61, 0x62}},
      {"stop-bit integer cut", {0x00, 0x00}},
      {"stop-bit integer overlong", {0x00, 0x00, 0x00, 0x00, 0x00, 0x80}},
  };
  // Items before the bad one may succeed. In the second case 0x84 announces a literal of length 2,
  // which becomes entry 0; then 0x83 asks for index 1 and must be refused.
  for (const SCase& c : cases) {
    QLVStream stream;
    put(stream, c.bytes);
    QLVArchive reader(stream);
    StrDescriptor s;
    bool all = true;
    while (all && stream.get_remaining() > 0) all = reader.read(s);
    EXPECT_FALSE(all) << c.what;
    EXPECT_FALSE(stream.is_ok()) << c.what;
  }
}

TEST(QLVArchiveTest, LiteralLengthIsCheckedBeforeAllocating) {
  // 2^31 - 2^27 bytes announced, one there; then 5 announced, 2 there.
  for (const Bytes& bytes : {Bytes{0x00, 0x00, 0x00, 0x00, 0x8F, 0x61}, Bytes{0x8A, 0x61, 0x62}}) {
    QLVStream stream;
    put(stream, bytes);
    QLVArchive reader(stream);
    StrDescriptor s;
    const long refused = f_injected_failures();
    {
      // The first allocation inside this scope would fail and be counted, so an unchanged count
      // proves that the length was compared with the remaining bytes before memory was requested.
      AllocationFailureScope fail(0);
      EXPECT_FALSE(reader.read(s));
    }
    EXPECT_EQ(f_injected_failures(), refused);  // nothing was asked for
    EXPECT_FALSE(stream.is_ok());
  }
}

TEST(QLVArchiveTest, MarkersAndVersion) {
  struct SCase {
    unsigned char byte;
    bool version_ok;
    bool marker_ok;
  };
  const SCase cases[] = {
      {0, true, true}, {1, false, true}, {2, false, true}, {3, false, false}, {0xFF, false, false}};
  for (const SCase& c : cases) {
    // Each byte goes into two streams, since the version read and the marker read both consume it.
    QLVStream a;
    put(a, {c.byte});
    QLVArchive version(a);
    EXPECT_EQ(version.read_version(), c.version_ok) << int(c.byte);
    QLVStream b;
    put(b, {c.byte});
    QLVArchive marker(b);
    QLVArchive::ESetLimit value = QLVArchive::SET_FIRST;
    EXPECT_EQ(marker.read_set_limit(value), c.marker_ok) << int(c.byte);
    if (c.marker_ok) {
      // Ties the numeric values of the marker constants to the bytes on the wire.
      EXPECT_EQ(value, c.byte);
    }
  }
  QLVStream empty;
  QLVArchive archive(empty);
  QLVArchive::ESetLimit value;
  EXPECT_FALSE(archive.read_version());
  EXPECT_FALSE(archive.read_set_limit(value));
}

TEST(QLVArchiveTest, ForcedLiteralShiftsReaderIndexes) {
  QLVStream stream;
  QLVArchive archive(stream);
  archive.write(text("a"), false);  // writer entry 0
  archive.write(text("b"), true);   // reader entry 1, not the writer's
  archive.write(text("c"), false);  // writer entry 1, reader entry 2
  archive.write(text("c"), false);  // back-reference 1
  EXPECT_EQ(bytes_of(stream), (Bytes{0x82, 0x61, 0x82, 0x62, 0x82, 0x63, 0x83}));
  QLVArchive reader(stream);
  StrDescriptor s;
  std::string seen;
  while (stream.get_remaining() > 0 && reader.read(s)) seen += str(s);
  // The last item, 0x83, means index 1. The writer counted "a" and "c" there, but the reader also
  // entered the forced "b", so it finds "b" at that index.
  EXPECT_EQ(seen, "abcb");
}

TEST(QLVArchiveTest, TextThatConvertsToNothingKeepsTablesInStep) {
  // Leading UTF-8 continuation bytes are dropped by the conversion; such a
  // text goes out as the empty string and enters neither table.
  QLVStream stream;
  QLVArchive archive(stream);
  // The length is passed along so that the two bytes are taken as they are.
  const std::string lone("\x80\xBF", 2);
  archive.write(text(lone), false);
  archive.write(text("key"), false);
  archive.write(text(lone), false);
  // Goes out as a back-reference to index 0. Had the writer entered the dropped text first, it
  // would send index 1, which the reader does not have.
  archive.write(text("key"), false);
  QLVArchive reader(stream);
  std::vector<std::string> seen;
  StrDescriptor s;
  while (stream.get_remaining() > 0 && reader.read(s)) seen.push_back(str(s));
  EXPECT_EQ(seen, (std::vector<std::string>{"", "key", "", "key"}));
  EXPECT_TRUE(stream.is_ok());
}

TEST(QLVArchiveTest, LongLiteralGrowsTheBuffer) {
  std::string big(5000, 'q');
  // A plain run of one letter would hide pieces put back in the wrong place; letters that change
  // with the position make them show.
  for (size_t i = 0; i < big.size(); i += 7) big[i] = 'a' + i % 26;
  QLVStream stream;
  QLVArchive archive(stream);
  archive.write(text("short"), false);
  archive.write(text(big), false);
  archive.write(text(big), false);
  QLVArchive reader(stream);
  StrDescriptor s;
  ASSERT_TRUE(reader.read(s));
  ASSERT_TRUE(reader.read(s));
  EXPECT_EQ(str(s), big);
  ASSERT_TRUE(reader.read(s));
  EXPECT_EQ(str(s), big);
}

// Failing the Nth allocation, N = 0, 1, ...: each run either completes or
// ends with the stream's flag cleared, never with a wrong result.
TEST(QLVArchiveTest, AllocationFailuresEndInClearedFlag) {
  QLVStream source;
  QLVArchive writer(source);
  write_form(writer, sample_form());  // also makes the cached texts
  bool wrote = false;
  // The limit of 200 ends the loop even if no run ever succeeds; the check on wrote after it then
  // fails.
  for (long n = 0; n < 200 && !wrote; ++n) {
    QLVStream stream;
    {
      QLVArchive archive(stream);
      // Opened after the archive is built and closed before it is destroyed, so only the writes
      // run under failure.
      AllocationFailureScope fail(n);
      write_form(archive, sample_form());
    }
    if (!stream.is_ok()) continue;
    wrote = true;
    EXPECT_GT(n, 3);  // several allocations were failed on the way
    QLVArchive reader(stream);
    SForm back;
    ASSERT_TRUE(read_form(reader, back));
    EXPECT_TRUE(back == sample_form());
  }
  EXPECT_TRUE(wrote);

  bool read = false;
  for (long n = 0; n < 200 && !read; ++n) {
    // Each run reads a copy, so source keeps its bytes and its read position for the next one.
    QLVStream stream(source);
    QLVArchive reader(stream);
    SForm back;
    bool ok;
    {
      AllocationFailureScope fail(n);
      ok = read_form(reader, back) && stream.is_ok();
    }
    if (!ok) {
      // A refused read must show in the flag as well, not only in the result of read_form.
      EXPECT_FALSE(stream.is_ok()) << n;
      continue;
    }
    read = true;
    EXPECT_GT(n, 3);
    EXPECT_TRUE(back == sample_form());
  }
  EXPECT_TRUE(read);
}

}  // namespace
