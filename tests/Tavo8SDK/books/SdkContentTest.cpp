// Skeletons, fragments, flows, locations, resources and resource containers
// of the corpus books, as bookdump's SDK subcommands read them and as
// tests/oracles/v8book.py reads them from the records; the lookups' edge
// cases on real books; damaged copies; and the fragment chain and the
// resources when the Nth allocation fails.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Foundation/Md5.h"
#include "Foundation/Memory.h"
#include "SdkBooks.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/Fragment.h"
#include "tavo8sdk/Resource.h"
#include "tavo8sdk/TavoFile.h"

namespace {

using namespace Tavo8SDK;
using sdkbooks::bookdump;
using sdkbooks::books;
using sdkbooks::books_dir;
using sdkbooks::oracle;
using sdkbooks::words;
using testsupport::quoted;
using testsupport::split_lines;

// The result takes its length from the array, so no terminating zero is relied on. Its digits are
// compared directly with the hashes the oracle prints.
std::string md5_hex(const unsigned char* bytes, uint32_t n) {
  Md5 md5;
  md5.update(bytes, n);
  uint8_t digest[Md5::kDigestSize];
  md5.finish(digest);
  char hex[Md5::kHexSize];
  Md5::to_hex(digest, false, hex);
  return std::string(hex, sizeof hex);
}

// Splits at each tab and keeps empty fields, so "a\t\tb" gives three and an empty line gives one
// empty field. f[0] therefore exists for any line; callers test it before they read a higher
// index, because lines of other kinds may be shorter.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    const size_t tab = line.find('\t', at);
    out.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) return out;
    at = tab + 1;
  }
}

// Returns the SDK's result code instead of checking it, so that callers can expect a failure as
// well. The path is passed on as UTF-8.
int open(const std::string& path, ManagedPtr<TavoFile>& book) {
  FilenameString name(path.c_str(), String::ENC_UTF8);
  return TavoFile::getInstance(book, name);
}

TEST(SdkContent, EveryBookReadsAsTheOracleReadsIt) {
  ASSERT_FALSE(books_dir().empty()) << "SDK_BOOKS_DIR is not set (the sdk_books fixture)";
  int with_containers = 0;
  for (const char* suffix : {".tavo", ".qxj3"}) {
    for (const std::string& book : books(suffix)) {
      SCOPED_TRACE(book);
      const std::string skel = bookdump("sdkskel " + quoted(book));
      EXPECT_EQ(skel, oracle("skeletons " + quoted(book)));
      // Two empty listings would also be equal, so the listing must hold at least one fragment
      // line and a result of 0.
      EXPECT_NE(skel.find("\nfrag\t"), std::string::npos) << skel;
      EXPECT_NE(skel.find("result\t0\n"), std::string::npos) << skel;

      const std::string res = bookdump("sdkres " + quoted(book));
      EXPECT_EQ(res, oracle("resources " + quoted(book)));
      EXPECT_NE(res.find("flow\t0\t0\t"), std::string::npos);
      if (res.find("container\t") != std::string::npos) {
        ++with_containers;
        // Each container hands out at least one resource.
        for (const std::string& line : split_lines(res)) {
          if (line.rfind("container\t", 0) != 0) continue;
          bool read = false;
          // In a "cres" line field 1 is the container and field 3 the result code, so
          // "cres\t0\t1\t0\t..." says that container 0 handed out resource 1. One such line with
          // the container's own number is enough.
          for (const std::string& other : split_lines(res)) {
            const std::vector<std::string> f = fields(other);
            read = read || (f[0] == "cres" && f[1] == fields(line)[1] && f[3] == "0");
          }
          EXPECT_TRUE(read) << res;
        }
      }

      // The oracle chooses the locations and positions to ask for, one per line; both readers then
      // get the same quoted arguments.
      const std::string locations = words(oracle("locargs " + quoted(book)));
      EXPECT_EQ(bookdump("sdkloc " + quoted(book) + locations),
                oracle("locations " + quoted(book) + locations));

      // Every fragment's own URI names it, at offset 0.
      const std::vector<std::string> uris = split_lines(oracle("fraguris " + quoted(book)));
      // Without a URI the comparison below would pass on two empty outputs.
      ASSERT_FALSE(uris.empty());
      std::string args;
      for (const std::string& uri : uris) args += " " + quoted(uri);
      const std::string found = bookdump("sdkfind " + quoted(book) + args);
      EXPECT_EQ(found, oracle("fragments " + quoted(book) + args));
      const std::vector<std::string> lines = split_lines(found);
      // The sizes must agree before the loop indexes lines by i. The fourth field of line i must
      // then be i itself: the oracle lists the URIs in fragment order, and the lookup must give
      // that order back.
      ASSERT_EQ(lines.size(), uris.size());
      for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], "at\t" + uris[i] + "\t0\t" + std::to_string(i) + "\t0");
    }
  }
  // The books with large images carry listed containers, in the combined form.
  EXPECT_GE(with_containers, 4);
}

