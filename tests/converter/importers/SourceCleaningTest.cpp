// The source text check, HTML cleaning with HTML Tidy and the lossless
// JPEG clean-up.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "converter/css/DebugDump.h"
#include "converter/importers/SourceCleaning.h"
#include "converter/startup/TomeforgeErrorHandler.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using testsupport::run_command;
using testsupport::run_with_input;

// A String without a buffer becomes an empty std::string, so results can be compared with plain
// literals in either case.
std::string bytes_of(const String& s) {
  return s.get_buffer() ? std::string(s.to_charnz(), s.nb_bytes()) : std::string();
}

// The encoding is set even for empty input, where the copy is skipped, so an empty text still says
// how its bytes are meant.
String text_in(const std::string& bytes, int32_t encoding) {
  String out;
  out.set_encoding(encoding);
  if (!bytes.empty()) out.copy(bytes.data(), static_cast<uint32_t>(bytes.size()), encoding);
  out.select_all();
  return out;
}

// Takes the place of the current error handler for as long as it lives and keeps what is reported.
// Recorders have to end in the reverse order of their creation, or a handler that no longer exists
// would be put back.
class Recorder : public ErrorSink {
 public:
  Recorder() : previous_(f_get_error_handler()) { f_set_error_handler(this); }
  ~Recorder() override { f_set_error_handler(previous_); }
  void report_error(int32_t c, uint32_t, uint32_t, uint32_t) override {
    // The letter keeps the kinds apart, so error 1004 and information 1004 would be recorded as
    // different entries.
    codes.push_back("E" + std::to_string(c));
  }
  void report_warning(int32_t c, uint32_t, uint32_t, uint32_t, uint32_t) override {
    codes.push_back("W" + std::to_string(c));
  }
  void report_info(int32_t c, uint32_t, uint32_t, uint32_t) override {
    codes.push_back("I" + std::to_string(c));
  }
  int register_name(const String& text, EIdPersistance) override {
    names.push_back(bytes_of(text));
    // The returned number is the index into names, so the first registered text is number 0 and
    // can be read back as names[0].
    return static_cast<int>(names.size() - 1);
  }
  void flush() override {}
  int count(const std::string& code) const {
    int n = 0;
    // The comparison yields 0 or 1, which is added up, so only exact matches such as "W29001"
    // count.
    for (const std::string& c : codes) n += c == code;
    return n;
  }
  std::vector<std::string> codes;
  std::vector<std::string> names;

 private:
  ErrorSink* previous_;
};

// A temporary folder that is deleted with all its content at the end of the scope. Helpers take it
// by reference, because the end of a copy would delete the folder while the original still uses
// it.
class Scratch {
 public:
  Scratch() {
    // A writable array, as mkdtemp replaces the X characters in place with the name it has chosen.
    char name[] = "/tmp/cleaning-test-XXXXXX";
    if (mkdtemp(name)) path = name;
  }
  ~Scratch() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string path;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty string, just as an empty file does.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes) {
  // The temporary stream is closed at the end of the statement, so a command started afterwards
  // finds the whole file.
  std::ofstream(path, std::ios::binary) << bytes;
}

// ---- f_check_encoding --------------------------------------------------------------------------

