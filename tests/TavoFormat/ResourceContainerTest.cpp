#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "PdbTestSupport.h"
#include "TavoFormat/ResourceContainer.h"

using namespace pdbtest;

namespace {

std::string text(const String& s) {
  String copy(s);
  copy.convert_to_system();
  return copy.get_buffer() ? std::string(copy.to_charnz(), copy.nb_bytes()) : std::string();
}

// Fields of a container header, written here independently of the reader.
struct HeaderFields {
  std::string magic = "CONT";
  uint32_t header_length = 0;  // 0: the record's size
  uint16_t value_8 = 1;
  uint16_t resource_count = 3;
  uint32_t encoding = 65001;
  uint32_t value_16 = 0x01020304;
  uint32_t value_20 = 1;
  uint32_t value_24 = 0xA0B0C0D0;
  uint32_t exth_count = 9;
  uint32_t list_first = 1;
  uint32_t list_count = 2;
  uint32_t title_offset = 48;
  uint32_t title_length = 5;
  std::string title = "Title";
  size_t record_size = 0;  // 0: 48 + title, padded to 4

  std::string bytes() const {
    std::string s(48, '\0');
    s.replace(0, 4, magic.substr(0, 4));
    s += title;
    while (s.size() % 4 != 0 || s.size() < 48 + title.size() + 2) s += '\0';
    if (record_size) s.resize(record_size, '\0');
    put_be(s, 4, header_length ? header_length : s.size(), 4);
    put_be(s, 8, value_8, 2);
    put_be(s, 10, resource_count, 2);
    put_be(s, 12, encoding, 4);
    put_be(s, 16, value_16, 4);
    put_be(s, 20, value_20, 4);
    put_be(s, 24, value_24, 4);
    put_be(s, 28, exth_count, 4);
    put_be(s, 32, list_first, 4);
    put_be(s, 36, list_count, 4);
    put_be(s, 40, title_offset, 4);
    put_be(s, 44, title_length, 4);
    return s;
  }
};

std::vector<ContainerInfo> entries(CombStorage<ContainerInfo>& list) {
  std::vector<ContainerInfo> v;
  for (uint32_t i = 0; i < list.get_count(); ++i) v.push_back(list[i]);
  return v;
}

std::vector<std::string> texts(CombStorage<const unsigned char*>& list) {
  std::vector<std::string> v;
  for (uint32_t i = 0; i < list.get_count(); ++i)
    v.emplace_back(reinterpret_cast<const char*>(list[i]));
  return v;
}

}  // namespace

// ---- Containers-info string ----------------------------------------------------------

TEST(ResourceContainerTest, ParseContainersInfo) {
  struct Case {
    const char* info;
    bool result;
    std::vector<std::string> ids;
  } cases[] = {
      {"", true, {}},
      {"A:1-5|", true, {"A"}},
      {"A:1-5|B:6-9", true, {"A", "B"}},
      {"A:1-5||B:6-9|", true, {"A"}},
      {":1-5|", false, {}},
      {"A:1|", false, {}},
      {"A:1-2-3|", false, {}},
      {"A:1-5:x|", true, {"A"}},
      {"ABC123:0-41|XYZ:42-57|", true, {"ABC123", "XYZ"}},
      // Numbers must be plain decimal and fit; a range may not run backwards.
      {"A:0-9|B:1x-20|", false, {"A"}},
      {"A:-1|", false, {}},
      {"A:0-2147483648|", false, {}},
      {"A:0-99999999999|", false, {}},
      {"A:5-4|", false, {}},
      {"A:0-2147483647|B:0-1|", false, {"A"}},  // B's record base passes 31 bits
  };
  for (const Case& c : cases) {
    CombStorage<ContainerInfo> list;
    String info(c.info);
    EXPECT_EQ(ContainerUtils::parseContainersinfoString(info, list, 0), c.result) << c.info;
    std::vector<std::string> ids;
    for (const ContainerInfo& e : entries(list)) ids.push_back(text(e.id));
    EXPECT_EQ(ids, c.ids) << c.info;
  }
}