TEST(SdkContent, EmbedURIsOfTheFragmentsResolveToTheOracleBytes) {
  // Counts the URIs checked over all the books, so that the test can't pass on books that embed
  // nothing.
  int resolved = 0;
  for (const char* suffix : {".tavo", ".qxj3"}) {
    for (const std::string& path : books(suffix)) {
      SCOPED_TRACE(path);
      // Hashes by resource number, counted from 0. The line
      // "res\t0\t0\t100\t6d0b...\tbrevel:embed:0001" has the number in field 1, the result code in
      // field 2, the length in field 3 and the hash in field 4. A line with another code is
      // skipped, since it may end before the hash.
      std::map<uint32_t, std::string> md5s;
      for (const std::string& line : split_lines(oracle("resources " + quoted(path)))) {
        const std::vector<std::string> f = fields(line);
        if (f[0] == "res" && f[2] == "0") md5s[std::stoul(f[1])] = f[4];
      }
      ManagedPtr<TavoFile> book;
      ASSERT_EQ(open(path, book), SDK_OK);
      ASSERT_EQ(book->initializeContentLookup(), SDK_OK);
      for (const std::string& uri : split_lines(oracle("embeds " + quoted(path)))) {
        SCOPED_TRACE(uri);
        ManagedPtr<Resource> resource;
        ASSERT_EQ(Resource::getInstance(resource, ManagedPtr<IBookStorage>(book), uri.c_str()),
                  SDK_OK);
        // "brevel:embed:" is 13 characters long, and the four digits after it are a number in base
        // 32: 0001 is 1, 000A is 10, 0010 is 32. These numbers count from 1 and the map's keys
        // from 0, hence the "number - 1" below.
        const uint32_t number = std::stoul(uri.substr(13, 4), nullptr, 32);
        // A number the oracle did not read gives an empty string from the map, which no hash
        // equals, so the check fails instead of being passed over.
        EXPECT_EQ(md5_hex(resource->getContent(), resource->getContentLength()), md5s[number - 1]);
        // The id is the canonical URI with the given "mime" attribute.
        const size_t mime = uri.find("mime=");
        // Everything from "mime=" to the end of the URI must appear unchanged in the id; a URI
        // without the attribute is checked by its bytes only.
        if (mime != std::string::npos) {
          EXPECT_NE(std::string(resource->getResourceId()).find(uri.substr(mime)),
                    std::string::npos);
        }
        ++resolved;
      }
    }
  }
  EXPECT_GT(resolved, 10);
}

// A container of two images written by bookdump hdcontainer (its item 542
// set to key, when key is not empty).
std::string make_container(const testsupport::ScratchFolder& scratch, const std::string& name,
                           const std::string& key) {
  // The tool writes the raw container and edit_book then makes the copy that is returned, also
  // when key is empty and there is no edit to apply. The checks are EXPECTs because gtest's ASSERT
  // macros can't be used in a function that returns a value; after a failure the path is still
  // returned.
  const std::string images = std::string(TEST_DATA_DIR) + "/v7builder/links/";
  const std::string raw = scratch.file(name + ".raw");
  const std::string made = scratch.file(name);
  EXPECT_EQ(testsupport::run_command(quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") +
                                     " hdcontainer -nodownscale " + quoted(raw) + " " +
                                     quoted(images + "figure.png") + " " +
                                     quoted(images + "cover.png") + " >/dev/null 2>&1")
                .status,
            0);
  EXPECT_TRUE(sdkbooks::edit_book(raw, made, key.empty() ? "" : "exthtext:0:542:" + key));
  return made;
}

