// f_suppress_cover_html: the cover page removed from the spine, moved to
// its end, or kept, and the cover image standing first in the spine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "GeneratorTestSupport.h"
#include "TavoGenTestSupport.h"
#include "converter/driver/OPFParser.h"
#include "converter/generator/EntryFunctions.h"
#include "converter/pipeline/MediaCollection.h"

namespace {

using gentest::u8;
using gentest::utf8;

// Counts information 1052.
class InfoCounter : public ErrorSink {
 public:
  // Takes the place of the current handler for as long as the object lives and puts it back at the
  // end, so counters must be destroyed in the reverse order of their making.
  InfoCounter() : previous_(f_get_error_handler()) { f_set_error_handler(this); }
  ~InfoCounter() override { f_set_error_handler(previous_); }
  void report_error(int32_t, uint32_t, uint32_t, uint32_t) override {}
  // Each warning code is kept in order of arrival, so a test can look for one among others; errors
  // are dropped.
  void report_warning(int32_t code, uint32_t, uint32_t, uint32_t, uint32_t) override {
    warnings.push_back(code);
  }
  void report_info(int32_t code, uint32_t, uint32_t, uint32_t) override {
    if (code == 1052) ++suppressed;
  }
  int register_name(const String&, EIdPersistance) override { return 0; }
  void flush() override {}
  int suppressed = 0;
  std::vector<int32_t> warnings;

