// The corpus books' navigation through the public interface: bookdump's
// sdktoc and sdkguide equal the independent reader tests/oracles/v8book.py;
// the tables of contents follow the source EPUB's navigation as
// tests/oracles/nav.py reads it; the whole book extracted equals the
// oracle's words (v8words.py) joined; a book with navigation lists keeps
// them as secondary tables of contents; the entries' relatives at the edges.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SdkBooks.h"
#include "support/ScratchFolder.h"
#include "tavo8sdk/BookManager.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/TavoFile.h"
#include "tavo8sdk/TavoFileInMemory.h"

namespace sdknavtest {

using namespace Tavo8SDK;
using testsupport::quoted;
using testsupport::split_lines;

std::vector<std::string> all_books() {
  std::vector<std::string> books = sdkbooks::books(".qxj3");
  const std::vector<std::string> combined = sdkbooks::books(".tavo");
  books.insert(books.end(), combined.begin(), combined.end());
  return books;
}

std::string source_epub(const std::string& book) {
  return std::string(CORPUS_DIR) + "/epub/" + std::filesystem::path(book).stem().string() + ".epub";
}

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

// "DEPTH LABEL" of each toc line of bookdump sdktoc.
std::vector<std::string> toc_outline(const std::string& sdktoc) {
  std::vector<std::string> out;
  for (const std::string& line : split_lines(sdktoc)) {
    const std::vector<std::string> f = fields(line);
    if (f[0] == "toc" && f.size() == 7) out.push_back(f[1] + "\t" + f[6]);
  }
  return out;
}

std::vector<std::string> source_outline(const std::string& epub, bool ncx) {
  const std::string script = std::string(TEST_DATA_DIR) + "/../Tavo8SDK/nav_labels.py";
  return split_lines(testsupport::run_command(quoted(PYTHON3_EXECUTABLE) + " " + quoted(script) +
                                              " " + quoted(epub) + (ncx ? " -ncx" : ""))
                         .out);
}

TEST(SdkNavigation, TocAndGuideEqualTheOracle) {
  const std::vector<std::string> books = all_books();
  ASSERT_FALSE(books.empty());
  for (const std::string& book : books) {
    SCOPED_TRACE(book);
    for (const char* kind : {"toc", "guide"}) {
      const std::string ours = sdkbooks::bookdump(std::string("sdk") + kind + " " + quoted(book));
      EXPECT_EQ(ours, sdkbooks::oracle(std::string(kind) + " " + quoted(book))) << kind;
      EXPECT_NE(ours.find("result\t0"), std::string::npos) << kind;
    }
  }
}

TEST(SdkNavigation, TocFollowsTheSourceNavigation) {
  // The converter leaves out a cover page that only shows the cover image,
  // and the entry that names it with it.
  struct Dropped {
    const char* book;
    const char* entry;
  };
  const Dropped dropped[] = {{"regime-anticancer-arabic", "0\tCouverture"}};
  for (const std::string& book : all_books()) {
    SCOPED_TRACE(book);
    const std::vector<std::string> ours = toc_outline(sdkbooks::bookdump("sdktoc " + quoted(book)));
    ASSERT_FALSE(ours.empty());
    // The navigation document or the NCX, whichever the converter took.
    bool matched = false;
    for (bool ncx : {false, true}) {
      std::vector<std::string> source = source_outline(source_epub(book), ncx);
      for (const Dropped& d : dropped)
        if (std::filesystem::path(book).stem() == d.book) std::erase(source, std::string(d.entry));
      matched = matched || source == ours;
    }
    EXPECT_TRUE(matched);
  }
}

// Words lines of the oracle joined as extraction joins them: directly when
// a word starts right after the previous one, else after one space.
std::string joined_oracle_words(const std::string& book) {
  const std::string out = testsupport::run_command(
                              quoted(PYTHON3_EXECUTABLE) + " " +
                              quoted(std::string(ORACLES_DIR) + "/v8words.py") + " " + quoted(book))
                              .out;
  std::string text;
  long long first = -1;
  long long last = -1;
  for (const std::string& line : split_lines(out)) {
    const std::vector<std::string> f = fields(line);
    if (f[0] != "word" || f.size() < 5) continue;
    const long long start = std::stoll(f[1]);
    if (first < 0) first = start;
    if (last >= 0 && start != last + 1) text += " ";
    text += f[4];
    last = std::stoll(f[2]);
  }
  if (first < 0) return "";
  return "content\t0\t" + std::to_string(first) + "\t" + std::to_string(last) + "\t" + text + "\n";
}

TEST(SdkNavigation, TheWholeBookExtractedEqualsTheJoinedOracleWords) {
  for (const std::string& book : all_books()) {
    SCOPED_TRACE(book);
    const std::string open = sdkbooks::bookdump("sdkopen " + quoted(book));
    const std::vector<std::string> header = fields(split_lines(open).at(1));
    ASSERT_EQ(header.at(0), "header");
    const std::string ours =
        sdkbooks::bookdump("sdkextract " + quoted(book) + " 0 " + header.at(1));
    const std::string expected = joined_oracle_words(book);
    // A book without any word gives an empty text without positions.
    EXPECT_EQ(ours, expected.empty() ? "content\t0\t4294967295\t4294967295\t\n" : expected);
  }
}

class SdkListsBook : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new testsupport::ScratchFolder("sdk-lists");
    const std::string script = std::string(TEST_DATA_DIR) + "/../Tavo8SDK/lists_book.py";
    const std::string epub = folder_->file("lists.epub");
    (void)testsupport::run_command(quoted(PYTHON3_EXECUTABLE) + " " + quoted(script) + " " +
                                   quoted(epub));
    (void)testsupport::run_command("cd " + quoted(folder_->path()) + " && " +
                                   quoted(TOMEFORGE_PROGRAM) + " lists.epub -o lists.tavo");
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static std::string book() { return folder_->file("lists.tavo"); }
  static testsupport::ScratchFolder* folder_;
};