TEST(ResourceContainerTest, ParsedFieldsAndRoundTrip) {
  CombStorage<ContainerInfo> list;
  String info("A:0-9|B:10-19|");
  ASSERT_TRUE(ContainerUtils::parseContainersinfoString(info, list, 100));
  ASSERT_EQ(list.get_count(), 2u);
  const int32_t expected[2][5] = {{0, 9, 100, -1, 0}, {10, 19, 110, -1, 1}};
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(list[i].first, expected[i][0]);
    EXPECT_EQ(list[i].last, expected[i][1]);
    EXPECT_EQ(list[i].record_base, expected[i][2]);
    EXPECT_EQ(list[i].resource_count, expected[i][3]);
    EXPECT_EQ(list[i].index, expected[i][4]);
  }
  String out;
  ASSERT_TRUE(ContainerUtils::generateContainersRecordInfo(list, out, String::ENC_UTF16));
  EXPECT_EQ(out.get_encoding(), String::ENC_UTF16);
  EXPECT_EQ(text(out), "A:0-9|B:10-19|");
  CombStorage<ContainerInfo> again;
  ASSERT_TRUE(ContainerUtils::parseContainersinfoString(out, again, 100));
  ASSERT_EQ(again.get_count(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(text(again[i].id), text(list[i].id));
    EXPECT_EQ(again[i].first, list[i].first);
    EXPECT_EQ(again[i].last, list[i].last);
    EXPECT_EQ(again[i].record_base, list[i].record_base);
  }
  // The running offset follows the previous range, not this one's first.
  CombStorage<ContainerInfo> gap;
  String gapped("A:0-4|B:20-29|");
  ASSERT_TRUE(ContainerUtils::parseContainersinfoString(gapped, gap, 7));
  EXPECT_EQ(gap[1].record_base, 12);
}

TEST(ResourceContainerTest, ParseUnderMemoryFailure) {
  // Every allocation failing in turn: the parse ends, entries are dropped or
  // kept whole, and nothing leaks (checked by the sanitizer build).
  for (long n = 0; n < 40; ++n) {
    CombStorage<ContainerInfo> list;
    String info("A:0-9|B:10-19|C:20-29|");
    f_fail_allocation_after(n);
    const bool ok = ContainerUtils::parseContainersinfoString(info, list, 0);
    f_fail_allocation_after(-1);
    for (const ContainerInfo& e : entries(list)) {
      EXPECT_EQ(text(e.id).size(), 1u);
      EXPECT_EQ(e.last - e.first, 9);
    }
    if (ok && list.get_count() == 3) break;
  }
}

TEST(ResourceContainerTest, MimeTypeFromResourceType) {
  const char* expected[] = {"image/jpg", "image/gif", "image/png", "image/bmp"};
  for (uint32_t t = 0; t < 4; ++t) {
    String out;
    EXPECT_TRUE(ContainerUtils::getMimeTypeFromResourceType(t, out));
    EXPECT_EQ(text(out), expected[t]);
  }
  String out("kept");
  EXPECT_TRUE(ContainerUtils::getMimeTypeFromResourceType(4, out));
  EXPECT_EQ(text(out), "kept");
}

// Allocation N fails, N = 0, 1, ... until the text is made: each failure is
// answered false with the caller's text unchanged, never true with a text
// left empty or half made.
TEST(ResourceContainerTest, TextsThatCannotBeMadeAreReported) {
  CombStorage<ContainerInfo> list;
  String info("A:0-9|B:10-19|");
  ASSERT_TRUE(ContainerUtils::parseContainersinfoString(info, list, 100));
  struct Case {
    const char* name;
    std::function<bool(String&)> make;
    const char* expected;
  } cases[] = {
      {"mime", [](String& out) { return ContainerUtils::getMimeTypeFromResourceType(2, out); },
       "image/png"},
      {"record info",
       [&](String& out) {
         return ContainerUtils::generateContainersRecordInfo(list, out, String::ENC_UTF16);
       },
       "A:0-9|B:10-19|"},
  };
  for (const Case& c : cases) {
    bool made = false;
    for (long n = 0; n < 200 && !made; ++n) {
      String out("kept");
      bool result = false;
      {
        const long before = f_injected_failures();
        AllocationFailureScope fail(n);
        result = c.make(out);
        made = f_injected_failures() == before;
      }
      if (made) {
        EXPECT_TRUE(result) << c.name;
        EXPECT_EQ(text(out), c.expected) << c.name;
      } else if (!result) {
        EXPECT_EQ(text(out), "kept") << c.name << " " << n;
      } else {
        EXPECT_EQ(text(out), c.expected) << c.name << " " << n;
      }
    }
    EXPECT_TRUE(made) << c.name;
  }
}

