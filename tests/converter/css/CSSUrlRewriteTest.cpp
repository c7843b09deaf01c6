// url() and data: rewriting and @font-face rules, with exact edited texts
// of version-7 and version-8 builds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "CssTestSupport.h"
#include "converter/css/CSSFontFace.h"
#include "converter/pipeline/MediaCollection.h"
#include "converter/startup/Platform.h"

namespace {

using css_test::rule_lines;
using css_test::u8;
using css_test::utf8;
using Lines = std::vector<std::string>;

// A book folder with a sheet folder OEBPS/css, an image, an SVG picture
// and a font.
class Book : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("OEBPS/css/img/a.png", "png bytes");
    dir_.write("OEBPS/css/img/b.jpg", "jpg bytes");
    dir_.write("OEBPS/css/pic.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    dir_.write("OEBPS/fonts/f.ttf", std::string(2000, 'f'));
    // The file exists but lies above OEBPS, which parse() sets as the book folder. A refusal of
    // ../../outside.png, read from OEBPS/css, therefore comes from its place and not from a
    // missing file.
    dir_.write("outside.png", "png");
  }

  // Parses the sheet as OEBPS/css/s.css of a build of the version; gives
  // the edited text.
  std::string parse(int version, const std::string& sheet) {
    // Version 0 means an engine without a context. A new engine per call restarts the declaration
    // order at #0 and drops the rules of the call before, while context_ is kept with its media
    // list.
    context_.version8 = version == 8;
    engine_ = std::make_unique<CSSParser>(0, version == 0 ? nullptr : &context_, nullptr);
    engine_->set_book_folder(u8(dir_.path("OEBPS")));
    return css_test::parse_text(*engine_, sheet, sheet_path());
  }
  // No test writes s.css itself: the text is handed over in memory, and the path serves to resolve
  // relative references, so img/a.png means OEBPS/css/img/a.png.
  std::string sheet_path() const { return dir_.path("OEBPS/css/s.css"); }

  // Gives the build a media collection (data URIs need one) and sends new
  // temporary files to the folder tmp/a of the scratch folder.
  void use_media() {
    media_ = std::make_unique<MediaCollection>(nullptr, true, nullptr, true, false, false);
    context_.set_media_collection(media_.get());
    std::filesystem::create_directories(temp_folder());
    ASSERT_TRUE(f_set_temporary_base(temp_folder().c_str()));
  }
  // The base outlives the fixture, while dir_ is deleted with it. Without this reset a later test
  // in the same process could be sent to a folder that is gone.
  void TearDown() override { EXPECT_FALSE(f_set_temporary_base("")); }  // forgets the base
  std::string temp_folder() const { return dir_.path("tmp/a"); }
  // Every file under tmp (sub-folders included).
  Lines temp_files() const {
    Lines out;
    // The iterator throws when tmp is missing, so temp_folder() has to be created first, by
    // use_media() or by hand. The order of the entries is unspecified.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path("tmp")))
      if (entry.is_regular_file()) out.push_back(entry.path().string());
    return out;
  }

  // Members are destroyed in reverse order: the engine first, then the context that refers to
  // calls_, then the collection, which deletes its files while dir_ still exists, and log_ last.
  // Keep this order when adding a member.
  css_test::MessageLog log_;
  css_test::TempDir dir_;
  std::unique_ptr<MediaCollection> media_;
  fakes::CallLog calls_;
  css_test::BookContext context_{calls_};
  std::unique_ptr<CSSParser> engine_;
};

struct UrlCase {
  const char* sheet;
  const char* version8;  // edited text of a version-8 build
  Lines messages;        // of the version-8 build
};

class UrlRewrite : public Book, public ::testing::WithParamInterface<UrlCase> {};

TEST_P(UrlRewrite, Version8RewritesImageReferences) {
  EXPECT_EQ(parse(8, GetParam().sheet), GetParam().version8);
  Lines messages;
  for (const std::string& l : log_.lines) {
    std::string m = l;
    // The scratch folder has a random name, so it is cut out before the comparison; with the final
    // slash in root, OEBPS/css/s.css remains. The loop ends because each cut shortens the text.
    const std::string root = dir_.path() + "/";
    for (size_t at = m.find(root); at != std::string::npos; at = m.find(root))
      m.erase(at, root.size());
    messages.push_back(m);
  }
  EXPECT_EQ(messages, GetParam().messages);
}

