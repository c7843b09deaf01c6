// Style-sheet loading: files and their encodings, imports, media lists,
// the parse cache, <style> texts and rule output.
#include <gtest/gtest.h>

#include <thread>

#include "CssTestSupport.h"
#include "Foundation/Memory.h"
#include "converter/css/CssNode.h"
#include "converter/css/CssSheetStack.h"

namespace {

using css_test::read_file;
using css_test::rule_lines;
using css_test::u8;
using css_test::utf8;
using Lines = std::vector<std::string>;

// A version-7 or version-8 build's engine over a scratch book folder.
class Loading : public ::testing::Test {
 protected:
  // Each call replaces the engine, so references and rules from the one before are gone, while
  // context_ and its recorded streams last for the whole test. Version 0 means an engine without a
  // context.
  CSSParser& engine(int version, BinTree<CssNode>* cache = nullptr) {
    context_.version8 = version == 8;
    engine_ = std::make_unique<CSSParser>(0, version == 0 ? nullptr : &context_, cache);
    engine_->set_book_folder(u8(dir_.path()));
    return *engine_;
  }
  // Needs a prior engine() call, since engine_ starts out null. A media string passed in is edited
  // by the load, so the caller can check its new text afterwards.
  bool load(const std::string& relative, String* media = nullptr) {
    return engine_->parse_file(u8(dir_.path(relative)), media, String::ENC_UTF8, -1);
  }
  // The text stored for a stream, in the log's quoted form.
  std::string stream_text(const std::string& relative) {
    // The first stream of that name wins: if a test stored one sheet twice, the earlier text would
    // be returned.
    for (const auto& s : context_.streams)
      if (s.name == fakes::arg(u8(dir_.path(relative)))) return s.text;
    return "<none>";
  }