TEST(SdkContent, ContainerFilesLinkToPlainBooksOnly) {
  testsupport::ScratchFolder scratch("sdk-containers");
  const std::string plain = books_dir() + "/hefty-water.qxj3";
  const std::string combined = books_dir() + "/hefty-water.tavo";
  // The book's own item 542.
  const std::vector<std::string> key =
      fields(split_lines(bookdump("sdkexth " + quoted(plain) + " 542"))[0]);
  // key[2], the item's value, is read on the next line, so the line must have split into exactly
  // three fields.
  ASSERT_EQ(key.size(), 3u);
  // Two containers with the same images: the first carries the book's own item 542, the second
  // keeps what the tool wrote. Only that item decides between them in the cases below.
  const std::string matching = make_container(scratch, "matching.pdb", key[2]);
  const std::string other = make_container(scratch, "other.pdb", "");
  const std::string listing = oracle("container " + quoted(matching));
  // The listing is the reference for the linked cases, so it must show that resource 1 was read;
  // an empty one would prove nothing.
  ASSERT_NE(listing.find("cres\t0\t1\t0\t"), std::string::npos) << listing;

  // The expected text holds one link line per -link option, in order. Linking the same path again
  // answers 82 but leaves the first link in force, so that case still counts as linked.
  const struct {
    const char* what;
    std::string book;
    std::vector<std::string> links;
    const char* expected;  // the link lines
    bool linked;
  } cases[] = {
      {"plain book", plain, {matching}, "link\t0\n", true},
      {"the same path twice", plain, {matching, matching}, "link\t0\nlink\t82\n", true},
      {"combined book", combined, {matching}, "link\t81\n", false},
      {"another item 542", plain, {other}, "link\t81\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string args;
    for (const std::string& link : c.links) args += " -link " + quoted(link);
    const std::string out = bookdump("sdkres" + args + " " + quoted(c.book));
    // rfind with position 0 tests for a prefix: the link lines must come before all other output.
    EXPECT_EQ(out.rfind(c.expected, 0), 0u) << out;
    std::string containers;
    for (const std::string& line : split_lines(out))
      if (line.rfind("cres\t", 0) == 0 || line.rfind("list\t", 0) == 0) containers += line + "\n";
    // A linked container must show the same resources through the book as it does when the oracle
    // reads the container file alone. After a refused link no container line may appear, and the
    // result is 78.
    if (c.linked) {
      EXPECT_NE(out.find("container\t0\t600x800\n"), std::string::npos) << out;
      EXPECT_EQ(containers, listing);
      EXPECT_NE(out.find("result\t0\n"), std::string::npos);
    } else {
      EXPECT_EQ(containers, "");
      EXPECT_NE(out.find("result\t78\n"), std::string::npos);
    }
  }
}

// One damaged copy: the fixture book, the edit_book operations, the bookdump subcommand and a text
// its output must hold. The text need not be a whole line: "res\t0\t0\t12\t" fixes the code and
// the length and leaves the hash to the comparison with the oracle.
struct Damage {
  const char* what;
  const char* book;
  const char* edits;
  const char* command;  // sdkskel or sdkres
  const char* line;
};

// The oracle reads each copy the same way; bookdump runs in 256 MB at most
// (outside the sanitizer build, whose shadow memory needs more room).
const Damage kDamages[] = {
    {"fragment length past the text", "hefty-water.qxj3", "set32:v8:4:5000", "sdkskel",
     "result\t17\n"},
    {"skeleton length past the text", "hefty-water.qxj3", "set32:v8:4:200", "sdkskel",
     "result\t10\n"},
    {"skeleton tag 6 missing", "hefty-water.qxj3", "retag:skel:6:7", "sdkskel", "result\t12\n"},
    {"font record declaring 4 GB", "hefty-water.qxj3", "font:res0:0xFFFFFFFF:100", "sdkres",
     "res\t0\t59\n"},
    {"zlib bomb in a font", "hefty-water.qxj3", "font:res0:1000:20000000", "sdkres",
     "res\t0\t59\n"},
    {"font within its size", "hefty-water.qxj3", "font:res0:100:100", "sdkres",
     "res\t0\t0\t100\t6d0bb00954ceb7fbee436bb55a8397a9\tbrevel:embed:0001\n"},
    {"font stored without compression", "hefty-water.qxj3", "font:res0:100:100:0", "sdkres",
     "res\t0\t0\t12\t"},
    {"RESC version 2", "hefty-water.qxj3", "set32:md:8:2", "sdkres", "res\t0\t69\n"},
    {"RESC size past its content", "hefty-water.qxj3", "cut:md:200", "sdkres", "res\t0\t74\n"},
    {"RESC text outside the record", "hefty-water.qxj3", "set32:md:4:0x7FFFFFF0", "sdkres",
     "res\t0\t67\n"},
    {"EXTH 536 with two dashes", "georgia-cfi.tavo", "replace:0:0-4:0-4-4", "sdkres",
     "result\t21\n"},
};

TEST(SdkContent, DamagedCopiesFailWithTheirCode) {
  testsupport::ScratchFolder scratch("sdk-damage");
#if defined(__SANITIZE_ADDRESS__)
  const std::string limit;
#else
  // ulimit -v counts in KiB: 262144 * 1024 bytes are 256 MB. It is set in the shell that starts
  // bookdump, so the test process itself is not limited. A reader that allocated the 4 GB a font
  // record declares before checking it could not get them here.
  const std::string limit = "ulimit -v 262144; ";
#endif
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.what);
    const std::string copy = scratch.file("damaged");
    ASSERT_TRUE(sdkbooks::edit_book(books_dir() + "/" + d.book, copy, d.edits));
    const std::string out =
        testsupport::run_command(limit + quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") +
                                 " " + d.command + " " + quoted(copy) + " 2>/dev/null")
            .out;
    EXPECT_NE(out.find(d.line), std::string::npos) << out;
    // The oracle names its subcommands differently, and kDamages uses only the two that are mapped
    // here; a third command would need its own branch.
    EXPECT_EQ(out, oracle((std::string(d.command) == "sdkskel" ? "skeletons " : "resources ") +
                          quoted(copy)));
  }
}