TEST_P(UrlRewrite, Version7LeavesTheTextAsItIs) {
  EXPECT_EQ(parse(7, GetParam().sheet), GetParam().sheet);
}

// The rewrite replaces what stands between the parentheses, quotes and blanks included, but keeps
// the function name as written, hence URL( in the list-style case. The MIME type follows the
// extension, so b.jpg gives image/jpg, and the SVG picture becomes a flow link instead of an embed
// link. border-image is left alone. A missing file stays without a message, whereas a path outside
// the book folder gives 14211.
INSTANTIATE_TEST_SUITE_P(
    Sheets, UrlRewrite,
    ::testing::Values(
        UrlCase{".a { background-image: url('img/a.png') }",
                ".a { background-image: url(brevel:embed:0001?mime=image/png) }",
                {}},
        UrlCase{".a { background-image: url( \"img/b.jpg\" ) }",
                ".a { background-image: url(brevel:embed:0001?mime=image/jpg) }",
                {}},
        UrlCase{"ul { list-style-image: url(pic.svg) }",
                "ul { list-style-image: url(brevel:flow:0001?mime=image/svg+xml) }",
                {}},
        UrlCase{".b { background: #fff url(img/a.png) no-repeat }",
                ".b { background: #fff url(brevel:embed:0001?mime=image/png) no-repeat }",
                {}},
        UrlCase{"li { list-style: square URL(img/a.png) inside; }",
                "li { list-style: square URL(brevel:embed:0001?mime=image/png) inside; }",
                {}},
        UrlCase{".c { border-image: url(img/a.png) }", ".c { border-image: url(img/a.png) }", {}},
        UrlCase{".d { background-image: url(missing.png) }",
                ".d { background-image: url(missing.png) }",
                {}},
        // Escapes in the reference: "\67 " is "g", "%61" is "a".
        UrlCase{".e { background-image: url(im\\67 /%61.png) }",
                ".e { background-image: url(brevel:embed:0001?mime=image/png) }",
                {}},
        UrlCase{".f { background-image: url('img/a.png) }",
                ".f { background-image: url('img/a.png) }",
                {"info 10006 OEBPS/css/s.css", "info 10006 OEBPS/css/s.css"}},
        UrlCase{".g { background-image: url(../../outside.png) }",
                ".g { background-image: url(../../outside.png) }",
                {"warning 14211 ../../outside.png", "warning 14211 ../../outside.png"}},
        UrlCase{".h { background-image: url(/etc/passwd) }",
                ".h { background-image: url(/etc/passwd) }",
                {"warning 14211 /etc/passwd", "warning 14211 /etc/passwd"}}));

// The path goes in as an extra declaration before the one it comes from and takes an order number
// itself: path #0, background-image #1, so the next rule starts at #2. The value none names no
// picture and gets no path.
TEST_F(Book, BackgroundImagesGetTheirPathInBothVersions) {
  for (const int version : {7, 8}) {
    parse(version, ".a { background-image: url(img/a.png) } .b { background-image: none }");
    EXPECT_EQ(rule_lines(engine_->rules()),
              (Lines{".a { nrvn-bg-image-abs-path=" + dir_.path("OEBPS/css/img/a.png") +
                         "#0 background-image=url(img/a.png)#1 }",
                     ".b { background-image=none#2 }"}))
        << version;
  }
  // SVG pictures are handed back too; without a context nothing is.
  parse(7, ".s { background-image: url(pic.svg) }");
  EXPECT_EQ(utf8(engine_->rules()[0].declarations()[0].value), dir_.path("OEBPS/css/pic.svg"));
  // With a null context no path declaration is made, so background-image itself is #0 instead of
  // #1.
  parse(0, ".a { background-image: url(img/a.png) }");
  EXPECT_EQ(rule_lines(engine_->rules()), (Lines{".a { background-image=url(img/a.png)#0 }"}));
}