testsupport::ScratchFolder* SdkListsBook::folder_ = nullptr;

TEST_F(SdkListsBook, NavigationListsAreSecondaryTables) {
  ASSERT_TRUE(std::filesystem::is_regular_file(book()));
  const std::string ours = sdkbooks::bookdump("sdktoc " + quoted(book()));
  EXPECT_EQ(ours, sdkbooks::oracle("toc " + quoted(book())));
  std::vector<std::string> outline;
  for (const std::string& line : split_lines(ours)) {
    const std::vector<std::string> f = fields(line);
    if (f[0] == "stoc") outline.push_back("stoc " + f[2] + " " + f[3]);
    if (f[0] == "toc") outline.push_back(f[1] + " " + f[6]);
  }
  const std::vector<std::string> expected = {"0 Chapter 1",          "1 Alpha",      "0 Chapter 2",
                                             "stoc Figures figures", "0 Figure one", "0 Figure two",
                                             "stoc Tables tables",   "0 Table one"};
  EXPECT_EQ(outline, expected);
  EXPECT_NE(ours.find("result\t0"), std::string::npos);
}

TEST_F(SdkListsBook, ChildLinksThatLeadBackEndTheWalk) {
  // In the TOC index header (the version-8 part's base plus its TOC index
  // record) the parent links become first children: a child names its
  // parent as its first child.
  const std::vector<std::string> open =
      split_lines(sdkbooks::bookdump("sdkopen " + quoted(book())));
  const std::string header =
      std::to_string(std::stoul(fields(open.at(0)).at(2)) + std::stoul(fields(open.at(2)).at(1)));
  const std::string copy = folder_->file("loop.tavo");
  ASSERT_TRUE(
      sdkbooks::edit_book(book(), copy, "retag:" + header + ":22:99 retag:" + header + ":21:22"));
  const std::string ours = sdkbooks::bookdump("sdktoc " + quoted(copy));
  EXPECT_EQ(ours, sdkbooks::oracle("toc " + quoted(copy)));
  EXPECT_NE(ours.find("\nloop\t0\n"), std::string::npos) << ours;
  EXPECT_EQ(ours.find("result"), std::string::npos);
}

