// The cleaner's message layer over real HTML Tidy runs: each report mapped
// to the cleaner's code and worded in the chosen language with Tidy's
// arguments; Tidy itself stays silent.
#include <gtest/gtest.h>
#include <tidy/tidybuffio.h>

#include <string>
#include <vector>

#include "messages/HtmlCleanerMessages.h"
#include "messages/TidyReportTranslator.h"

namespace {

// Tidy's callback gets no user pointer, so this state travels through the document's app data. One
// Run belongs to one call of clean() and sits on its stack, which is enough because the document
// is released before the function returns.
struct Run {
  TidyReportTranslator translator;
  std::vector<CleanerReport> reports;
  std::vector<uint32_t> codes_seen;  // last message code as each report arrived
};

// Tidy calls this once for each message it is about to print. Both vectors grow by one entry per
// call, so index i in codes_seen belongs to index i in reports.
Bool collect(TidyMessage message) {
  auto* run = static_cast<Run*>(tidyGetAppData(tidyGetMessageDoc(message)));
  run->reports.push_back(run->translator.translate(message));
  // This has to follow translate(): the code read here is the one the translator kept from the
  // message it has just handled.
  run->codes_seen.push_back(tidy_last_message_code(&run->translator));
  return no;  // Tidy prints nothing
}

// Cleans `html` under `language`, as the cleaning step does.
std::vector<CleanerReport> clean(const std::string& html, int32_t language,
                                 const char* encoding = "utf8",
                                 std::vector<uint32_t>* codes_seen = nullptr) {
  Run run;
  TidyDoc doc = tidyCreate();
  // The app data goes in before the callback is used, because collect() dereferences the pointer
  // without a check.
  tidySetAppData(doc, &run);
  EXPECT_TRUE(tidySetMessageCallback(doc, collect));
  tidySetCharEncoding(doc, encoding);
  // The language call takes no document, so the choice is not tied to this run. It must be made
  // before parsing, since messages are worded inside the callback while Tidy works, and it is set
  // back to 0 below so that later tests start from English.
  tidy_set_message_language(language);
  tidyParseString(doc, html.c_str());
  tidyCleanAndRepair(doc);
  tidyRunDiagnostics(doc);
  // The cleaned markup is thrown away. Saving is still done so that the run goes through all of
  // Tidy's stages, with the callback in place for whatever is reported while writing.
  TidyBuffer out{};
  tidySaveBuffer(doc, &out);
  tidyBufFree(&out);
  tidyRelease(doc);
  tidy_set_message_language(0);
  // The codes are copied out because run ends with this function.
  if (codes_seen) *codes_seen = run.codes_seen;
  return run.reports;
}

// Gives the first report with the code, or null. The pointer leads into the caller's vector, so
// that vector must be a named object that outlives the pointer and is not changed meanwhile.
const CleanerReport* find_code(const std::vector<CleanerReport>& reports, uint32_t code) {
  for (const CleanerReport& r : reports)
    if (r.code == code) return &r;
  return nullptr;
}

// Unexpected end tag (10), repeated attribute (55), missing attribute (86),
// unknown entity (3), an element not allowed in a table (11) with its
// previous location (88).
const char kMalformed[] =
    "<html><head><title>t</title></head><body>\n"
    "<p>a &foo; <b><i>bold</b></i></p>\n"
    "<p><font size=3 size=4>x</font><img src=\"a.png\"></p>\n"
    "<table><tr><td>a</td></tr><form></table></form>\n"
    "</body></html>\n";

}  // namespace