  css_test::MessageLog log_;
  css_test::TempDir dir_;
  // Must stay above context_, which is built from a reference to it.
  fakes::CallLog calls_;
  fakes::RecordingTavoGenProvider context_{calls_};
  // Declared last so that it is destroyed first, while the context it points to still exists.
  std::unique_ptr<CSSParser> engine_;
};

TEST_F(Loading, ImportLoopsAreBrokenSilently) {
  dir_.write("self.css", "@import url(self.css);\n.s { a: 1 }");
  dir_.write("a.css", "@import 'b.css';\n.a { a: 1 }");
  dir_.write("b.css", "@import url(a.css);\n.b { b: 2 }");
  engine(7);
  EXPECT_TRUE(load("self.css"));
  EXPECT_TRUE(load("a.css"));
  // The number after "#" is the engine's declaration counter, which runs on over both loads.
  // Loading a.css opens b.css, whose import of a.css is skipped because a.css is still being read;
  // .b therefore gets 1 and .a, read after its import, gets 2.
  EXPECT_EQ(rule_lines(engine_->rules()), (Lines{".s { a=1#0 }", ".b { b=2#1 }", ".a { a=1#2 }"}));
  EXPECT_EQ(log_.lines, Lines{});
}

// A chain of imports deeper than the limit: the sheets up to the limit
// load, the import past it is reported once and left out with the rest of
// the chain (a long chain overflowed the stack before).
TEST_F(Loading, ImportChainsStopAtTheDepthLimit) {
  const size_t limit = css_sheet_stack::kMaxImportDepth;
  const size_t length = 4000;
  // Sheet i imports sheet i + 1. The last one names s4000.css, which is never written; the limit
  // has to be below 4000 for the test to mean anything.
  for (size_t i = 0; i < length; ++i)
    dir_.write(
        "s" + std::to_string(i) + ".css",
        "@import url(s" + std::to_string(i + 1) + ".css);\n.s" + std::to_string(i) + " { a: 1 }");
  for (int version : {7, 8}) {
    SCOPED_TRACE(version);
    // Cleared for each version, or the first version's warning would be counted in the second
    // comparison.
    log_.lines.clear();
    engine(version);
    EXPECT_TRUE(load("s0.css"));
    const Lines rules = rule_lines(engine_->rules());
    // An assertion that stops the test, because front() and back() below are undefined on an empty
    // list.
    ASSERT_EQ(rules.size(), limit);
    // Rules of an import come before those of its importer, so the deepest sheet is first. With a
    // limit of 3, s0, s1 and s2 would load, the rules would run .s2, .s1, .s0 with numbers 0 to 2,
    // and the warning would name s3.css.
    EXPECT_EQ(rules.front(), ".s" + std::to_string(limit - 1) + " { a=1#0 }");
    EXPECT_EQ(rules.back(), ".s0 { a=1#" + std::to_string(limit - 1) + " }");
    EXPECT_EQ(log_.lines, (Lines{"warning 14226 s" + std::to_string(limit) + ".css"}));
  }
}

TEST_F(Loading, ImportForTheOtherVersionIsSkipped) {
  dir_.write("a.css", "@import url(b.css) nrvn-tavo;\n.a { a: 1 }");
  dir_.write("b.css", ".b { b: 2 }");
  engine(8);
  EXPECT_TRUE(load("a.css"));
  EXPECT_EQ(rule_lines(engine_->rules()), (Lines{".a { a=1#0 }"}));
  // The skipped import stays in the stored text with its reference overwritten. The same run of
  // X's replaces the 5 characters of b.css here and the 17 of ../../outside.css in another test,
  // so its length does not follow the reference.
  EXPECT_EQ(stream_text("a.css"),
            fakes::arg(u8("@import url(XXXXXXXXXXXXXXXX) nrvn-tavo;\n.a { a: 1 }")));
  // The files are unchanged; only the version differs. The new engine counts from 0 again, and the
  // import now applies, which moves .a from 0 to 1.
  engine(7);
  EXPECT_TRUE(load("a.css"));
  EXPECT_EQ(rule_lines(engine_->rules()), (Lines{".b { b=2#0 }", ".a { a=1#1 }"}));
}

TEST_F(Loading, Version8ImportsBecomeFlowReferences) {
  // Covers both import forms and a reference that leaves the book: from css/, one ".." reaches the
  // book folder and the second goes above it.
  dir_.write("css/a.css",
             "@charset \"utf-8\";\n@import url( \"b.css\" ) all;\n@import 'c.css';\n"
             "@import url(../../outside.css);\n.a { a: 1 }");
  dir_.write("css/b.css", ".b { b: 2 }");
  dir_.write("css/c.css", ".c { c: 3 }");
  engine(8);
  EXPECT_TRUE(load("css/a.css"));
  EXPECT_EQ(rule_lines(engine_->rules()), (Lines{".b { b=2#0 }", ".c { c=3#1 }", ".a { a=1#2 }"}));
  // Streams: each imported sheet, then the importing one.
  ASSERT_EQ(context_.streams.size(), 3u);
  // The importing sheet is stored last because its text carries the flow references of the sheets
  // it imports, here 0001 for b.css and 0002 for c.css.
  EXPECT_EQ(context_.streams[0].name, fakes::arg(u8(dir_.path("css/b.css"))));
  EXPECT_EQ(context_.streams[1].name, fakes::arg(u8(dir_.path("css/c.css"))));
  // In the url() form the inner blanks and quotes go away, while the plain string form keeps its
  // quotes. The import outside the book gets X's instead of a flow reference.
  EXPECT_EQ(
      stream_text("css/a.css"),
      fakes::arg(u8("@charset \"utf-8\";\n@import url(brevel:flow:0001?mime=text/css)  all;\n"
                    "@import 'brevel:flow:0002?mime=text/css';\n@import url(XXXXXXXXXXXXXXXX);\n"
                    ".a { a: 1 }")));
  // The warning quotes the reference as written in the sheet, not a resolved path, and the load
  // still succeeds.
  EXPECT_EQ(log_.lines, (Lines{"warning 14211 ../../outside.css"}));
}

TEST_F(Loading, BadImportReferences) {
  dir_.write("a.css", "@import url(b.css;\n.a { a: 1 }");
  dir_.write("b.css", "@import \"unclosed;\n.b { b: 1 }");
  engine(8);
  EXPECT_TRUE(load("a.css"));
  // The unreadable statement is skipped up to its ";".
  EXPECT_EQ(rule_lines(engine_->rules()), (Lines{".a { a=1#0 }"}));
  EXPECT_EQ(log_.lines, (Lines{"info 10006 " + dir_.path("a.css")}));
}

TEST_F(Loading, MediaBlocksOfTheOtherVersionBecomeABlank) {
  const char* sheet =
      "@media nrvn-zq8 { .z { w: 1 } }\n@media nrvn-tavo { .t { w: 2 } }\n.p { x: 1 }";
  dir_.write("m.css", sheet);
  engine(8);
  EXPECT_TRUE(load("m.css"));
  EXPECT_EQ(rule_lines(engine_->rules()), (Lines{".z { w=1#0 }", ".p { x=1#1 }"}));
  // A kept block has its media list rewritten: " all" takes the place of everything between
  // "@media" and "{". A dropped block shrinks to one blank, leaving the line feeds around it
  // alone.
  EXPECT_EQ(stream_text("m.css"), fakes::arg(u8("@media all{ .z { w: 1 } }\n \n.p { x: 1 }")));
  // The skipped block holds a nested one, so its end is found by matching braces. Stopping at the
  // first "}" would leave text that spoils the reading of .b.
  dir_.write("n.css", "@media print { .a { x: 1 } @media x { } } .b { y: 2 }");
  engine(7);
  EXPECT_TRUE(load("m.css"));
  EXPECT_TRUE(load("n.css"));
  // One engine loaded both sheets, so the counter goes on from m.css (0 and 1) to n.css (2).
  EXPECT_EQ(rule_lines(engine_->rules()), (Lines{".t { w=2#0 }", ".p { x=1#1 }", ".b { y=2#2 }"}));
}

struct MediaCase {
  // 0 stands for an engine without a context.
  int version;
  const char* list;
  bool applies;
  // The list as the engine rewrites it, checked for lists that are refused as well as for those
  // that apply.
  const char* output;
};

class MediaLists : public ::testing::TestWithParam<MediaCase> {};

TEST_P(MediaLists, ApplyToTheirVersion) {
  fakes::CallLog calls;
  fakes::RecordingTavoGenProvider context(calls);
  context.version8 = GetParam().version == 8;
  CSSParser engine(0, GetParam().version == 0 ? nullptr : &context, nullptr);
  String output;
  EXPECT_EQ(engine.check_media_list(u8(GetParam().list), output), GetParam().applies)
      << GetParam().list;
  EXPECT_EQ(utf8(output), GetParam().output) << GetParam().list;
}

// For version 8 the name nrvn-zq8 is taken out in any letter case: alone it becomes "all", and
// before "and (orientation: portrait)" only the condition remains. A blank list applies for every
// version tried and gives an empty output; the other outputs begin with a blank. Without a
// context, "screen" is refused.
INSTANTIATE_TEST_SUITE_P(
    Lists, MediaLists,
    ::testing::Values(
        MediaCase{8, "", true, ""}, MediaCase{7, "  ", true, ""}, MediaCase{0, "", true, ""},
        MediaCase{0, "screen", false, " "}, MediaCase{8, "nrvn-zq8", true, " all"},
        MediaCase{8, "NRVN-ZQ8 and (orientation: portrait)", true, " (orientation: portrait)"},
        MediaCase{8, "only nrvn-zq8", true, " all"}, MediaCase{8, "print", true, " print"},
        MediaCase{8, "nrvn-tavo", false, " nrvn-tavo"},
        MediaCase{8, "not nrvn-tavo", true, " not nrvn-tavo"},
        MediaCase{8, "screen, nrvn-tavo", true, " screen, nrvn-tavo"},
        MediaCase{8, "not nrvn-zq8, screen", false, " "}, MediaCase{7, "screen", true, " screen"},
        MediaCase{7, "ALL", true, " ALL"}, MediaCase{7, "nrvn-tavo", true, " nrvn-tavo"},
        MediaCase{7, "print", false, " print"}, MediaCase{7, "not print", true, " not print"},
        MediaCase{7, "screen, not nrvn-tavo", false, " screen, not nrvn-tavo"},
        MediaCase{7, "only screen and (color)", true, " only screen and (color)"}));

TEST_F(Loading, LinkMediaApplyByVersion) {
  dir_.write("p.css", ".p { x: 1 }");
  engine(8);
  String media("print");
  EXPECT_TRUE(load("p.css", &media));
  // The caller's string now holds the rewritten list, with the leading blank that check_media_list
  // gives.
  EXPECT_EQ(utf8(media), " print");
  String tavo("nrvn-tavo");
  EXPECT_FALSE(load("p.css", &tavo));
  engine(7);
  String print("print");
  EXPECT_FALSE(load("p.css", &print));
  // A sheet refused for its media adds no rules, even though its file exists.
  EXPECT_EQ(engine_->rules().nb_elem(), 0u);
}

TEST(Charset, ReadsADoubleQuotedName) {
  CSSParser engine(0, nullptr, nullptr);
  // The keyword matches in any letter case and may be followed by several blanks, but it must
  // start at the first character, and the name must be known and closed by a double quote.
  // Otherwise the result is -1.
  EXPECT_EQ(engine.read_charset(String("@charset \"UTF-8\";")), String::ENC_UTF8);
  EXPECT_EQ(engine.read_charset(String("@CHARSET   \"windows-1252\"; p{}")), String::ENC_WESTERN);
  EXPECT_EQ(engine.read_charset(String("@charset 'utf-8';")), -1);
  EXPECT_EQ(engine.read_charset(String("@charset \"no-such-set\";")), -1);
  EXPECT_EQ(engine.read_charset(String("@charset \"utf-8")), -1);
  EXPECT_EQ(engine.read_charset(String(" @charset \"utf-8\";")), -1);
  EXPECT_EQ(engine.read_charset(String("@charset")), -1);
}

TEST_F(Loading, CharsetDecidesTheEncodingUnlessSingleQuoted) {
  // "é" as one Windows-1252 byte.
  dir_.write("d.css", "@charset \"windows-1252\";\np { content: '\xE9' }");
  dir_.write("s.css", "@charset 'windows-1252';\np { content: '\xE9' }");
  engine(0);
  // The double-quoted name overrides the UTF-8 passed as third argument: byte E9 is read as
  // Windows-1252 and becomes C3 A9 in UTF-8.
  EXPECT_TRUE(
      engine_->parse_file(u8(dir_.path("d.css")), nullptr, String::ENC_UTF8, String::ENC_UTF8));
  // Here the third argument has to be Western for the byte to read as "é", since the single-quoted
  // name is not taken as a charset.
  EXPECT_TRUE(
      engine_->parse_file(u8(dir_.path("s.css")), nullptr, String::ENC_WESTERN, String::ENC_UTF8));
  ASSERT_EQ(engine_->rules().nb_elem(), 2u);
  EXPECT_EQ(utf8(engine_->rules()[0].declarations()[0].value), "'\xC3\xA9'");
  // The default encoding was used for the single-quoted name.
  EXPECT_EQ(utf8(engine_->rules()[1].declarations()[0].value), "'\xC3\xA9'");
  dir_.write("u.css", "@charset 'windows-1252';\np { content: '\xE9' }");
  EXPECT_TRUE(engine_->parse_file(u8(dir_.path("u.css")), nullptr, String::ENC_UTF8, -1));
  const String& raw = engine_->rules()[2].declarations()[0].value;
  EXPECT_EQ(raw.get_encoding(), String::ENC_UTF8);
  // Compared byte by byte from the buffer, without the conversion of utf8(): a lone E9 is not
  // valid UTF-8, yet it is kept as it was.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.get_buffer()), raw.nb_bytes()), "'\xE9'");
}

TEST_F(Loading, MissingFileGivesInformation10005) {
  engine(8);
  EXPECT_FALSE(load("none.css"));
  EXPECT_EQ(log_.lines, (Lines{"info 10005 " + dir_.path("none.css")}));
  EXPECT_TRUE(context_.streams.empty());
}

TEST_F(Loading, TheCacheServesASecondLoadWithoutReadingTheFile) {
  BinTree<CssNode> cache;
  dir_.write("a.css", "@import url(b.css);\n.a { a: 1 }");
  dir_.write("b.css", ".b, .x { b: 2 }");
  engine(7, &cache);
  EXPECT_TRUE(load("a.css"));
  // One entry for the linked sheet; the imported b.css gets none of its own.
  EXPECT_EQ(cache.get_count(), 1u);
  // With both files gone, the second load can succeed only from the cache.
  std::remove(dir_.path("a.css").c_str());
  std::remove(dir_.path("b.css").c_str());
  CSSParser& second = engine(7, &cache);
  EXPECT_TRUE(load("a.css"));
  EXPECT_EQ(rule_lines(second.rules()), (Lines{".b, .x { b=2#0 }", ".a { a=1#1 }"}));
  // The engine that filled the cache was destroyed by the second engine() call, so a rule still
  // pointing to it would hold a dangling owner.
  for (uint32_t i = 0; i < second.rules().nb_elem(); ++i)
    EXPECT_EQ(second.rules()[i].owner(), &second);
  std::map<std::string, int> classes;
  for (const auto& [name, number] : second.class_order()) classes[utf8(name)] = number;
  // Class numbers start from 0 in each text: b.css gives b 0 and x 1, and a.css gives a 0. They
  // too have to come back from the cache.
  EXPECT_EQ(classes, (std::map<std::string, int>{{"a", 0}, {"b", 0}, {"x", 1}}));
  EXPECT_EQ(log_.lines, Lines{});
}

// Every allocation of a cached sheet's load fails once in turn. The load
// gives the whole sheet or records the memory error, and the cache never
// keeps a sheet short of a rule: the next document that links the sheet,
// loaded without failures, gets it whole.
TEST_F(Loading, ASheetLoadedWithoutMemoryIsNeverCachedShort) {
  dir_.write("a.css", "@import url(b.css);\n.a { a: 1 } p.x { c: 3 }");
  dir_.write("b.css", ".b, .x { b: 2 }");
  Lines whole;
  {
    // A run without failures supplies the rules that later runs are compared with.
    BinTree<CssNode> cache;
    engine(7, &cache);
    ASSERT_TRUE(load("a.css"));
    whole = rule_lines(engine_->rules());
    ASSERT_EQ(whole.size(), 3u);
  }
  // Built ahead of the failing scope, so that its own allocations are not among those made to
  // fail.
  const String path = u8(dir_.path("a.css"));
  bool completed = false;
  // Run n loses allocation n. If a load made 3 allocations, runs 0, 1 and 2 would each lose one
  // and run 3 none, which ends the loop. The bound of 5000 keeps it finite, and the check after
  // the loop fails if it was reached first.
  for (long n = 0; n < 5000 && !completed; ++n) {
    // A new cache for each run; a whole sheet left by an earlier run would otherwise hide the
    // failure.
    BinTree<CssNode> cache;
    engine(7, &cache);
    const long before = f_injected_failures();
    {
      AllocationFailureScope failing(n);
      // A load that fails is seen in the engine's state.
      (void)engine_->parse_file(path, nullptr, String::ENC_UTF8, -1);
    }
    completed = f_injected_failures() == before;
    if (engine_->is_ok())
      EXPECT_EQ(rule_lines(engine_->rules()), whole) << "failing allocation " << n;
    else
      EXPECT_EQ(engine_->get_error(), 2001) << n;
    // Same cache, new engine. This replaces engine_, so the state of the failed load has to be
    // checked before it.
    CSSParser& next = engine(7, &cache);
    EXPECT_TRUE(load("a.css")) << n;
    ASSERT_EQ(rule_lines(next.rules()), whole) << "failing allocation " << n;
  }
  EXPECT_TRUE(completed);
}

TEST_F(Loading, TheCacheAndTheSheetStackComparePathsExactly) {
  BinTree<CssNode> cache;
  dir_.write("Style.css", ".upper { a: 1 }");
  // The two names differ only in case. A comparison that ignored case would take this import for a
  // loop and drop it, or serve the wrong sheet from the cache. The test needs a file system that
  // tells the names apart.
  dir_.write("style.css", "@import url(Style.css);\n.lower { b: 2 }");
  engine(7, &cache);
  EXPECT_TRUE(load("Style.css"));
  EXPECT_TRUE(load("style.css"));
  EXPECT_EQ(cache.get_count(), 2u);
  EXPECT_EQ(rule_lines(engine_->rules()),
            (Lines{".upper { a=1#0 }", ".upper { a=1#1 }", ".lower { b=2#2 }"}));
}

TEST_F(Loading, StyleTextIsEditedInPlace) {
  engine(8);
  // Relative references resolve against the folder of this path; c.xhtml itself need not exist.
  engine_->set_base_path(u8(dir_.path("c.xhtml")));
  dir_.write("img/a.png", "png");
  String text(".a { max-width: 1px; background-image: url(img/a.png) }");
  EXPECT_TRUE(engine_->parse_style_text(text, nullptr));
  // The max-width declaration becomes one blank, which with the blanks on either side makes three.
  // The image reference is replaced by an embed reference.
  EXPECT_EQ(utf8(text), ".a {   background-image: url(brevel:embed:0001?mime=image/png) }");
  String media("nrvn-zq8");
  String more(".b { c: d }");
  EXPECT_TRUE(engine_->parse_style_text(more, &media));
  EXPECT_EQ(utf8(media), " all");
  String tavo("nrvn-tavo");
  String skipped(".c { max-width: 1px }");
  EXPECT_FALSE(engine_->parse_style_text(skipped, &tavo));
  // A text refused for its media is left untouched: max-width is still there.
  EXPECT_EQ(utf8(skipped), ".c { max-width: 1px }");
  // The stored rules differ from the edited text: max-width stays and the url keeps its written
  // form. The added absolute path takes a counter value of its own, so .b starts at 3.
  EXPECT_EQ(rule_lines(engine_->rules()),
            (Lines{".a { max-width=1px#0 nrvn-bg-image-abs-path=" + dir_.path("img/a.png") +
                       "#1 background-image=url(img/a.png)#2 }",
                   ".b { c=d#3 }"}));
}

// The text of a style element held in a CDATA section is read as the CSS
// inside it, its marks blanked in the edited text; a code page is kept.
// (The marks opened a block that took in every rule.)
TEST_F(Loading, StyleTextInACDataSectionReadsAsItsCSS) {
  engine(8);
  String text("\n<![CDATA[\n.a { color: red }\n.b { margin: 0 }\n]]>\n");
  EXPECT_TRUE(engine_->parse_style_text(text, nullptr));
  // Each mark is replaced by as many blanks as it has characters, 9 for the opening and 3 for the
  // closing one, so the CSS keeps its position in the text.
  EXPECT_EQ(utf8(text), "\n         \n.a { color: red }\n.b { margin: 0 }\n   \n");
  String western(std::string("<![CDATA[.c { content: \"\xE9\" }]]>").c_str(), String::ENC_WESTERN);
  EXPECT_TRUE(engine_->parse_style_text(western, nullptr));
  EXPECT_EQ(western.get_encoding(), String::ENC_WESTERN);
  EXPECT_EQ(utf8(western), "         .c { content: \"\xC3\xA9\" }   ");
  EXPECT_EQ(rule_lines(engine_->rules()),
            (Lines{".a { color=red#0 }", ".b { margin=0#1 }", ".c { content=\"\xC3\xA9\"#2 }"}));
}

TEST_F(Loading, WriteRulesWritesTheStore) {
  engine(0);
  css_test::parse_text(*engine_,
                       "h1, p.x#y:first-line { color: #000000; font-family: serif; margin: 0 "
                       "!important } div > p { a: b }");
  const std::string out = dir_.path("rules.css");
  EXPECT_TRUE(engine_->write_rules(u8(out)));
  // "!important" is not written. The selector "div > p" was dropped while parsing, so its rule has
  // an empty line where the selector would be.
  EXPECT_EQ(read_file(out),
            "h1, p.x#y:first-line\r\n{\r\n\tcolor:#000000;\r\n\tfont-family:serif;\r\n"
            "\tmargin:0;\r\n}\r\n\r\n{\r\n\ta:b;\r\n}\r\n");
  // Mode 1 leaves out the black color and the font family, matching property names in any case;
  // COLOR: red is written, so for colors the value decides.
  CSSParser mode1(1, nullptr, nullptr);
  css_test::parse_text(mode1, "p { color: #000000; COLOR: red; Font-Family: x; margin: 0 }");
  EXPECT_TRUE(mode1.write_rules(u8(out)));
  EXPECT_EQ(read_file(out), "p\r\n{\r\n\tCOLOR:red;\r\n\tmargin:0;\r\n}\r\n");
  EXPECT_FALSE(mode1.write_rules(u8(dir_.path("no/such/folder/rules.css"))));
  EXPECT_EQ(mode1.get_error(), 3005);
}

TEST_F(Loading, WriteRulesThatRunOutOfRoomFail) {
  // More rules than the file's buffer holds, so that a write reaches the
  // device, which refuses it.
  std::string sheet;
  for (int i = 0; i < 400; ++i) sheet += ".c" + std::to_string(i) + " { color: red }\n";
  engine(0);
  css_test::parse_text(*engine_, sheet);
  ASSERT_EQ(engine_->rules().nb_elem(), 400u);
  // On Linux this device opens normally and refuses the data, so the failure arises in writing,
  // unlike the missing folder in the test above, where the file cannot be opened.
  EXPECT_FALSE(engine_->write_rules(u8(std::string("/dev/full"))));
  EXPECT_EQ(engine_->get_error(), 3005);
}

TEST_F(Loading, TwoThreadsShareOneCache) {
  BinTree<CssNode> cache;
  std::string sheet;
  for (int i = 0; i < 200; ++i)
    sheet += ".c" + std::to_string(i) + " { a: " + std::to_string(i) + " }\n";
  dir_.write("a.css", "@import url(b.css);\n" + sheet);
  dir_.write("b.css", sheet);
  // Sized before the threads start: each writes only its own element, and the vector never grows
  // under them.
  std::vector<Lines> results(2);
  auto work = [&](int k) {
    for (int round = 0; round < 20; ++round) {
      // A new engine each round, so that only the cache is shared. The first rounds compete to
      // fill it and later ones read from it.
      CSSParser engine(0, nullptr, &cache);
      engine.set_book_folder(u8(dir_.path()));
      engine.parse_file(u8(dir_.path("a.css")), nullptr, String::ENC_UTF8, -1);
      results[k] = rule_lines(engine.rules());
    }
  };
  std::thread one(work, 0);
  std::thread two(work, 1);
  one.join();
  two.join();
  // 200 rules from the imported b.css and 200 from a.css itself.
  EXPECT_EQ(results[0].size(), 400u);
  EXPECT_EQ(results[0], results[1]);
  // Loads racing to add the same sheet must leave a single entry.
  EXPECT_EQ(cache.get_count(), 1u);
}

}  // namespace