TEST_F(SdkListsBook, NamedColumnsOfAnEntry) {
  ManagedPtr<IBookManager> manager;
  ASSERT_EQ(BookManagerFactory::getBookManager(manager, book().c_str()), SDK_OK);
  ManagedPtr<IContentProvider> content;
  ASSERT_EQ(manager->getContentProvider(content), SDK_OK);
  ManagedPtr<ITableOfContents> toc;
  ASSERT_EQ(content->getTableOfContents(toc), SDK_OK);
  ManagedPtr<ITableOfContentsEntry> chapter;
  ASSERT_EQ(toc->getEntryForFirstSection(chapter), SDK_OK);
  ManagedPtr<ITableOfContentsEntry> alpha;
  ASSERT_EQ(chapter->getFirstChild(alpha), SDK_OK);
  std::vector<std::string> values;
  ASSERT_EQ(alpha->getStringsByTagName(values, "author"), SDK_OK);
  EXPECT_EQ(values, std::vector<std::string>{"Ann Author"});
  ASSERT_EQ(alpha->getStringsByTagName(values, "description"), SDK_OK);
  EXPECT_EQ(values, std::vector<std::string>{"About & alpha"});
  std::vector<std::string> names;
  ASSERT_EQ(alpha->getStringMetadataList(names, values), SDK_OK);
  ASSERT_EQ(names.size(), values.size());
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(values[i], names[i] == "author" ? "Ann Author" : "About & alpha") << names[i];
  EXPECT_EQ(names.size(), 2u);
  std::vector<ManagedPtr<IResource>> images;
  ASSERT_EQ(alpha->getImageResourcesByTagName(images, "mastheadImage"), SDK_OK);
  ASSERT_EQ(images.size(), 1u);
  // The converter keeps the image in a device format (GIF for a small PNG).
  EXPECT_TRUE(ImageUtils::isImageResource(static_cast<Resource*>(images[0].get())));
  ASSERT_EQ(alpha->getImageMetadataList(names, images), SDK_OK);
  EXPECT_EQ(names, std::vector<std::string>{"mastheadImage"});
  EXPECT_EQ(images.size(), 1u);
  // The parent carries none of them.
  ASSERT_EQ(chapter->getStringMetadataList(names, values), SDK_OK);
  EXPECT_TRUE(names.empty());
}

TEST_F(SdkListsBook, SecondaryTablesByNumber) {
  ManagedPtr<IBookManager> manager;
  ASSERT_EQ(BookManagerFactory::getBookManager(manager, book().c_str()), SDK_OK);
  ManagedPtr<IContentProvider> content;
  ASSERT_EQ(manager->getContentProvider(content), SDK_OK);
  ASSERT_TRUE(content->isSecondaryTableOfContentsAvailable());
  ManagedPtr<ISecondaryTOCProvider> provider;
  ASSERT_EQ(content->getSecondaryTOCProvider(provider), SDK_OK);
  uint32_t count = 0;
  ASSERT_EQ(provider->getSecondaryTOCCount(count), SDK_OK);
  EXPECT_EQ(count, 2u);
  ManagedPtr<ISecondaryTableOfContents> table;
  EXPECT_EQ(provider->getSecondaryTOCByIndex(table, 2), 15);
  EXPECT_EQ(table, nullptr);
  ASSERT_EQ(provider->getSecondaryTOCByIndex(table, 1), SDK_OK);
  EXPECT_STREQ(table->getLabel(), "Tables");
  ManagedPtr<ITableOfContentsEntry> entry;
  ASSERT_EQ(table->getFirstEntry(entry), SDK_OK);
  EXPECT_STREQ(entry->getLabel(), "Table one");
  // The table's only entry: no sibling either way, the node's entries are
  // not its neighbours.
  ManagedPtr<ITableOfContentsEntry> other;
  EXPECT_EQ(entry->getNextEntry(other), 45);
  EXPECT_EQ(entry->getPreviousEntry(other), 46);
  EXPECT_EQ(other, nullptr);
}

TEST_F(SdkListsBook, StorageRowsOfTheSecondaryTables) {
  ManagedPtr<TavoFile> file;
  FilenameString name(book().c_str(), String::ENC_UTF8);
  ASSERT_EQ(TavoFile::getInstance(file, name), SDK_OK);
  ASSERT_TRUE(file->isSecondaryTableOfContentsPresent());
  uint32_t start = 0;
  uint32_t count = 0;
  ASSERT_EQ(file->getSecondaryTOCStartIndex(start), SDK_OK);
  ASSERT_EQ(file->getSecondaryTableOfContentsCount(count), SDK_OK);
  EXPECT_EQ(count, 2u);
  // The nodes' first children follow the nodes; a leaf leaves the value.
  uint32_t child = 0;
  ASSERT_EQ(file->getFirstChildNodeIndex(child, start), SDK_OK);
  EXPECT_EQ(child, start + count);
  uint32_t leaf = 12345;
  EXPECT_EQ(file->getFirstChildNodeIndex(leaf, child), SDK_OK);
  EXPECT_EQ(leaf, 12345u);
  UTF8EncodedString label;
  ASSERT_EQ(file->getSecondaryTOCLabel(label, start), SDK_OK);
  EXPECT_STREQ(label.to_char(), "Figures");
  EXPECT_EQ(file->getSecondaryTOCLabel(label, 1000), SDK_TAG_UNREADABLE);
  TableOfContentsEntryData entry;
  EXPECT_EQ(file->getTableOfContentsEntryDataByIndex(entry, 1000), SDK_TAG_UNREADABLE);
  IndexState unset;
  EXPECT_EQ(file->getTableOfContentsEntryData(entry, unset), 44);
}