TEST_F(Book, DataUrisBecomeOneFileEach) {
  use_media();
  // A one-pixel PNG's first bytes, three times.
  const std::string sheet =
      ".a { background-image: url(data:image/png;base64,iVBORw0KGgo=) }\n"
      ".b { background-image: url('data:image/png;base64,iVBORw0KGgo=') }\n"
      ".c { background: url(data:image/png;base64,iVBORw0KGgo=) no-repeat }";
  const std::string edited = parse(8, sheet);
  EXPECT_EQ(edited,
            ".a { background-image: url(brevel:embed:0001?mime=image/png) }\n"
            ".b { background-image: url(brevel:embed:0001?mime=image/png) }\n"
            ".c { background: url(brevel:embed:0001?mime=image/png) no-repeat }");
  // One file in the temporary folder, mode 0600, kept by the collection
  // alone (not registered a second time through the context).
  const Lines files = temp_files();
  ASSERT_EQ(files.size(), 1u);
  const std::string path = files[0];
  ASSERT_EQ(context_.media.size(), 1u);
  EXPECT_EQ(context_.media[0], "\"" + path + "\"");
  EXPECT_TRUE(context_.temp_files.empty());
  EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(temp_folder()));
  EXPECT_EQ(path.substr(path.size() - 4), ".png");
  EXPECT_EQ(css_test::read_file(path), "\x89PNG\r\n\x1A\n");
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(log_.lines, Lines{});
  // The value keeps the path.
  EXPECT_EQ(utf8(engine_->rules()[0].declarations()[1].value), "url(" + path + ")");
  // The collection removes the file.
  media_.reset();
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(Book, Version7DataUrisNameTheirFile) {
  const std::string sheet = ".a { background-image: url(data:image/gif;base64,R0lGODlh) }";
  // Without a media collection nothing is written and the text stays.
  std::filesystem::create_directories(temp_folder());
  // The base is set here as well, so that the empty folder after the first parse is owed to the
  // absent collection and not to an absent base.
  ASSERT_TRUE(f_set_temporary_base(temp_folder().c_str()));
  EXPECT_EQ(parse(7, sheet), sheet);
  EXPECT_TRUE(temp_files().empty());
  use_media();
  const std::string edited = parse(7, sheet);
  const Lines files = temp_files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(edited, ".a { background-image: url(" + files[0] + ") }");
  EXPECT_EQ(css_test::read_file(files[0]), "GIF89a");
}

TEST_F(Book, BadDataUrisLeaveTheTextAlone) {
  use_media();
  const char* sheet =
      ".a { background-image: url(data:image/averylongtype;base64,AAAA) }\n"
      ".b { background-image: url(data:image/png;base64,!!!!) }\n"
      ".c { background-image: url(data:image/../../x;base64,QUJD) }";
  EXPECT_EQ(parse(8, sheet), sheet);
  // Nothing written anywhere under the scratch folder's tmp, nor beside it.
  EXPECT_TRUE(temp_files().empty());
  // A file name built from the type ../../x under tmp/a would end up as x in the scratch folder,
  // so this is the place to look.
  EXPECT_FALSE(std::filesystem::exists(dir_.path("x")));
  // A failed URI must leave no entry behind, or a later lookup could find one with no file to go
  // with it.
  EXPECT_EQ(media_->data_uri_tree.get_count(), 0u);
  // Each declaration tries the URI for its url() and for its background
  // image path: warning 14224 both times.
  EXPECT_EQ(log_.codes(), (std::vector<int32_t>{14224, 14224, 14224, 14224, 14224, 14224}));
}

struct FontCase {
  const char* rule;
  const char* edited;
  std::vector<int32_t> codes;
};

class FontFaces : public Book, public ::testing::WithParamInterface<FontCase> {};

TEST_P(FontFaces, RewriteTheirSources) {
  EXPECT_EQ(parse(8, GetParam().rule), GetParam().edited);
  EXPECT_EQ(log_.codes(), GetParam().codes);
}