TEST(CheckEncoding, Cases) {
  struct Case {
    const char* what;
    std::string input;  // UTF-8 bytes
    int32_t target;
    bool ok;
    const char* codes;
    std::string output;  // bytes after the call
  };
  // Refused texts keep their bytes. U+4E00 has no place in 1252 and becomes a reference with its
  // decimal number, 19968, reported as information. The ligature U+FB01, which is 64257 in
  // decimal, turns into "fi" both as a character and as a reference. Literals are split after a
  // hex escape where the next letter would be read as a hex digit.
  const Case cases[] = {
      {"continuation byte first",
       "\x80"
       "abc",
       -1, false, "E21016",
       "\x80"
       "abc"},
      {"truncated sequence", "ab\xC3", -1, false, "E21016", "ab\xC3"},
      {"5-byte form",
       "a\xF8\x88\x80\x80\x80"
       "b",
       -1, true, "",
       "a\xF8\x88\x80\x80\x80"
       "b"},
      {"6-byte form",
       "a\xFC\x84\x80\x80\x80\x80"
       "b",
       -1, true, "",
       "a\xFC\x84\x80\x80\x80\x80"
       "b"},
      {"U+4E00 in 1252", "x\xE4\xB8\x80y", 1252, true, "I1004", "x&#19968;y"},
      {"ligature", "\xEF\xAC\x81nd", -1, true, "", "find"},
      {"ligature reference", "&#64257;nd", -1, true, "", "find"},
      {"empty", "", 1252, true, "", ""},
  };
  for (const Case& c : cases) {
    Recorder recorder;
    CleanerContext context;
    String text = text_in(c.input, String::ENC_UTF8);
    EXPECT_EQ(f_check_encoding(context, text, c.target), c.ok) << c.what;
    std::string codes;
    // The codes are joined without a separator, so an expected empty string means that nothing at
    // all was reported.
    for (const std::string& s : recorder.codes) codes += s;
    EXPECT_EQ(codes, c.codes) << c.what;
    EXPECT_EQ(bytes_of(text), c.output) << c.what;
  }
}

TEST(CheckEncoding, WesternTextMatchesIconv) {
  // Every character here exists in Windows-1252, so no reference is needed and no report expected.
  // The last letter of the second text is written \x65, because a plain "e" would become part of
  // the hex escape before it.
  const std::string texts[] = {
      "plain ASCII",
      "caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65",
      "\xE2\x82\xAC 5 \xE2\x80\x94 \xE2\x80\x9Cquoted\xE2\x80\x9D \xC5\x93uvre",
      "\xC3\x9F\xC3\xBC\xC3\xB6\xC3\xA4 \xC2\xA9 \xC2\xBD",
  };
  for (const std::string& t : texts) {
    Recorder recorder;
    CleanerContext context;
    String text = text_in(t, String::ENC_UTF8);
    ASSERT_TRUE(f_check_encoding(context, text, 1252));
    // The String has to carry the new encoding along with the new bytes, or later readers would
    // take them for UTF-8.
    EXPECT_EQ(text.get_encoding(), 1252);
    // iconv converts the same input on its own and serves as the reference: the bytes C3 A9 must
    // come out as E9, for example.
    const auto iconv = run_with_input("iconv -f UTF-8 -t WINDOWS-1252", t);
    ASSERT_EQ(iconv.status, 0);
    EXPECT_EQ(bytes_of(text), iconv.out) << t;
    EXPECT_TRUE(recorder.codes.empty());
  }
}

// ---- f_tidy_html --------------------------------------------------------------------------------

const char* kDoctype =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
    "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n";

// Wraps the body in a complete document, so that reports come from the body under test and, with
// doctype false, from the missing declaration.
std::string page(const std::string& body, bool doctype = true) {
  return std::string(doctype ? kDoctype : "") +
         "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>T</title></head><body>" + body +
         "</body></html>\n";
}

TEST(TidyHtml, SixtyUnlistedWarningsGiveFortyNineAndOneMore) {
  std::string body = "<p>x</p>";
  // None of these end tags has a start tag, so each is worth one warning of the same kind.
  for (int i = 0; i < 60; ++i) body += "</span>";
  Recorder recorder;
  CleanerContext context;
  String text = text_in(page(body), String::ENC_UTF8);
  EXPECT_TRUE(f_tidy_html(context, text, 65001, true, false, false));
  // 49 warnings pass one by one and a single W29002 follows. The remaining 11 of the 60 leave no
  // trace, while the cleaning itself still succeeds.
  EXPECT_EQ(recorder.count("W29001"), 49);
  EXPECT_EQ(recorder.count("W29002"), 1);
  EXPECT_EQ(context.source_name, -1);
}