// Fragment lookups by position and by URI around the first two fragments.
TEST(SdkContent, FragmentLookupsAtTheEdges) {
  ManagedPtr<TavoFile> book;
  ASSERT_EQ(open(books_dir() + "/georgia-cfi.qxj3", book), SDK_OK);
  FragmentMetaData none;
  EXPECT_EQ(book->getFragmentMetaData(none, 0u), SDK_NO_DATABASE);  // before the lookup
  ASSERT_EQ(book->initializeContentLookup(), SDK_OK);
  // Once the lookup has succeeded, asking for it again answers SDK_OK. A failed one behaves
  // differently, see AFailedContentLookupIsNotTriedAgain.
  ASSERT_EQ(book->initializeContentLookup(), SDK_OK);
  FragmentMetaData first;
  FragmentMetaData second;
  ASSERT_EQ(book->getFragmentMetaData(first, 0u), SDK_OK);
  ASSERT_EQ(book->getNextFragmentMetaData(second, first), SDK_OK);
  // The table below needs both conditions: text before the first fragment, so that position 0 lies
  // outside it, and a real gap after it, so that position + scopeLength is not already the start
  // of the second.
  ASSERT_GT(first.position, 0u);
  ASSERT_GT(second.position, first.position + first.scopeLength);  // a gap between them
  // Valid positions run from 0 to size - 1, so size itself is the first one refused.
  const uint32_t size = book->getBookSize();
  const struct {
    uint32_t position;
    int result;
    uint32_t id;
    uint32_t offset;
  } positions[] = {
      {0, SDK_OK, first.id, 0},  // before the first fragment
      {first.position, SDK_OK, first.id, 0},
      {first.position + first.scopeLength - 1, SDK_OK, first.id, first.scopeLength - 1},
      {first.position + first.scopeLength, SDK_OK, second.id, 0},  // in the gap: the next
      {second.position + 3, SDK_OK, second.id, 3},
      {size, SDK_POSITION_PAST_END, 0, 0},
  };
  ManagedPtr<IBookStorage> storage(book);
  for (const auto& p : positions) {
    SCOPED_TRACE(p.position);
    ManagedPtr<Fragment> fragment;
    ASSERT_EQ(Fragment::getInstance(fragment, storage, p.position), p.result);
    // A refused position gives no fragment to look at.
    if (p.result != SDK_OK) continue;
    EXPECT_EQ(fragment->id(), p.id);
    EXPECT_EQ(fragment->getOffset(), p.offset);
  }
  // The offsets depend on the first fragment's length of 7, which is checked below the table: 3
  // and 7 are kept, while 8 is past the length and becomes 7 - 1 = 6. The number 00VV read in base
  // 32 is 31 * 32 + 31 = 1023, far more fragments than this book has.
  const struct {
    const char* uri;
    int result;
    uint32_t offset;
  } uris[] = {
      {"brevel:pos:fid:0000:off:0000000003", SDK_OK, 3},
      {"brevel:pos:fid:0000:off:0000000007", SDK_OK, 7},              // the length itself stays
      {"brevel:pos:fid:0000:off:0000000008", SDK_OK, 6},              // past it: the length less 1
      {"brevel:pos:fid:00VV:off:0000000000", SDK_TAG_UNREADABLE, 0},  // no such fragment
      {"brevel:pos:off:0000000001", SDK_WRONG_URI_TYPE, 0},
      {"brevel:embed:0001", SDK_WRONG_URI_TYPE, 0},
  };
  ASSERT_EQ(first.scopeLength, 7u);
  for (const auto& u : uris) {
    SCOPED_TRACE(u.uri);
    ManagedPtr<Fragment> fragment;
    ASSERT_EQ(Fragment::getInstance(fragment, storage, u.uri), u.result);
    if (u.result == SDK_OK) {
      EXPECT_EQ(fragment->getOffset(), u.offset);
    }
  }
  // The last fragment has no next one; the first none before it.
  FragmentMetaData last = second;
  // The walk replaces last only after a successful step, so when it stops last still describes the
  // final fragment, and the same question can be put once more to check its code.
  FragmentMetaData next;
  while (book->getNextFragmentMetaData(next, last) == SDK_OK) last = next;
  EXPECT_EQ(book->getNextFragmentMetaData(next, last), SDK_NO_SUCH_FRAGMENT);
  EXPECT_EQ(book->getPreviousFragmentMetaData(next, first), SDK_NO_SUCH_FRAGMENT);
  SkeletonMetaData skeleton;
  EXPECT_EQ(book->getSkeletonMetaData(skeleton, 999), SDK_NO_SUCH_SKELETON);
}