TEST(SdkNavigation, TheInMemoryBookHasNoTables) {
  ManagedPtr<TavoFileInMemory> memory;
  ASSERT_EQ(TavoFileInMemory::getInstance(memory), SDK_OK);
  ManagedPtr<IBookStorage> storage(memory);
  ManagedPtr<SecondaryTOCProvider> secondary;
  EXPECT_EQ(SecondaryTOCProvider::getInstance(secondary, storage), SDK_NOT_SUPPORTED);
  ManagedPtr<TableOfContents> toc;
  ASSERT_EQ(TableOfContents::getInstance(toc, storage), SDK_OK);
  ManagedPtr<ITableOfContentsEntry> first;
  EXPECT_EQ(toc->getEntryForFirstSection(first), SDK_NOT_SUPPORTED);
  EXPECT_EQ(first, nullptr);
}

TEST(SdkNavigation, RelativesAtTheEdges) {
  ManagedPtr<IBookManager> manager;
  const std::string path = sdkbooks::books_dir() + "/hefty-water.qxj3";
  ASSERT_EQ(BookManagerFactory::getBookManager(manager, path.c_str()), SDK_OK);
  ManagedPtr<IContentProvider> content;
  ASSERT_EQ(manager->getContentProvider(content), SDK_OK);
  EXPECT_FALSE(content->isSecondaryTableOfContentsAvailable());
  ManagedPtr<ISecondaryTOCProvider> none;
  EXPECT_EQ(content->getSecondaryTOCProvider(none), 68);
  ManagedPtr<ITableOfContents> toc;
  ASSERT_EQ(content->getTableOfContents(toc), SDK_OK);
  ManagedPtr<ITableOfContentsEntry> top;
  ASSERT_EQ(toc->getEntryForFirstSection(top), SDK_OK);
  ManagedPtr<ITableOfContentsEntry> out;
  // A top-level entry has no parent; the book's only top entry no
  // sibling; an entry without a class has none.
  EXPECT_EQ(top->getParent(out), 36);
  EXPECT_EQ(top->getNextEntry(out), 45);
  EXPECT_EQ(top->getPreviousEntry(out), 46);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(top->getNodeClass(), nullptr);
  EXPECT_STREQ(top->getLabel(), "Hefty Water");
  // Children are appended after what the list holds.
  std::vector<ManagedPtr<ITableOfContentsEntry>> list = {top, top};
  ASSERT_EQ(top->getChildren(list), SDK_OK);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_STREQ(list[2]->getLabel(), "The Switch");
  ManagedPtr<ITableOfContentsEntry> last;
  ASSERT_EQ(top->getLastChild(last), SDK_OK);
  EXPECT_STREQ(last->getLabel(), "Hefty Ruby Water");
  // The last child has no next entry, although the index may hold more.
  EXPECT_EQ(last->getNextEntry(out), 45);
  EXPECT_EQ(last->getFirstChild(out), 37);
  EXPECT_EQ(last->getLastChild(out), 38);
  const size_t before = list.size();
  EXPECT_EQ(last->getChildren(list), SDK_OK);
  EXPECT_EQ(list.size(), before);
  ManagedPtr<ITableOfContentsEntry> parent;
  ASSERT_EQ(last->getParent(parent), SDK_OK);
  EXPECT_EQ(parent->getPosition(), top->getPosition());
  // By position: the innermost entry whose range holds it.
  ManagedPtr<ITableOfContentsEntry> at;
  ASSERT_EQ(toc->getEntryFromPosition(at, last->getPosition() + 1), SDK_OK);
  EXPECT_STREQ(at->getLabel(), "Hefty Ruby Water");
  EXPECT_EQ(toc->getEntryFromPosition(out, 0xFFFFFFF0u), 47);
  // Columns the naming index does not name give nothing.
  std::vector<std::string> strings = {"old"};
  EXPECT_EQ(top->getStringsByTagName(strings, "author"), SDK_OK);
  EXPECT_TRUE(strings.empty());
}

}  // namespace sdknavtest