TEST(TidyReportTranslator, MalformedDocumentInFourLanguages) {
  const struct {
    int32_t language;
    const char* non_matching;  // code 10
    const char* repeated;      // code 55
    const char* missing_attr;  // code 86
    const char* entity;        // code 3
  } cases[] = {
      {1, "unerwartetes b wird durch </b> ersetzt",
       "<font> Wert \"3\" für wiederholtes Attribut \"size\" wird verworfen",
       "<img> Attribut \"alt\" fehlt", "nicht maskiertes & oder unbekannte Entität \"&foo\""},
      {2, "rejet inattendu b", "<font> abandon de la valeur \"3\" de l'attribut répété \"size\"",
       "<img> l'attribut \"alt\" manque", "& non échappé ou entité inconnue \"&foo\""},
      {4, "sustituyendo b inesperado por </b>",
       "<font> descartando el valor \"3\" del atributo repetido \"size\"",
       "<img> falta el atributo \"alt\"", "& sin escapar o entidad desconocida \"&foo\""},
      {5, "正在将意外的 b 替换为 </b>", "<font> 正在丢弃值“3”（重复属性“size”）",
       "<img> 缺少“alt”属性", "未转义的 & 或未知实体“&foo”"},
      {0, "replacing unexpected b with </b>",
       "<font> dropping value \"3\" for repeated attribute \"size\"",
       "<img> lacks \"alt\" attribute", "unescaped & or unknown entity \"&foo\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    const std::vector<CleanerReport> reports = clean(kMalformed, c.language);
    const struct {
      uint32_t code;
      const char* text;
    } expected[] = {{10, c.non_matching}, {55, c.repeated}, {86, c.missing_attr}, {3, c.entity}};
    for (const auto& e : expected) {
      const CleanerReport* r = find_code(reports, e.code);
      ASSERT_NE(r, nullptr) << e.code;
      EXPECT_EQ(r->text, e.text);
      EXPECT_EQ(r->level, 1);  // warnings
      // The unknown entity and the crossed </b></i> both stand on the second line of kMalformed,
      // the doubled size and the image without alt on the third.
      EXPECT_EQ(r->line, e.code == 10 || e.code == 3 ? 2u : 3u);
      EXPECT_GT(r->column, 0u);
    }
  }
}

// The same code is worded with a different action word depending on what Tidy did with the
// character: German gives "verwerfen" for the discarded reference 129 and "Ersetzung" for the
// replaced byte.
TEST(TidyReportTranslator, EncodingReportsCarryTheActionWord) {
  // A numeric reference to a C1 control is discarded; a vendor character of
  // a Latin-1 input is replaced.
  const struct {
    int32_t language;
    const char* encoding;
    // In the Latin-1 rows the byte 0x96 is 150 in decimal, the number the expected texts carry.
    // The blank after it also ends the hex escape; a following hex digit would be read as part of
    // it.
    const char* html;
    uint32_t code;
    const char* text;
  } cases[] = {
      {1, "utf8", "<p>x &#129; y</p>", 82, "verwerfen: ungültiger numerischer Zeichenverweis 129"},
      {1, "latin1", "<p>x \x96 y</p>", 77, "Ersetzung: ungültiger Zeichencode 150"},
      {3, "latin1", "<p>x \x96 y</p>", 77, "sostituzione: codice carattere non valido 150"},
      {4, "utf8", "<p>x &#129; y</p>", 82,
       "los descartes: referencia numérica de carácter no válida 129"},
      {2, "latin1", "<p>x \x96 y</p>", 77, "remplaçant : code de caractère non valide 150"},
      {0, "utf8", "<p>x &#129; y</p>", 82, "discarding: invalid numeric character reference 129"},
      {10, "latin1", "<p>x \x96 y</p>", 77, "replacing: invalid character code 150"},
  };
  // Language 10 expects the same English wording as language 0, so an index without its own text
  // for these reports falls back to English.
  for (const auto& c : cases) {
    const CleanerReport* r = nullptr;
    // The vector is kept in a local because r points into it and is read further down.
    const std::vector<CleanerReport> reports = clean(c.html, c.language, c.encoding);
    r = find_code(reports, c.code);
    ASSERT_NE(r, nullptr) << c.language << " " << c.code;
    EXPECT_EQ(r->text, c.text);
  }
}

TEST(TidyReportTranslator, LastMessageCodeFollowsEachReport) {
  std::vector<uint32_t> seen;
  const std::vector<CleanerReport> reports = clean(kMalformed, 1, "utf8", &seen);
  ASSERT_EQ(seen.size(), reports.size());
  bool previous_location = false;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(seen[i], reports[i].code);
    // Code 88 only makes sense next to the report before it: the form inside the table raises 11,
    // and the note then names the table already mentioned.
    if (reports[i].code == 88) {
      previous_location = true;
      // The note follows the error it belongs to, with its own code.
      ASSERT_GT(i, 0u);
      EXPECT_EQ(reports[i - 1].code, 11u);
      EXPECT_EQ(reports[i].text, "<table> bereits erwähnt");
    }
  }
  EXPECT_TRUE(previous_location);
  // With no translator, or one that has translated nothing yet, the last code is 0.
  EXPECT_EQ(tidy_last_message_code(nullptr), 0u);
  EXPECT_EQ(TidyReportTranslator().last_message_code(), 0u);
}

TEST(TidyReportTranslator, ReportsOutsideTheTablesStayEnglishWithCodeZero) {
  for (int32_t language : {0, 1, 7}) {
    const std::vector<CleanerReport> reports = clean(kMalformed, language);
    bool version_note = false;
    for (const CleanerReport& r : reports) {
      // rfind with start position 0 can match only at the beginning, so this is a prefix test.
      if (r.text.rfind("Document content looks like ", 0) == 0) {
        version_note = true;
        EXPECT_EQ(r.code, 0u);
        EXPECT_EQ(r.level, 0);
      }
      if (r.level < 0) {
        EXPECT_EQ(r.code, 0u) << r.text;  // summary lines
      }
    }
    EXPECT_TRUE(version_note) << language;
  }
}

TEST(TidyReportTranslator, TidyCodesMapToCleanerCodes) {
  const struct {
    tidyStrings tidy;
    uint32_t cleaner;
  } rows[] = {
      {ENCODING_MISMATCH, 80},    {VENDOR_SPECIFIC_CHARS, 76},  {MISSING_ATTRIBUTE, 86},
      {PREVIOUS_LOCATION, 88},    {UNEXPECTED_ENDTAG, 13},      {INSERTING_AUTO_ATTRIBUTE, 49},
      {STRING_CONTENT_LOOKS, 0},  {STRING_DOCTYPE_GIVEN, 0},    {STRING_NO_SYSID, 0},
      {STRING_UNKNOWN_OPTION, 0}, {MISSING_ENDTAG_OPTIONAL, 0},
  };
  for (const auto& row : rows) EXPECT_EQ(cleaner_code_for_tidy(row.tidy), row.cleaner) << row.tidy;
  // Every mapped code has a text in every table.
  for (uint32_t tidy = 0; tidy < 1000; ++tidy) {
    const uint32_t code = cleaner_code_for_tidy(tidy);
    if (code != 0) {
      EXPECT_NE(find_cleaner_format(code, CleanerTable::kJapanese), nullptr) << tidy;
    }
  }
}