TEST(SdkContent, LocationsByTheDefaultRule) {
  ManagedPtr<TavoFile> book;
  ASSERT_EQ(open(books_dir() + "/georgia-cfi.qxj3", book), SDK_OK);
  // The default rule applies only to a book without a location map, so a fixture that gained one
  // would make the numbers below meaningless.
  ASSERT_FALSE(book->isLocationToPositionMapPresent());
  const uint32_t size = book->getBookSize();
  // A location spans 150 positions and locations count from 1: position 149 gives 149 / 150 + 1 =
  // 1, position 150 gives 2, and location 2 starts at (2 - 1) * 150 = 150. Location 0 is answered
  // like location 1, and a location past the end gives the book's size, even 0xFFFFFFFF, whose
  // product would not fit in 32 bits.
  const struct {
    bool to_location;
    uint32_t in;
    uint32_t out;
  } cases[] = {{true, 0, 1},
               {true, 149, 1},
               {true, 150, 2},
               {false, 0, 0},
               {false, 1, 0},
               {false, 2, 150},
               {false, 0xFFFFFFFFu, size},
               {false, size, size}};
  for (const auto& c : cases) {
    // A start value that none of the constant answers equals, so an output left unwritten shows
    // up.
    uint32_t value = 12345;
    const int result = c.to_location ? book->getUserLocationForPosition(value, c.in)
                                     : book->getPositionForUserLocation(value, c.in);
    EXPECT_EQ(result, SDK_OK);
    EXPECT_EQ(value, c.out) << c.to_location << " " << c.in;
  }
}