TEST(TidyHtml, MissingDoctypeIsInformationAndProprietaryAttributesAreSilent) {
  {
    Recorder recorder;
    CleanerContext context;
    String text = text_in(page("<p>x</p>", false), String::ENC_UTF8);
    EXPECT_TRUE(f_tidy_html(context, text, 65001, true, false, false));
    // ASSERT, because the next line reads names[0], which may not exist if nothing was reported.
    ASSERT_EQ(recorder.codes, std::vector<std::string>{"I13001"});
    EXPECT_NE(recorder.names[0].find("DOCTYPE"), std::string::npos) << recorder.names[0];
  }
  {
    // The block above has ended and its recorder is gone, so this one starts with empty lists and
    // sees only the reports of the second text.
    Recorder recorder;
    CleanerContext context;
    String text = text_in(page("<p bogus=\"1\">x</p>"), String::ENC_UTF8);
    EXPECT_TRUE(f_tidy_html(context, text, 65001, true, false, false));
    EXPECT_TRUE(recorder.codes.empty()) << recorder.names.size();
  }
}

TEST(TidyHtml, ReportsAreWordedInTheConvertersLanguage) {
  const struct {
    int32_t language;
    const char* text;
  } cases[] = {
      {1, "verwerfen: ungültiger numerischer Zeichenverweis 129"},
      {0, "discarding: invalid numeric character reference 129"},
  };
  for (const auto& c : cases) {
    // The language is a global that outlives the test. It is set before the call because the
    // reports are worded during it, and it goes back to 0 after the loop.
    g_cleaner_message_language = c.language;
    Recorder recorder;
    CleanerContext context;
    String text = text_in(page("<p>x &#129; y</p>"), String::ENC_UTF8);
    EXPECT_TRUE(f_tidy_html(context, text, 65001, true, false, false));
    bool found = false;
    // One registered text has to match exactly. Others may be registered beside it, so its place
    // in the list is left open.
    for (const std::string& name : recorder.names) found = found || name == c.text;
    EXPECT_TRUE(found) << c.language << ": " << testing::PrintToString(recorder.names);
  }
  g_cleaner_message_language = 0;
}

TEST(TidyHtml, NotCleaningWhenAskedNotTo) {
  Recorder recorder;
  // An unclosed paragraph and no doctype: cleaning would change the text and report I13001, so
  // unchanged bytes and an empty list show that it did not take place.
  const std::string input = page("<p>x", false);
  for (int flags = 0; flags < 3; ++flags) {
    CleanerContext context;
    String text = text_in(input, String::ENC_UTF8);
    // The three rounds pass (false, false, false), (true, true, false) and (true, false, true).
    // Either of the last two flags is enough to prevent the cleaning that the first one asks for.
    EXPECT_TRUE(f_tidy_html(context, text, 65001, flags != 0, flags == 1, flags == 2));
    EXPECT_EQ(bytes_of(text), input);
  }
  EXPECT_TRUE(recorder.codes.empty());
}