// ---- Container databases -----------------------------------------------------------

class ContainerFileTest : public PdbTest {
 protected:
  // A container database: header record, then the given records.
  String write_container(const std::string& name, const std::string& header,
                         const std::vector<std::string>& records) {
    PdbImage image;
    image.type = "CONT";
    image.records.push_back({header, 0, 1});
    uint32_t id = 2;
    for (const std::string& r : records) image.records.push_back({r, 0, id++});
    write_file(path(name), image.bytes());
    return String(path(name).c_str());
  }
};

TEST_F(ContainerFileTest, HeaderRoundTrip) {
  HeaderFields h;
  const String file = write_container("c.pdb", h.bytes(), {"a", "b"});
  TContainerHeaderRecord r;
  ASSERT_TRUE(ContainerUtils::populateHeaderFromContainer(file, r));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.magic), 4), "CONT");
  EXPECT_EQ(r.header_length, h.bytes().size());
  EXPECT_EQ(r.generator_value_8, 1);
  EXPECT_EQ(r.resource_count, 3);
  EXPECT_EQ(r.encoding, 65001u);
  EXPECT_EQ(r.generator_value_16, 0x01020304u);
  EXPECT_EQ(r.generator_value_20, 1u);
  EXPECT_EQ(r.generator_value_24, 0xA0B0C0D0u);
  EXPECT_EQ(r.exth_count, 9u);
  EXPECT_EQ(r.resource_list_first, 1u);
  EXPECT_EQ(r.resource_list_count, 2u);
  EXPECT_EQ(r.title_offset, 48u);
  EXPECT_EQ(r.title_length, 5u);

  auto db = PalmDatabase::access_database(path("c.pdb").c_str(), OPEN_READ_EXISTING, 0, 0, nullptr);
  ASSERT_NE(db, nullptr);
  TContainerHeaderRecord again;
  ASSERT_TRUE(ContainerUtils::populateHeaderFromContainer(db.get(), again));
  EXPECT_EQ(again.resource_list_count, 2u);
  // The record was released: it can be had again.
  EXPECT_EQ(record_bytes(*db, 0), h.bytes());
  EXPECT_FALSE(ContainerUtils::populateHeaderFromContainer(static_cast<PalmDatabase*>(nullptr), r));
}

TEST_F(ContainerFileTest, BrokenHeadersFailCleanly) {
  auto with = [](auto change) {
    HeaderFields h;
    change(h);
    return h.bytes();
  };
  struct Case {
    const char* what;
    std::string header;
  } cases[] = {
      {"record 0 empty", ""},
      {"record 0 of 47 bytes", with([](HeaderFields&) {}).substr(0, 47)},
      {"wrong magic", with([](HeaderFields& h) { h.magic = "CONX"; })},
      {"header length below 48", with([](HeaderFields& h) { h.header_length = 40; })},
      {"header length past the record", with([](HeaderFields& h) { h.header_length = 4096; })},
      {"title past the header", with([](HeaderFields& h) { h.title_length = 100; })},
      {"title offset wraps", with([](HeaderFields& h) {
         h.title_offset = 0xFFFFFFF0u;
         h.title_length = 0x20;
       })},
      {"title inside the fixed header", with([](HeaderFields& h) { h.title_offset = 8; })},
      {"resource list past the last record", with([](HeaderFields& h) { h.list_count = 3; })},
      {"resource list count huge", with([](HeaderFields& h) { h.list_count = 0xFFFFFFFFu; })},
      {"resource list starts at the header", with([](HeaderFields& h) { h.list_first = 0; })},
  };
  for (const Case& c : cases) {
    const String file = write_container("bad.pdb", c.header, {"brevel:embed:0001", "x"});
    TContainerHeaderRecord r;
    EXPECT_FALSE(ContainerUtils::populateHeaderFromContainer(file, r)) << c.what;
    CombStorage<const unsigned char*> list;
    EXPECT_FALSE(ContainerUtils::populateResourceListFromContainer(file, list)) << c.what;
    EXPECT_EQ(list.get_count(), 0u) << c.what;
  }
  // Files that are no database at all, or that are missing.
  TContainerHeaderRecord r;
  for (const BrokenFile& f : broken_files()) {
    write_broken(path("broken.pdb"), f);
    EXPECT_FALSE(ContainerUtils::populateHeaderFromContainer(String(path("broken.pdb").c_str()), r))
        << f.what;
  }
  EXPECT_FALSE(ContainerUtils::populateHeaderFromContainer(String(path("none.pdb").c_str()), r));
  EXPECT_FALSE(ContainerUtils::populateHeaderFromContainer(String(""), r));
}