// A location index of four locations written by bookdump mkindex, joined
// to a plain book as its location map; a map record that is neither table
// nor index falls back on the default rule.
TEST(SdkContent, LocationsThroughALocationIndex) {
  testsupport::ScratchFolder scratch("sdk-locations");
  const std::string list = scratch.file("locations.txt");
  const std::string index = scratch.file("locations.pdb");
  testsupport::run_command("printf '0000000000\\n0000000100\\n0000000250\\n0000004000\\n' > " +
                           quoted(list));
  ASSERT_EQ(testsupport::run_command(quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") +
                                     " mkindex -cp 65001 " + quoted(list) + " " + quoted(index) +
                                     " >/dev/null 2>&1")
                .status,
            0);
  const std::string plain = books_dir() + "/hefty-water.qxj3";
  // The first line of the listing ends in "=" and the number of records. Records count from 0, so
  // this number is also the one that the first appended record will get, and the edit below writes
  // it into the header as the location map's record.
  const std::string records = split_lines(bookdump("pdb " + quoted(plain)))[0];
  const std::string count = records.substr(records.rfind('=') + 1);
  const std::string args = " p:0 p:99 p:100 p:249 p:250 p:5000 l:0 l:1 l:2 l:4 l:5 l:99";
  // The index starts its locations at 0, 100, 250 and 4000, so position 249 is in location 2, 250
  // in 3 and 5000 in 4; locations past the fourth stay at 4000. The first case also clears flag
  // 0x10, because the appended records take the guard record's place at the end. In the second
  // case the default rule answers: 5000 / 150 + 1 = 34, and location 99 would start at 98 * 150 =
  // 14700, past the text, so it gives the size 8547.
  const struct {
    const char* what;
    std::string edits;
    const char* expected;
  } cases[] = {
      {"location index", "clear32:0:128:0x10 set32:0:256:" + count + " append:_:" + index,
       "p\t0\t1\np\t99\t1\np\t100\t2\np\t249\t2\np\t250\t3\np\t5000\t4\n"
       "l\t0\t0\nl\t1\t0\nl\t2\t100\nl\t4\t4000\nl\t5\t4000\nl\t99\t4000\n"},
      {"neither table nor index", "set32:0:256:1",
       "p\t0\t1\np\t99\t1\np\t100\t1\np\t249\t2\np\t250\t2\np\t5000\t34\n"
       "l\t0\t0\nl\t1\t0\nl\t2\t150\nl\t4\t450\nl\t5\t600\nl\t99\t8547\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string copy = scratch.file("located.qxj3");
    ASSERT_TRUE(sdkbooks::edit_book(plain, copy, c.edits));
    const std::string out = bookdump("sdkloc " + quoted(copy) + args);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(out, oracle("locations " + quoted(copy) + args));
  }
}

TEST(SdkContent, AFailedContentLookupIsNotTriedAgain) {
  testsupport::ScratchFolder scratch("sdk-lookup");
  // Each edit spoils one index field of the header, and the first lookup must name the index
  // concerned.
  const struct {
    const char* edits;
    int first;
  } cases[] = {{"set32:v8:248:0xFFFFFFFF", SDK_FRAGMENT_INDEX},
               {"set32:v8:252:0xFFFFFFFF", SDK_SKELETON_INDEX}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edits);
    const std::string copy = scratch.file("lookup.qxj3");
    ASSERT_TRUE(sdkbooks::edit_book(books_dir() + "/hefty-water.qxj3", copy, c.edits));
    ManagedPtr<TavoFile> book;
    // Opening does not read these indexes, so the damage comes to light only in the lookup.
    ASSERT_EQ(open(copy, book), SDK_OK);
    EXPECT_EQ(book->initializeContentLookup(), c.first);
    EXPECT_EQ(book->initializeContentLookup(), SDK_EARLIER_FAILURE);
    UTF8EncodedString text;
    // After the failure content calls answer as they do before any lookup, whichever of the two
    // indexes was at fault.
    EXPECT_EQ(book->getFlowContent(text, 0), SDK_NO_DATABASE);
    SkeletonMetaData skeleton;
    EXPECT_EQ(book->getSkeletonMetaData(skeleton, 0), SDK_NO_DATABASE);
  }
}