 private:
  ErrorSink* previous_;
};

// The three pages differ in what surrounds the cover image: nothing else, a heading as well, or
// text with no image at all.
const char kImageOnly[] = "<html><body><p><img src='cover.jpg'/></p></body></html>";
const char kMore[] = "<html><body><h1>Title page</h1><img src='cover.jpg'/></body></html>";
const char kText[] = "<html><body><p>Chapter text.</p></body></html>";

struct Outcome {
  std::vector<std::string> spine;
  std::string removed;  // file name of the recorded page
  int infos;
};

// A package with the manifest items cover.html, chapter.html, cover.jpg and
// the given spine (itemref elements).
Outcome run(const std::string& cover_html, const std::string& spine, const std::string& cover_page,
            const std::string& start_page, bool test, const std::string& first_text = kText) {
  gentest::ScratchDir dir;
  gentest::write_file(dir.file("cover.jpg"), "jpeg bytes");
  gentest::write_file(dir.file("cover.html"), cover_html);
  // The caller chooses the chapter's content, so the chapter can itself be made to look like an
  // image-only cover.
  gentest::write_file(dir.file("chapter.html"), first_text);
  gentest::write_file(
      dir.file("book.opf"),
      "<package xmlns='http://www.idpf.org/2007/opf' version='2.0'><metadata>"
      "<dc:title xmlns:dc='http://purl.org/dc/elements/1.1/'>T</dc:title></metadata><manifest>"
      "<item id='cover' href='cover.html' media-type='application/xhtml+xml'/>"
      "<item id='chapter' href='chapter.html' media-type='application/xhtml+xml'/>"
      "<item id='image' href='cover.jpg' media-type='image/jpeg'/>"
      "</manifest><spine>" +
          spine + "</spine></package>");
  OPFParser package;
  // An ASSERT macro returns without a value and so cannot be used in a function that returns an
  // Outcome; a failed load is noted and the run goes on.
  EXPECT_TRUE(package.load(u8(dir.file("book.opf"))));
  MediaCollection media(nullptr, true, nullptr, true, false, false);
  media.cover_path = u8(dir.file("cover.jpg"));
  // Made after the package is loaded, so messages raised by the loading are not counted.
  InfoCounter counter;
  f_suppress_cover_html(u8(cover_page), package, media, test, u8(start_page), 1);
  Outcome out;
  // The cursor starts at 0 and the reader moves it on with each call, until it reports that no
  // item is left.
  uint32_t pos = 0;
  String href, type, idref;
  while (package.get_next_spine_item(pos, href, type, &idref, nullptr))
    out.spine.push_back(utf8(idref));
  const std::string removed = utf8(media.removed_cover_page);
  // Only the file name is compared, as the scratch folder's path is not known to the tables. With
  // no '/' in it, rfind gives npos, and npos + 1 wraps to 0, so an empty path stays empty.
  out.removed = removed.substr(removed.rfind('/') + 1);
  out.infos = counter.suppressed;
  return out;
}

using Spine = std::vector<std::string>;

// Three things decide the outcome: whether the page is linear, whether it is the start page, and
// whether its content is tested. With the test on, an image-only page goes unless it is a linear
// start page. With the test off, a linear page stays and a non-linear one moves to the end, even
// when it holds only the image.
TEST(CoverSuppression, CoverPageCases) {
  const std::string linear = "<itemref idref='cover'/><itemref idref='chapter'/>";
  const std::string non_linear = "<itemref idref='cover' linear='no'/><itemref idref='chapter'/>";
  struct Case {
    const char* what;
    const char* page;
    std::string spine;
    const char* start;
    bool test;
    Spine spine_after;
    // Also filled when the page is only moved to the end of the spine; empty means it was left
    // where it stood.
    const char* removed;
  };
  const Case cases[] = {
      {"image-only cover page is removed",
       kImageOnly,
       linear,
       "chapter.html",
       true,
       {"chapter"},
       "cover.html"},
      {"the start page, linear, stays",
       kImageOnly,
       linear,
       "cover.html",
       true,
       {"cover", "chapter"},
       ""},
      {"the start page, not linear, goes",
       kImageOnly,
       non_linear,
       "COVER.HTML",
       true,
       {"chapter"},
       "cover.html"},
      {"more than the image, not linear: moved to the end",
       kMore,
       non_linear,
       "chapter.html",
       true,
       {"chapter", "cover"},
       "cover.html"},
      {"more than the image, linear: kept",
       kMore,
       linear,
       "chapter.html",
       true,
       {"cover", "chapter"},
       ""},
      {"no test: an image-only linear page stays",
       kImageOnly,
       linear,
       "chapter.html",
       false,
       {"cover", "chapter"},
       ""},
      {"no test: a non-linear page is moved",
       kImageOnly,
       non_linear,
       "chapter.html",
       false,
       {"chapter", "cover"},
       "cover.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome out = run(c.page, c.spine, "cover.html", c.start, c.test);
    EXPECT_EQ(out.spine, c.spine_after);
    EXPECT_EQ(out.removed, c.removed);
    // Information 1052 must come once whenever a page is recorded, moved pages included, and not
    // otherwise, so the expected count follows from the recorded name.
    EXPECT_EQ(out.infos, std::string(c.removed).empty() ? 0 : 1);
  }
}

// With no cover page named, the first spine item is the one judged. An image-only page is taken
// out unless reading starts there, a page with text stays, and the image file itself is dropped
// without a message or a recorded name.
TEST(CoverSuppression, FirstSpineItemWithoutCoverPage) {
  struct Case {
    const char* what;
    std::string spine;
    const char* start;
    // Becomes the content of chapter.html, which stands first in three of the four cases.
    std::string first_text;
    Spine spine_after;
    const char* removed;
    int infos;
  };
  const std::string chapter_first = "<itemref idref='chapter'/><itemref idref='cover'/>";
  const Case cases[] = {
      {"an image-only first page goes",
       chapter_first,
       "cover.html",
       kImageOnly,
       {"cover"},
       "chapter.html",
       1},
      {"a first page with text stays",
       chapter_first,
       "cover.html",
       kText,
       {"chapter", "cover"},
       "",
       0},
      {"the start page stays",
       chapter_first,
       "chapter.html",
       kImageOnly,
       {"chapter", "cover"},
       "",
       0},
      // (The reader appends the unlisted cover page to the spine.)
      {"the cover image itself goes silently",
       "<itemref idref='image'/><itemref idref='chapter'/>",
       "chapter.html",
       kText,
       {"chapter", "cover"},
       "",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Here cover.html gets plain text and the cover page name is empty, so a page can be taken out
    // only because it comes first in the spine.
    const Outcome out = run(kText, c.spine, "", c.start, true, c.first_text);
    EXPECT_EQ(out.spine, c.spine_after);
    EXPECT_EQ(out.removed, c.removed);
    EXPECT_EQ(out.infos, c.infos);
  }
}

TEST(CoverSuppression, CoverPageOutsideTheBookIsNotRead) {
  // The page the package names lies above its folder: warning 14211, the
  // page is neither read nor taken out.
  gentest::ScratchDir dir;
  ASSERT_EQ(system(("mkdir -p '" + dir.file("book") + "'").c_str()), 0);
  // Image-only on purpose: with the test on and the start page elsewhere, such a page inside the
  // book would be removed, so its staying shows that it was not read.
  gentest::write_file(dir.file("outside.html"), kImageOnly);
  gentest::write_file(dir.file("book/cover.jpg"), "jpeg bytes");
  gentest::write_file(dir.file("book/chapter.html"), kText);
  gentest::write_file(
      dir.file("book/book.opf"),
      "<package xmlns='http://www.idpf.org/2007/opf' version='2.0'><metadata>"
      "<dc:title xmlns:dc='http://purl.org/dc/elements/1.1/'>T</dc:title></metadata><manifest>"
      "<item id='cover' href='../outside.html' media-type='application/xhtml+xml'/>"
      "<item id='chapter' href='chapter.html' media-type='application/xhtml+xml'/>"
      "</manifest><spine><itemref idref='cover'/><itemref idref='chapter'/></spine></package>");
  OPFParser package;
  ASSERT_TRUE(package.load(u8(dir.file("book/book.opf"))));
  MediaCollection media(nullptr, true, nullptr, true, false, false);
  media.cover_path = u8(dir.file("book/cover.jpg"));
  InfoCounter counter;
  f_suppress_cover_html(u8("../outside.html"), package, media, true, u8("chapter.html"), 1);
  EXPECT_EQ(counter.suppressed, 0);
  // Searched for rather than compared with the whole list, so other warnings do not fail the test.
  EXPECT_NE(std::find(counter.warnings.begin(), counter.warnings.end(), 14211),
            counter.warnings.end());
  EXPECT_TRUE(media.removed_cover_page.is_empty());
  // Both itemrefs must still be there, the one for the outside page included.
  EXPECT_EQ(package.count_spine_items(), 2);
}

TEST(CoverSuppression, TheCoverPageSheetIsReadFromAnywhereInTheBook) {
  // text/cover.html shows images/cover.jpg as the background its sheet
  // gives: a sheet in a folder beside the page's is read without a warning;
  // one above the book's folder is not read.
  struct Case {
    const char* what;
    const char* href;
    const char* sheet;  // where the sheet is written, under the scratch folder
    int suppressed;
    bool warned;
  };
  // The href is taken from book/text/, where the page lies: "../styles/cover.css" gives
  // book/styles/cover.css, while "../../cover.css" climbs to the scratch folder, above the book.
  const Case cases[] = {
      {"a sheet beside the page's folder", "../styles/cover.css", "book/styles/cover.css", 1,
       false},
      {"a sheet outside the book", "../../cover.css", "cover.css", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gentest::ScratchDir dir;
    ASSERT_EQ(system(("mkdir -p '" + dir.file("book/text") + "' '" + dir.file("book/styles") +
                      "' '" + dir.file("book/images") + "'")
                         .c_str()),
              0);
    gentest::write_file(dir.file("book/images/cover.jpg"), "jpeg bytes");
    // An address in a sheet counts from the sheet's own folder, so from book/styles/ this one
    // leads to book/images/cover.jpg, the file set as the cover.
    gentest::write_file(dir.file(c.sheet),
                        "body { background-image: url(\"../images/cover.jpg\"); }");
    // The body is empty, which leaves the sheet as the only link to the cover image. When the
    // sheet is not read, nothing marks the page as a cover and it stays.
    gentest::write_file(dir.file("book/text/cover.html"),
                        std::string("<html><head><link rel='stylesheet' type='text/css' href='") +
                            c.href + "'/></head><body></body></html>");
    gentest::write_file(dir.file("book/text/chapter.html"), kText);
    gentest::write_file(
        dir.file("book/book.opf"),
        "<package xmlns='http://www.idpf.org/2007/opf' version='2.0'><metadata>"
        "<dc:title xmlns:dc='http://purl.org/dc/elements/1.1/'>T</dc:title></metadata><manifest>"
        "<item id='cover' href='text/cover.html' media-type='application/xhtml+xml'/>"
        "<item id='chapter' href='text/chapter.html' media-type='application/xhtml+xml'/>"
        "</manifest><spine><itemref idref='cover'/><itemref idref='chapter'/></spine></package>");
    OPFParser package;
    ASSERT_TRUE(package.load(u8(dir.file("book/book.opf"))));
    MediaCollection media(nullptr, true, nullptr, true, false, false);
    media.cover_path = u8(dir.file("book/images/cover.jpg"));
    // Names the folder above text/ as the book's, so a sheet beside the page's folder still counts
    // as inside.
    media.book_folder = u8(dir.file("book"));
    InfoCounter counter;
    f_suppress_cover_html(u8("text/cover.html"), package, media, true, u8("text/chapter.html"), 1);
    EXPECT_EQ(counter.suppressed, c.suppressed);
    // Compares only whether the warning came, so the number of times it is raised does not matter.
    EXPECT_EQ(std::find(counter.warnings.begin(), counter.warnings.end(), 14211) !=
                  counter.warnings.end(),
              c.warned);
  }
}

// Checks the length asked for and the character set with one code page, then that two longer draws
// differ with another.
TEST(RandomId, CharactersAndFailure) {
  String id;
  ASSERT_TRUE(f_make_random_id(id, 1252, 4));
  const std::string text = utf8(id);
  ASSERT_EQ(text.size(), 4u);
  for (char c : text) {
    // The cast is needed because isalnum is undefined for negative values, which a plain char may
    // hold.
    EXPECT_TRUE(isalnum(static_cast<unsigned char>(c))) << text;
  }
  // Draws differ (62^8 values: a repeat means the engine is not drawing).
  String a, b;
  ASSERT_TRUE(f_make_random_id(a, 65001, 8));
  ASSERT_TRUE(f_make_random_id(b, 65001, 8));
  EXPECT_NE(utf8(a), utf8(b));
}

}  // namespace