// With the debug dump on, every cleaned text is appended to the cleaner
// dump as a numbered section; with it off nothing is written.
TEST(TidyHtml, CleanedTextsGoToTheDebugDump) {
  Scratch folder;
  const std::string base = folder.path + "/book.epub";
  DebugDump& dump = f_ensure_debug_dump();
  // The dump is shared by the whole process, so it has to be switched off again below, before
  // other tests clean texts and the folder disappears.
  ASSERT_TRUE(dump.open(text_in(base, String::ENC_UTF8), true, false));
  std::string cleaned[2];
  for (int i = 0; i < 2; ++i) {
    CleanerContext context;
    // The first text leaves its paragraph open, so the cleaned form differs from the source and
    // the file shows which of the two was written.
    String text = text_in(page(i == 0 ? "<p>one" : "<p>two</p>"), String::ENC_UTF8);
    ASSERT_TRUE(f_tidy_html(context, text, 65001, true, false, false));
    cleaned[i] = bytes_of(text);
  }
  // Not cleaned: not dumped.
  CleanerContext context;
  String plain = text_in(page("<p>three</p>"), String::ENC_UTF8);
  ASSERT_TRUE(f_tidy_html(context, plain, 65001, false, false, false));
  // Switched off before the fourth text is cleaned and before the file is read, so that text must
  // be missing from it.
  EXPECT_TRUE(dump.open(String(), false, false));
  CleanerContext after;
  String late = text_in(page("<p>four</p>"), String::ENC_UTF8);
  ASSERT_TRUE(f_tidy_html(after, late, 65001, true, false, false));

  const std::string rule(66, '_');
  std::string expected;
  // Sections are numbered from 1 in the order of cleaning. The uncleaned text between them neither
  // appears nor uses up a number.
  for (int i = 0; i < 2; ++i)
    expected += "\nIndex : " + std::to_string(i + 1) + " ___start" + rule + "\n" + cleaned[i] +
                "\n___end" + rule + "\n";
  EXPECT_EQ(read_file(base + "_Tidy_Cleaner_dump"), expected);
  EXPECT_NE(cleaned[0].find("<p>one</p>"), std::string::npos) << cleaned[0];
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

TEST(TidyHtml, CorpusContentDocumentsComeOutWellFormed) {
  const std::string corpus = std::string(TEST_DATA_DIR) + "/../../../shared/corpus/epub";
  // The books are optional test data, so the test is skipped without them instead of failing.
  if (!exists(corpus)) GTEST_SKIP() << "no sample books beside the checkout";
  Scratch folder;
  // Unpacks the content documents into the scratch folder and prints one path per line. The book's
  // name goes in front of each file name, so equal names in different books do not overwrite each
  // other. The program stands in double quotes for the shell and uses single quotes inside.
  const auto listed =
      run_command("'" + std::string(PYTHON3_EXECUTABLE) +
                  "' -c \"import glob,os,sys,zipfile\n"
                  "for f in sorted(glob.glob(sys.argv[1]+'/*.epub')):\n"
                  "  z=zipfile.ZipFile(f)\n"
                  "  for n in z.namelist():\n"
                  "    if n.endswith(('.xhtml','.html')):\n"
                  "      p=os.path.join(sys.argv[2],os.path.basename(f)+'_'+n.replace('/','_'))\n"
                  "      open(p,'wb').write(z.read(n)); print(p)\n\" '" +
                  corpus + "' '" + folder.path + "'");
  ASSERT_EQ(listed.status, 0);
  int documents = 0;
  size_t start = 0;
  while (start < listed.out.size()) {
    const size_t end = listed.out.find('\n', start);
    const std::string path = listed.out.substr(start, end - start);
    // A last line without a line feed gives npos; the path then runs to the end, and setting start
    // to the size ends the loop.
    start = end == std::string::npos ? listed.out.size() : end + 1;
    Recorder recorder;
    CleanerContext context;
    String text = text_in(read_file(path), String::ENC_UTF8);
    ASSERT_TRUE(f_tidy_html(context, text, 65001, true, false, false)) << path;
    const std::string cleaned = path + ".tidy";
    write_file(cleaned, bytes_of(text));
    // With --noout, xmllint prints no document, so what it prints are its complaints, and its
    // status tells whether the text could be parsed.
    const auto lint = run_command("xmllint --noout '" + cleaned + "' 2>&1");
    EXPECT_EQ(lint.status, 0) << path << "\n" << lint.out;
    ++documents;
  }
  // Keeps the test from passing when the folder exists but hardly any document was found in it.
  EXPECT_GT(documents, 20);
}

// ---- f_clean_jpeg
// -----------------------------------------------------------------------------------

// A JPEG made by ImageMagick, with an Exif block put in after its start
// marker.
std::string jpeg_with_exif(const Scratch& folder) {
  const std::string path = folder.path + "/plain.jpg";
  const auto made =
      run_command("/usr/bin/convert -size 96x64 gradient:red-blue -quality 92 '" + path + "' 2>&1");
  // An empty result tells the caller that the image could not be made, which the tests check
  // before going on.
  if (made.status != 0) return std::string();
  std::string jpeg = read_file(path);
  std::string exif = "Exif";
  exif += std::string(2, '\0');
  exif += "MM";
  // The length of 6 is given because the literal contains zero bytes, at the first of which it
  // would otherwise end.
  exif += std::string("\0\x2A\0\0\0\x08", 6);
  exif += std::string(2000, 'E');
  // The length field of a JPEG segment counts its own two bytes. The block has 4 + 2 + 2 + 6 +
  // 2000 = 2014 bytes, so 2016 is stored, high byte first: 07 E0.
  const size_t length = exif.size() + 2;
  std::string segment = "\xFF\xE1";
  segment += static_cast<char>(length >> 8);
  segment += static_cast<char>(length & 0xFF);
  segment += exif;
  // The first two bytes are the start marker, which must stay in front; the block goes right
  // behind it.
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

std::string decode_pixels(const Scratch& folder, const std::string& jpeg, const char* name) {
  const std::string path = folder.path + "/" + name;
  write_file(path, jpeg);
  // A failed decode gives empty output, so two images that cannot be read would compare as equal.
  // The caller therefore checks that the first result is not empty.
  return run_command("djpeg -pnm '" + path + "'").out;
}

TEST(CleanJpeg, ExifBlockGoesAndThePixelsStay) {
  Scratch folder;
  const std::string original = jpeg_with_exif(folder);
  ASSERT_FALSE(original.empty()) << "ImageMagick could not make the test image";
  std::vector<uint8_t> bytes(original.begin(), original.end());
  // The image is rewritten in its own buffer and the new length is returned. A return value of 0
  // means that the buffer was left as it was.
  const uint32_t cleaned = f_clean_jpeg(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_GT(cleaned, 0u);
  EXPECT_LT(cleaned, original.size());
  // Only the first part of the buffer belongs to the cleaned image; what lies behind it is left
  // over from the longer original.
  const std::string result(bytes.begin(), bytes.begin() + cleaned);
  EXPECT_EQ(result.find("Exif"), std::string::npos);
  const std::string before = decode_pixels(folder, original, "before.jpg");
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(decode_pixels(folder, result, "after.jpg"), before);

  // Cleaned once, the image is optimal: a second clean leaves it alone.
  std::vector<uint8_t> again(result.begin(), result.end());
  EXPECT_EQ(f_clean_jpeg(again.data(), static_cast<uint32_t>(again.size())), 0u);
  EXPECT_EQ(std::string(again.begin(), again.end()), result);
}

TEST(CleanJpeg, DamagedOrHugeImagesStayAsTheyAre) {
  Scratch folder;
  const std::string original = jpeg_with_exif(folder);
  ASSERT_FALSE(original.empty());
  // Truncated in the middle of the scan.
  std::string truncated = original.substr(0, original.size() * 2 / 3);
  std::vector<uint8_t> bytes(truncated.begin(), truncated.end());
  // The bytes are compared as well as the return value, because the work happens in the caller's
  // buffer and a failure midway must not leave it half rewritten.
  EXPECT_EQ(f_clean_jpeg(bytes.data(), static_cast<uint32_t>(bytes.size())), 0u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), truncated);
  // A frame header declaring 60000 x 60000 pixels in a small file.
  std::string huge = original;
  const size_t sof = huge.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // Behind the FF C0 marker come two bytes of length and one of precision, so the height begins at
  // 5 and the width at 7. Both are set to 60000, which makes 3.6 billion pixels.
  huge[sof + 5] = static_cast<char>(0xEA);  // height 0xEA60
  huge[sof + 6] = static_cast<char>(0x60);
  huge[sof + 7] = static_cast<char>(0xEA);  // width 0xEA60
  huge[sof + 8] = static_cast<char>(0x60);
  std::vector<uint8_t> big(huge.begin(), huge.end());
  EXPECT_EQ(f_clean_jpeg(big.data(), static_cast<uint32_t>(big.size())), 0u);
  EXPECT_EQ(std::string(big.begin(), big.end()), huge);
  // Not a JPEG at all, and nothing.
  std::string text = "not a jpeg";
  // The length is that of the ten characters, so the call reads no further than the text.
  EXPECT_EQ(f_clean_jpeg(reinterpret_cast<uint8_t*>(text.data()), 10), 0u);
  EXPECT_EQ(f_clean_jpeg(nullptr, 10), 0u);
}

}  // namespace