// Walks every fragment of a book and reads every resource and the first
// resource of each container while the Nth allocation fails, N = 0, 1,
// ..., until a run meets no injected failure: each step answers 0, 2 or
// a lower layer's code, the chain's later links 4, and nothing leaks (the
// sanitizer build checks).
void walk_under_failures(const std::string& path, uint32_t fragments) {
  for (long n = 0;; ++n) {
    SCOPED_TRACE(n);
    // The counter keeps running over all rounds, so a round is judged by whether it grew.
    const long before = f_injected_failures();
    uint32_t walked = 0;
    // -1 marks a step that was not reached because an earlier one failed.
    int opened = -1;
    int lookup = -1;
    int first = -1;
    std::vector<int> resources;
    // Made before the scope begins, so that no failure is spent on building the name.
    FilenameString name(path.c_str(), String::ENC_UTF8);
    {
      // Declared first in the block and so destroyed last: the book, the fragments and the
      // resources are released while the scope is still in force.
      AllocationFailureScope fail(n);
      ManagedPtr<TavoFile> book;
      opened = TavoFile::getInstance(book, name);
      if (opened == SDK_OK) lookup = book->initializeContentLookup();
      ManagedPtr<IBookStorage> storage(book);
      ManagedPtr<Fragment> head;
      if (lookup == SDK_OK) first = Fragment::getInstance(head, storage, 0u);
      if (first == SDK_OK) {
        walked = 1;
        ManagedPtr<IFragment> at(head);
        for (;;) {
          ManagedPtr<IFragment> next;
          const int step = at->getNextFragment(next);
          // A link lost to a failed allocation answers the same code as the end of the chain, so
          // the walk can stop early. For that reason the number of fragments is compared only in
          // the round without a failure.
          EXPECT_TRUE(step == SDK_OK || step == SDK_NO_SUCH_FRAGMENT) << step;
          if (step != SDK_OK) break;
          ++walked;
          at = next;
        }
        // A failed link answers 4 again, without a new lookup.
        ManagedPtr<IFragment> again;
        EXPECT_EQ(at->getNextFragment(again), SDK_NO_SUCH_FRAGMENT);
      }
      // Needs only an open book: the resources are read even when the content lookup failed. The
      // round without a failure expects all eight to be found.
      for (uint32_t i = 0; opened == SDK_OK && i < 8; ++i) {
        ManagedPtr<Resource> resource;
        resources.push_back(Resource::getInstance(resource, storage, i));
      }
      // On success the bytes belong to the caller, who must release them with f_free. The result
      // is not recorded, since not every book walked here has to hold a container.
      const unsigned char* data = nullptr;
      uint32_t length = 0;
      UTF8EncodedString mime;
      UTF8EncodedString uri("brevel:embed:0001", String::ENC_UTF8);
      if (opened == SDK_OK &&
          book->fetchResourceFromContainer(data, length, mime, uri, 0) == SDK_OK)
        f_free(const_cast<unsigned char*>(data));
    }
    // No new failure means the round needed at most n allocations and ran to its end undisturbed,
    // so now everything must have worked. The lower bound on n shows that earlier rounds did meet
    // failures.
    if (f_injected_failures() == before) {
      EXPECT_EQ(walked, fragments);
      for (const int r : resources) EXPECT_EQ(r, SDK_OK);
      EXPECT_GT(n, 10);
      return;
    }
    EXPECT_TRUE(opened == SDK_OK || opened == SDK_NO_MEMORY) << opened;
    if (opened == SDK_OK) {
      EXPECT_TRUE(lookup == SDK_OK || lookup == SDK_NO_MEMORY) << lookup;
    }
    // A failed allocation while a record is fetched may also be reported as a missing record. The
    // list is empty when the book did not open.
    for (const int r : resources)
      EXPECT_TRUE(r == SDK_OK || r == SDK_NO_MEMORY || r == SDK_RECORD_MISSING) << r;
    // Ends the loop if some failure is met at every n, which would otherwise keep it running.
    ASSERT_LT(n, 20000);
  }
}

TEST(SdkContentMemory, FragmentChainAndResourcesFailCleanlyAtEveryAllocation) {
  // The second argument is the exact number of fragments in the book's chain, so it must change
  // whenever the fixture book does.
  walk_under_failures(books_dir() + "/trees.qxj3", 3);
  walk_under_failures(books_dir() + "/georgia-cfi.tavo", 11);
}

}  // namespace
