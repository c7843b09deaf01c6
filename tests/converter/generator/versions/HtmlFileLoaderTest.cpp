// f_load_html_file: reading (from disk or a resolver), the encoding, and
// which sources are cleaned.
#include <gtest/gtest.h>

#include <string>

#include "GeneratorTestSupport.h"
#include "TavoGenTestSupport.h"
#include "converter/css/DebugDump.h"
#include "converter/generator/HtmlFileLoader.h"
#include "support/fakes/RecordingFileResolver.h"

namespace {

using gentest::u8;
using gentest::utf8;

struct Loaded {
  int32_t code;
  std::string text;
  int32_t encoding;
};

Loaded load(const std::string& path, int32_t code_page = 65001, FileResolver* resolver = nullptr,
            bool plain = false) {
  String text;
  const int32_t code = f_load_html_file(u8(path), text, code_page, resolver, plain, 0, 0);
  return {code, utf8(text), text.get_encoding()};
}

TEST(HtmlFileLoader, SourcesByKind) {
  // Markup and server pages are cleaned (names lowered, the document
  // closed); any other source is read and converted only.
  struct Case {
    const char* name;
    const char* bytes;
    int32_t code;
    const char* contains;      // in the loaded text
    const char* not_contains;  // not in it
  };
  const Case cases[] = {
      {"page.html", "<HTML><BODY><P>Hello</P></BODY></HTML>", 0, "<p>Hello</p>", "<P>"},
      {"page.XHTML", "<html><body><p>Hi<br></p></body>", 0, "</html>", "<BODY>"},
      {"page.xml", "<html><body><p>x</p></body></html>", 0, "<body>", nullptr},
      {"page.asp", "<html><BODY><% x %></BODY></html>", 0, "<body>", "<BODY>"},
      // The cleaner would refuse these (no body); they are taken as read.
      {"notes.txt", "Plain <B>text</B>, no body.", 0, "Plain <B>text</B>, no body.", nullptr},
      {"page.xht", "<P>no body here</P>", 0, "<P>no body here</P>", nullptr},
      {"style.css", "p { margin: 0 }", 0, "p { margin: 0 }", nullptr},
      // A markup file without a body is refused and left as it was.
      {"nobody.html", "<html><head><title>t</title></head></html>", 19001, "<title>t</title>",
       nullptr},
      {"empty.htm", "", 19001, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gentest::ScratchDir dir;
    gentest::write_file(dir.file(c.name), c.bytes);
    const Loaded loaded = load(dir.file(c.name));
    EXPECT_EQ(loaded.code, c.code);
    EXPECT_NE(loaded.text.find(c.contains), std::string::npos) << loaded.text;
    if (c.not_contains) {
      EXPECT_EQ(loaded.text.find(c.not_contains), std::string::npos);
    }
  }
}

TEST(HtmlFileLoader, PlainModeKeepsWhatRepairWouldDrop) {
  gentest::ScratchDir dir;
  // An unknown element: the balanced reading drops the tag, the plain
  // reading keeps it.
  gentest::write_file(dir.file("a.html"), "<html><body><blink>x</blink></body></html>");
  EXPECT_EQ(load(dir.file("a.html"), 65001, nullptr, false).text.find("<blink>"),
            std::string::npos);
  EXPECT_NE(load(dir.file("a.html"), 65001, nullptr, true).text.find("<blink>"), std::string::npos);
}

TEST(HtmlFileLoader, Encodings) {
  gentest::ScratchDir dir;
  // Declared UTF-8, converted to the western code page: the characters it
  // lacks become references.
  gentest::write_file(dir.file("u.html"),
                      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                      "charset=utf-8\"></head><body><p>caf\xC3\xA9 "
                      "\xE2\x82\xAC \xE4\xB8\xAD</p></body></html>");
  Loaded western = load(dir.file("u.html"), 1252);
  EXPECT_EQ(western.code, 0);
  EXPECT_EQ(western.encoding, 1252);
  EXPECT_NE(western.text.find("caf\xC3\xA9"), std::string::npos) << western.text;
  EXPECT_NE(western.text.find("&#20013;"), std::string::npos) << western.text;
  // Kept in UTF-8.
  Loaded kept = load(dir.file("u.html"), 65001);
  EXPECT_EQ(kept.code, 0);
  EXPECT_NE(kept.text.find("\xE4\xB8\xAD"), std::string::npos);
  // -1 keeps the source's code page.
  EXPECT_EQ(load(dir.file("u.html"), -1).encoding, 65001);
  // Declared UTF-8 but not valid UTF-8.
  gentest::write_file(dir.file("bad.html"),
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?><html><body><p>\xFF\xFE"
                      "</p></body></html>");
  EXPECT_EQ(load(dir.file("bad.html")).code, 21016);
  // A source that is not markup is in the system's code page, UTF-8: its
  // characters come through unchanged.
  gentest::write_file(dir.file("notes.txt"), "caf\xC3\xA9 cr\xC3\xA8me");
  EXPECT_EQ(load(dir.file("notes.txt"), 65001).text, "caf\xC3\xA9 cr\xC3\xA8me");
  // No declaration: western text, converted to UTF-8.
  gentest::write_file(dir.file("w.htm"), "<html><body><p>caf\xE9</p></body></html>");
  Loaded plain = load(dir.file("w.htm"), 65001);
  EXPECT_EQ(plain.code, 0);
  EXPECT_NE(plain.text.find("caf\xC3\xA9"), std::string::npos) << plain.text;
  // No declaration, but the bytes read as UTF-8 (an XHTML content document
  // without an XML declaration): its characters come through, not each of
  // their bytes as a western character.
  gentest::write_file(dir.file("c2.xhtml"),
                      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>biomass \xE2\x80\x93 "
                      "over</p></body></html>");
  Loaded undeclared = load(dir.file("c2.xhtml"), 65001);
  EXPECT_EQ(undeclared.code, 0);
  EXPECT_NE(undeclared.text.find("biomass \xE2\x80\x93 over"), std::string::npos)
      << undeclared.text;
}

TEST(HtmlFileLoader, ReadFailures) {
  gentest::ScratchDir dir;
  EXPECT_EQ(load(dir.file("missing.html")).code, 3011);
  EXPECT_EQ(load(dir.path()).code, 3011);  // a folder

  fakes::CallLog calls;
  fakes::RecordingFileResolver resolver(calls);
  resolver.files["/book/a.html"] = "<html><body><P>from the resolver</P></body></html>";
  resolver.errors["/book/b.html"] = 21019;
  const Loaded served = load("/book/a.html", 65001, &resolver);
  EXPECT_EQ(served.code, 0);
  EXPECT_NE(served.text.find("<p>from the resolver</p>"), std::string::npos);
  // The resolver's own code comes back as it is.
  EXPECT_EQ(load("/book/b.html", 65001, &resolver).code, 21019);
  EXPECT_EQ(load("/book/c.html", 65001, &resolver).code, 3011);
}

TEST(HtmlFileLoader, CleanedTextGoesToTheDebugDump) {
  gentest::ScratchDir dir;
  gentest::write_file(dir.file("a.html"), "<html><body><p>dumped</p></body></html>");
  gentest::write_file(dir.file("b.html"), "<html><head></head></html>");
  DebugDump& dump = f_ensure_debug_dump();
  ASSERT_TRUE(dump.open(u8(dir.file("in.opf")), true, true));
  EXPECT_EQ(load(dir.file("a.html")).code, 0);
  EXPECT_EQ(load(dir.file("b.html")).code, 19001);  // not dumped
  EXPECT_TRUE(dump.open(String(), false, true));
  const std::string written = gentest::read_file(dir.file("in.opf_Html_Cleaner_dump"));
  EXPECT_NE(written.find("Index : 1 ___start"), std::string::npos) << written;
  EXPECT_NE(written.find("<p>dumped</p>"), std::string::npos);
  EXPECT_EQ(written.find("Index : 2"), std::string::npos);
}

}  // namespace