// A font link has no MIME part, and the same file used twice keeps number 0001. Faults of syntax,
// such as two names in local() or an empty format(), leave the whole rule as written with one
// message. A rule without font-family does the same with 10012; the family may also follow src. A
// font that cannot be used has its url() content replaced by the placeholder, with the cause
// reported first and 10006 after it.
INSTANTIATE_TEST_SUITE_P(
    Rules, FontFaces,
    ::testing::Values(
        FontCase{
            "@font-face { font-family: F; src: url(../fonts/f.ttf) format('truetype'), local(F) }",
            "@font-face { font-family: F; src: url(brevel:embed:0001) format('truetype'), "
            "local(F) }",
            {}},
        FontCase{"@font-face { src: url(\"../fonts/f.ttf\"); font-family: G; }",
                 "@font-face { src: url(brevel:embed:0001); font-family: G; }",
                 {}},
        FontCase{"@font-face { font-family: H; src: local(H), url(../fonts/f.ttf), "
                 "url(../fonts/f.ttf) format('woff', 'ttf') }",
                 "@font-face { font-family: H; src: local(H), url(brevel:embed:0001), "
                 "url(brevel:embed:0001) format('woff', 'ttf') }",
                 {}},
        FontCase{"@font-face { font-family: H; src: local(A, B) }",
                 "@font-face { font-family: H; src: local(A, B) }",
                 {10008}},
        FontCase{"@font-face { font-family: H; src: url(../fonts/f.ttf) format() }",
                 "@font-face { font-family: H; src: url(../fonts/f.ttf) format() }",
                 {10007}},
        FontCase{"@font-face { font-family: H; src: f.ttf }",
                 "@font-face { font-family: H; src: f.ttf }",
                 {10009}},
        FontCase{"@font-face { src: url(../fonts/f.ttf) }",
                 "@font-face { src: url(../fonts/f.ttf) }",
                 {10012}},
        FontCase{"@font-face { font-family: M; src: url(../fonts/nope.ttf) }",
                 "@font-face { font-family: M; src: url(XXXXXXXXXXXXXXXX) }",
                 {14028, 10006}},
        FontCase{"@font-face { font-family: M; src: url(../../outside.png) }",
                 "@font-face { font-family: M; src: url(XXXXXXXXXXXXXXXX) }",
                 {14211, 10006}},
        FontCase{
            "@font-face font-family: M; p { a: b }", "@font-face font-family: M; p { a: b }", {}}));

TEST_F(Book, RejectedFontsBecomeThePlaceholderSilently) {
  // The entry is the absolute path, because ../fonts/f.ttf is resolved against the sheet's folder
  // before it is compared. Unlike the missing font above, a rejected one gives neither 14028 nor
  // 10006.
  context_.rejected_fonts.push_back(dir_.path("OEBPS/fonts/f.ttf"));
  EXPECT_EQ(parse(8, "@font-face { font-family: F; src: url(../fonts/f.ttf) }"),
            "@font-face { font-family: F; src: url(XXXXXXXXXXXXXXXX) }");
  EXPECT_EQ(log_.lines, Lines{});
}

TEST_F(Book, FontDataUrisBecomeFontFiles) {
  use_media();
  const std::string edited =
      parse(8,
            "@font-face { font-family: D; src: url(data:font/truetype;base64,AAEAAAAL) "
            "format('truetype') }");
  const Lines files = temp_files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].substr(files[0].size() - 4), ".ttf");
  EXPECT_EQ(edited,
            "@font-face { font-family: D; src: url(brevel:embed:0001) format('truetype') }");
  EXPECT_EQ(log_.lines, Lines{});
}

TEST_F(Book, CollectModeListsFontReferencesAndChangesNothing) {
  CombStorage<String> list;
  context_.version8 = true;
  // parse() makes its own engine and offers no moment to set the list before parsing, so this test
  // builds one by hand. a.ttf and b.otf do not exist in the scratch folder: collecting needs no
  // font file.
  CSSParser engine(0, &context_, nullptr);
  engine.set_font_collect_list(&list);
  const char* sheet = "@font-face { font-family: F; src: url(a.ttf), url('b.otf') format('x') }";
  EXPECT_EQ(css_test::parse_text(engine, sheet, sheet_path()), sheet);
  ASSERT_EQ(list.get_count(), 2u);
  // The latest reference comes first: a.ttf is read before b.otf and ends up at index 1.
  EXPECT_EQ(utf8(list[0]), "b.otf");
  EXPECT_EQ(utf8(list[1]), "a.ttf");
  EXPECT_TRUE(context_.media.empty());
}

TEST_F(Book, FontFaceCountsItsDeclarations) {
  parse(8,
        "p { a: 1 } @font-face { font-family: F; src: local(F); font-style: italic } q { b: 2 }");
  // The @font-face rule is not in the store, but its three declarations use up orders 1 to 3, so b
  // gets #4 although a has #0.
  EXPECT_EQ(rule_lines(engine_->rules()), (Lines{"p { a=1#0 }", "q { b=2#4 }"}));
}

}  // namespace