TEST_F(ContainerFileTest, ResourceList) {
  HeaderFields h;
  h.list_count = 3;
  // A URI split across records, a piece that is not a URI, a zero byte that
  // ends a record's text early.
  const String file =
      write_container("list.pdb", h.bytes(),
                      {"brevel:embed:0001?size=V8|junk|brev",
                       std::string("el:flow:0002|BREVEL:embed:0003\0|x", 33), "|brevelX||"});
  CombStorage<const unsigned char*> list;
  ASSERT_TRUE(ContainerUtils::populateResourceListFromContainer(file, list));
  EXPECT_EQ(texts(list), (std::vector<std::string>{"brevel:embed:0001?size=V8", "brevel:flow:0002",
                                                   "BREVEL:embed:0003", "brevelX"}));
  // Appends to what the list holds.
  ASSERT_TRUE(ContainerUtils::populateResourceListFromContainer(file, list));
  EXPECT_EQ(list.get_count(), 8u);
  ContainerUtils::freeResourceList(list);
  EXPECT_EQ(list.get_count(), 0u);

  HeaderFields none;
  none.list_count = 0;
  const String empty = write_container("empty.pdb", none.bytes(), {});
  EXPECT_TRUE(ContainerUtils::populateResourceListFromContainer(empty, list));
  EXPECT_EQ(list.get_count(), 0u);
}

TEST_F(ContainerFileTest, ResourceListUnderMemoryFailure) {
  HeaderFields h;
  const String file = write_container("list.pdb", h.bytes(),
                                      {"brevel:embed:0001|brevel:embed:0002|", "brevel:flow:0001"});
  for (long n = 0;; ++n) {
    CombStorage<const unsigned char*> list;
    f_fail_allocation_after(n);
    const bool ok = ContainerUtils::populateResourceListFromContainer(file, list);
    f_fail_allocation_after(-1);
    for (const std::string& t : texts(list)) EXPECT_EQ(t.rfind("brevel:", 0), 0u) << t;
    ContainerUtils::freeResourceList(list);
    if (ok) break;
    ASSERT_LT(n, 200);
  }
}

// ---- Store of container databases ----------------------------------------------

TEST_F(ContainerFileTest, Store) {
  HeaderFields h;
  write_container("c.pdb", h.bytes(), {"a", "b"});
  auto open = [&] {
    return PalmDatabase::access_database(path("c.pdb").c_str(), OPEN_READ_EXISTING, 0, 0, nullptr);
  };
  ContainerPDBStore store;
  String a("A");
  String lower_a("a");
  String empty;
  uint32_t slot = 99;
  std::unique_ptr<PalmDatabase> none;
  EXPECT_FALSE(store.addToContainerStore(none, a, slot));
  EXPECT_EQ(slot, 99u);

  auto db = open();
  PalmDatabase* raw = db.get();
  ASSERT_TRUE(store.addToContainerStore(db, a, slot));
  EXPECT_EQ(slot, 0u);
  EXPECT_EQ(db, nullptr);  // the store owns it
  db = open();
  EXPECT_FALSE(store.addToContainerStore(db, a, slot));  // same id again
  EXPECT_NE(db, nullptr);
  EXPECT_TRUE(store.addToContainerStore(db, lower_a, slot));  // ids are case-sensitive
  EXPECT_EQ(slot, 1u);
  for (uint32_t expected : {2u, 3u}) {
    db = open();
    ASSERT_TRUE(store.addToContainerStore(db, empty, slot));
    EXPECT_EQ(slot, expected);
  }
  EXPECT_TRUE(store.isInContainerStore(a));
  EXPECT_FALSE(store.isInContainerStore(empty));
  String b("B");
  EXPECT_FALSE(store.isInContainerStore(b));
  EXPECT_TRUE(store.isInContainerStore(3u));
  EXPECT_FALSE(store.isInContainerStore(4u));
  EXPECT_FALSE(store.isInContainerStore(0xFFFFFFFFu));
  PalmDatabase* got = nullptr;
  ASSERT_TRUE(store.getFromContainerStore(0, got));
  EXPECT_EQ(got, raw);
  TContainerHeaderRecord r;
  EXPECT_TRUE(ContainerUtils::populateHeaderFromContainer(got, r));
  EXPECT_FALSE(store.getFromContainerStore(0xFFFFFFFFu, got));
  EXPECT_FALSE(store.getFromContainerStore(7, got));

  store.detachAllContainersFromStore();
  EXPECT_FALSE(store.isInContainerStore(0u));
  EXPECT_FALSE(store.isInContainerStore(a));
  db = open();
  ASSERT_TRUE(store.addToContainerStore(db, a, slot));
  EXPECT_EQ(slot, 0u);
}

TEST_F(ContainerFileTest, StoreUnderMemoryFailure) {
  HeaderFields h;
  write_container("c.pdb", h.bytes(), {});
  ContainerPDBStore store;
  String id("some container id");
  for (long n = 0;; ++n) {
    auto db =
        PalmDatabase::access_database(path("c.pdb").c_str(), OPEN_READ_EXISTING, 0, 0, nullptr);
    ASSERT_NE(db, nullptr);
    uint32_t slot = 99;
    f_fail_allocation_after(n);
    const bool ok = store.addToContainerStore(db, id, slot);
    f_fail_allocation_after(-1);
    if (ok) {
      EXPECT_EQ(slot, 0u);
      EXPECT_EQ(db, nullptr);
      EXPECT_TRUE(store.isInContainerStore(id));
      break;
    }
    EXPECT_EQ(slot, 99u);
    EXPECT_NE(db, nullptr);  // still the caller's
    EXPECT_FALSE(store.isInContainerStore(0u));
    ASSERT_LT(n, 50);
  }
}

// ---- Numeric attributes of resource URIs ------------------------------------------

TEST(ResourceHelperTest, Properties) {
  EXPECT_STREQ(ResourceHelper::getResourceExtension(), "resc");
  String list;
  EXPECT_TRUE(ResourceHelper::addProperty(list, String(ResourceHelper::SIZE), 1000u));
  EXPECT_EQ(text(list), "size=V8");
  EXPECT_TRUE(ResourceHelper::addProperty(list, String(ResourceHelper::MD_TYPE), String("img")));
  EXPECT_EQ(text(list), "size=V8&type=img");
  EXPECT_FALSE(ResourceHelper::addProperty(list, String("version"), String("1&size=0")));
  EXPECT_EQ(text(list), "size=V8&type=img");

  struct Case {
    const char* uri;
    const char* key;
    bool result;
    uint32_t value;
  } cases[] = {
      {"brevel:embed:0001?size=V8", "size", true, 1000},
      {"brevel:embed:0001?size=v8", "size", true, 1000},
      {"brevel:embed:0001?size=V8", "type", false, 7},
      {"brevel:embed:0001?mdtype=4&type=1", "type", true, 1},
      {"brevel:embed:0001?size=Z1", "size", false, 7},
      {"brevel:embed:0001?size=", "size", false, 7},
      {"brevel:embed:0001?size=4000000", "size", false, 7},  // above 32 bits
      {"x:embed:0001?size=V8", "size", false, 7},
  };
  for (const Case& c : cases) {
    uint32_t value = 7;
    EXPECT_EQ(ResourceHelper::getValueFromURI(value, String(c.uri), String(c.key)), c.result)
        << c.uri << " " << c.key;
    EXPECT_EQ(value, c.value) << c.uri;
  }
  String out;
  EXPECT_TRUE(ResourceHelper::getValueFromURI(out, String("brevel:embed:0001?type=ab&x=1"),
                                              String("type")));
  EXPECT_EQ(text(out), "ab");
}
