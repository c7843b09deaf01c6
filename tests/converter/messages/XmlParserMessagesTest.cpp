// The XML parser's message tables and loader, and the parser's messages
// worded in the converter's language through a real parse.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLMsgLoader.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "messages/XercesMessageLayer.h"
#include "messages/XmlParserMessages.h"

namespace {

using xercesc::XMLPlatformUtils;

// The order matters: EnglishIsTheInstalledLibrarysOwnList pairs entry d with the library's domain
// name d, so the two arrays must stay parallel.
constexpr XmlMessageDomain kDomains[] = {XmlMessageDomain::kErrors, XmlMessageDomain::kExceptions,
                                         XmlMessageDomain::kValidity, XmlMessageDomain::kDom};

// These enumerators are what xml_parser_text() takes. They are not the numeric indexes of
// fill_xml_parser_messages(), where 5 and 6 both choose Chinese and 10 chooses Russian.
constexpr XmlTextLanguage kLanguages[] = {
    XmlTextLanguage::kEnglish,  XmlTextLanguage::kGerman,     XmlTextLanguage::kFrench,
    XmlTextLanguage::kItalian,  XmlTextLanguage::kSpanish,    XmlTextLanguage::kChinese,
    XmlTextLanguage::kJapanese, XmlTextLanguage::kPortuguese, XmlTextLanguage::kRussian};

// Returns a set, so order and repetition are ignored: a translation may put {1} before {0} or
// repeat one, but dropping or adding a number changes the result. Numbers above 3 are not seen;
// the loaders accept four replacement texts, {0} to {3}.
std::set<std::string> placeholders(const std::string& text) {
  std::set<std::string> found;
  // Static, so the expression is compiled on the first call and reused for each text and language.
  // The braces are escaped because a bare brace is a repetition count in a regular expression.
  static const std::regex kPlaceholder(R"(\{[0-3]\})");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kPlaceholder);
       it != std::sregex_iterator(); ++it)
    found.insert(it->str());
  return found;
}

// The parser library, initialised once for the suite.
class XmlParserMessages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { XMLPlatformUtils::Initialize(); }
  // The filled texts are shared by the whole process and outlive a test. Without this reset, a
  // test that ends in German would leave German texts for the next one; the not-set value brings
  // back English.
  void TearDown() override { fill_xml_parser_messages(kXmlLanguageNotSet); }
};

}  // namespace

// Ids count from one, so the size itself is the last valid id: with 287 errors, 287 is found while
// 0 and 288 are refused. A refusal must leave the caller's pointer as it was.
TEST_F(XmlParserMessages, FindRefusesIdZeroAndOnePastEachTable) {
  fill_xml_parser_messages(0);
  // The sizes are written out instead of taken from xml_domain_size(), so a table that gains or
  // loses an entry fails here: size + 1 would then be found, or size refused.
  const struct {
    bool (*find)(uint32_t, const char**);
    uint32_t size;
  } domains[] = {{find_xml_error_message, 287},
                 {find_xml_exception_message, 368},
                 {find_xml_validity_message, 83},
                 {find_xml_dom_message, 40}};
  for (const auto& d : domains) {
    const char* text = "untouched";
    EXPECT_FALSE(d.find(0, &text));
    EXPECT_STREQ(text, "untouched");
    EXPECT_FALSE(d.find(d.size + 1, &text));
    // The largest id catches a range check that adds one before comparing, since 0xFFFFFFFF + 1
    // wraps to 0 in 32 bits.
    EXPECT_FALSE(d.find(0xFFFFFFFFu, &text));
    EXPECT_STREQ(text, "untouched");
    EXPECT_TRUE(d.find(1, &text));
    EXPECT_NE(text, nullptr);
    EXPECT_TRUE(d.find(d.size, &text));
    EXPECT_NE(text, nullptr);
  }
}

// Capacity counts UTF-16 units and includes the terminating zero. The text below has 11 units, so
// 11 is refused and 12 accepted. Its UTF-8 form takes 27 bytes, so a check made in bytes would
// wrongly refuse 12.
TEST_F(XmlParserMessages, LoadNeedsRoomForTheTerminatingZero) {
  fill_xml_parser_messages(5);  // Chinese: characters of three UTF-8 bytes
  const char* text = nullptr;
  ASSERT_TRUE(find_xml_error_message(2, &text));
  const std::u16string expected = u"表示法“{0}”已声明";
  const std::size_t n = expected.size();
  const struct {
    std::size_t capacity;
    bool fits;
  } cases[] = {{0, false}, {1, false}, {n - 1, false}, {n, false}, {n + 1, true}, {1024, true}};
  for (const auto& c : cases) {
    // One unit longer than the largest capacity tried, and filled with a marker so that each unit
    // written shows up.
    std::u16string buffer(1025, u'#');
    EXPECT_EQ(load_xml_parser_message(XmlMessageDomain::kErrors, 2, buffer.data(), c.capacity),
              c.fits)
        << c.capacity;
    if (c.fits) {
      EXPECT_EQ(buffer.substr(0, n), expected);
      EXPECT_EQ(buffer[n], u'\0');
      // With the tightest fitting capacity, n + 1, this is the first unit past the limit; the
      // marker still there shows that the write stopped at the zero.
      EXPECT_EQ(buffer[n + 1], u'#');
    } else {
      // A text that does not fit is not truncated: the whole buffer keeps its markers.
      EXPECT_EQ(buffer, std::u16string(1025, u'#'));
    }
  }
  std::u16string buffer(16, u'#');
  // The DOM table ends at id 40, so 41 and 0 are refused for the id, not for lack of room.
  EXPECT_FALSE(load_xml_parser_message(XmlMessageDomain::kDom, 41, buffer.data(), 16));
  EXPECT_FALSE(load_xml_parser_message(XmlMessageDomain::kDom, 0, buffer.data(), 16));
}

TEST_F(XmlParserMessages, LanguageIndexChoosesTheTexts) {
  const struct {
    int32_t a;
    // Indexes 5 and 6 share one language, as do 7 and 8. Values outside the known range, negative
    // ones included, select the same texts as 0.
    int32_t b;
  } same[] = {{5, 6}, {7, 8}, {0, 11}, {0, -1}, {0, 99}};
  for (const auto& pair : same) {
    for (XmlMessageDomain domain : kDomains) {
      for (uint32_t id = 1; id <= xml_domain_size(domain); ++id) {
        const char* first = nullptr;
        const char* second = nullptr;
        fill_xml_parser_messages(pair.a);
        ASSERT_TRUE(find_xml_message(domain, id, &first));
        fill_xml_parser_messages(pair.b);
        ASSERT_TRUE(find_xml_message(domain, id, &second));
        // Compares addresses, not characters: both fills must hand out the very same stored
        // string. It also relies on a pointer obtained before a fill staying usable after it.
        ASSERT_EQ(first, second) << pair.a << "/" << pair.b << " id " << id;
      }
    }
  }
  // A fill while the language is not set serves English; a later fill
  // switches every entry.
  const char* text = nullptr;
  fill_xml_parser_messages(kXmlLanguageNotSet);
  ASSERT_TRUE(find_xml_error_message(2, &text));
  EXPECT_STREQ(text, "notation '{0}' has already been declared");
  fill_xml_parser_messages(10);
  ASSERT_TRUE(find_xml_error_message(2, &text));
  EXPECT_STREQ(text, "Нотация «{0}» уже объявлена");
}

// Two threads refill while two others read. The first fill happens before the threads start, so no
// reader can meet the English default and count it as wrong.
TEST_F(XmlParserMessages, FillsRaceReadersSafely) {
  // Loaders are made lazily on any thread: a fill may run while other
  // threads word messages. Every reader sees a complete text of the one
  // language the fills store.
  fill_xml_parser_messages(1);
  std::atomic<bool> stop{false};
  // The readers only count mismatches; the check is made once on the main thread after the joins.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&] {
      for (int round = 0; round < 50; ++round) fill_xml_parser_messages(1);
    });
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&] {
      // Each reader has its own buffer, so the message table is the only thing the loads share.
      char16_t buffer[512];
      while (!stop.load()) {
        for (XmlMessageDomain domain : kDomains) {
          for (uint32_t id = 1; id <= xml_domain_size(domain); ++id) {
            const char* text = nullptr;
            // Three ways to be wrong: the id is not found, the pointer is not the stored German
            // text (compared by address), or the text cannot be converted into 512 units.
            if (!find_xml_message(domain, id, &text) ||
                text != xml_parser_text(domain, id, XmlTextLanguage::kGerman) ||
                !load_xml_parser_message(domain, id, buffer, 512))
              ++wrong;
          }
        }
      }
    });
  // The two filling threads end by themselves after 50 rounds and must be joined first. The
  // readers loop until stop is set, so joining them before that would wait forever.
  threads[0].join();
  threads[1].join();
  stop = true;
  threads[2].join();
  threads[3].join();
  EXPECT_EQ(wrong.load(), 0);
}

// xml_parser_text() takes the language as an argument, so these checks need no fill and do not
// depend on the language currently chosen.
TEST_F(XmlParserMessages, FixedTexts) {
  const struct {
    XmlMessageDomain domain;
    uint32_t id;
    XmlTextLanguage language;
    const char* text;
  } rows[] = {
      {XmlMessageDomain::kErrors, 2, XmlTextLanguage::kGerman,
       "Notation '{0}' wurde bereits deklariert"},
      {XmlMessageDomain::kErrors, 2, XmlTextLanguage::kFrench,
       "La notation '{0}' a déjà été déclarée"},
      {XmlMessageDomain::kErrors, 2, XmlTextLanguage::kPortuguese,
       "A notação '{0}' já foi declarada"},
      {XmlMessageDomain::kErrors, 2, XmlTextLanguage::kRussian, "Нотация «{0}» уже объявлена"},
      {XmlMessageDomain::kErrors, 2, XmlTextLanguage::kChinese, "表示法“{0}”已声明"},
      {XmlMessageDomain::kErrors, 2, XmlTextLanguage::kJapanese,
       "表記 '{0}' はすでに宣言されています"},
      {XmlMessageDomain::kValidity, 2, XmlTextLanguage::kItalian, "Elemento sconosciuto '{0}'"},
      {XmlMessageDomain::kValidity, 2, XmlTextLanguage::kSpanish, "Elemento desconocido '{0}'"},
      {XmlMessageDomain::kDom, 3, XmlTextLanguage::kRussian,
       "Значение индекса или размера отрицательно или больше допустимого значения"},
      {XmlMessageDomain::kErrors, 1, XmlTextLanguage::kFrench, "W_Début"},
      {XmlMessageDomain::kErrors, 1, XmlTextLanguage::kGerman, "W_Start"},
      {XmlMessageDomain::kErrors, 287, XmlTextLanguage::kFrench, "F_Fin"},
      // Runs of blanks in the library's text are one blank here.
      {XmlMessageDomain::kExceptions, 129, XmlTextLanguage::kEnglish,
       "invalid quantifier in '{0}'; invalid quantity or missing '}'"},
  };
  for (const auto& row : rows)
    EXPECT_STREQ(xml_parser_text(row.domain, row.id, row.language), row.text) << row.id;
}

TEST_F(XmlParserMessages, EveryLanguageHasEveryTextWithTheEnglishPlaceholders) {
  for (XmlMessageDomain domain : kDomains) {
    for (uint32_t id = 1; id <= xml_domain_size(domain); ++id) {
      const std::string english = xml_parser_text(domain, id, XmlTextLanguage::kEnglish);
      for (XmlTextLanguage language : kLanguages) {
        const char* text = xml_parser_text(domain, id, language);
        ASSERT_NE(text, nullptr);
        EXPECT_FALSE(std::string(text).empty());
        EXPECT_EQ(placeholders(text), placeholders(english))
            << static_cast<int>(domain) << " id " << id << " language "
            << static_cast<int>(language) << ": " << text;
      }
    }
  }
}

// Catches texts left in English by mistake: a text must differ from the English one unless it is
// on the kept list, and a kept one must be identical.
TEST_F(XmlParserMessages, EveryTranslationIsComplete) {
  // Only the lists' marker rows, their fillers and the texts that are a bare
  // placeholder read the same as English (French words the markers too).
  const std::set<std::string> kept = {"W_Start", "W_End", "E_Start", "E_End",
                                      "F_Start", "F_End", "dummy",   "{0}"};
  for (XmlTextLanguage language : kLanguages) {
    // English compared with itself would fail the inequality below for each ordinary text.
    if (language == XmlTextLanguage::kEnglish) continue;
    for (XmlMessageDomain domain : kDomains) {
      for (uint32_t id = 1; id <= xml_domain_size(domain); ++id) {
        const std::string english = xml_parser_text(domain, id, XmlTextLanguage::kEnglish);
        const std::string text = xml_parser_text(domain, id, language);
        // A marker has an underscore as its second character, and the size test guards that
        // access. "W_Start" becomes "W_Début" in French and so must differ, while German keeps it.
        // "dummy" and "{0}" are no markers and stay the same in French too.
        const bool french_marker = language == XmlTextLanguage::kFrench && english.size() > 2 &&
                                   english[1] == '_' && english != "dummy";
        if (kept.count(english) && !french_marker) {
          EXPECT_EQ(text, english) << static_cast<int>(language) << " id " << id;
        } else {
          EXPECT_NE(text, english) << static_cast<int>(language) << " id " << id;
        }
      }
    }
  }
}

// Looks for placeholders in straight quotes in the English text and expects the language's own
// quotes around the same one: '{0}' must appear as “{0}” in Chinese and «{0}» in Russian.
// Placeholders without quotes are not checked.
TEST_F(XmlParserMessages, ChineseAndRussianQuotePlaceholdersTheirOwnWay) {
  static const std::regex kQuoted(R"('(\{[0-3]\})')");
  int quoted = 0;
  for (XmlMessageDomain domain : kDomains) {
    for (uint32_t id = 1; id <= xml_domain_size(domain); ++id) {
      const std::string english = xml_parser_text(domain, id, XmlTextLanguage::kEnglish);
      for (auto it = std::sregex_iterator(english.begin(), english.end(), kQuoted);
           it != std::sregex_iterator(); ++it) {
        // Group 1 is the placeholder without its quotes.
        const std::string placeholder = (*it)[1];
        ++quoted;
        EXPECT_NE(std::string(xml_parser_text(domain, id, XmlTextLanguage::kChinese))
                      .find("“" + placeholder + "”"),
                  std::string::npos)
            << id;
        EXPECT_NE(std::string(xml_parser_text(domain, id, XmlTextLanguage::kRussian))
                      .find("«" + placeholder + "»"),
                  std::string::npos)
            << id;
      }
    }
  }
  // Keeps the test from passing without checking anything, as it would if the expression stopped
  // matching the English texts.
  EXPECT_GT(quoted, 300);
}

// Ties the English table to the installed library: ids, order and wording must agree, so a library
// with other messages fails here. This matters because translate_xml_parser_text() recognises
// messages by their English wording.
TEST_F(XmlParserMessages, EnglishIsTheInstalledLibrarysOwnList) {
  const XMLCh* names[] = {xercesc::XMLUni::fgXMLErrDomain, xercesc::XMLUni::fgExceptDomain,
                          xercesc::XMLUni::fgValidityDomain, xercesc::XMLUni::fgXMLDOMMsgDomain};
  for (int d = 0; d < 4; ++d) {
    // The caller owns the loader the library makes.
    std::unique_ptr<xercesc::XMLMsgLoader> library(XMLPlatformUtils::loadMsgSet(names[d]));
    ASSERT_NE(library, nullptr);
    XmlMessageDomain domain;
    ASSERT_TRUE(xml_domain_from_name(names[d], &domain));
    EXPECT_EQ(domain, kDomains[d]);
    for (uint32_t id = 1; id <= xml_domain_size(domain); ++id) {
      XMLCh buffer[1024];
      // The library's limit leaves out the terminating zero, so a buffer of 1024 is announced as
      // 1023. load_xml_parser_message() differs: its capacity includes the zero.
      ASSERT_TRUE(library->loadMsg(id, buffer, 1023));
      std::string own = xml_text_to_utf8(buffer);
      // Leading blanks are dropped altogether; a text of blanks alone would become empty.
      own.erase(0, own.find_first_not_of(' '));
      std::string squeezed;
      // Appends a character unless it is a blank that follows a blank, so "a   b" becomes "a b". A
      // run at the end shrinks to one blank and is not removed.
      for (char c : own)
        if (c != ' ' || squeezed.empty() || squeezed.back() != ' ') squeezed += c;
      EXPECT_EQ(xml_parser_text(domain, id, XmlTextLanguage::kEnglish), squeezed) << id;
    }
  }
}

// A bare name is accepted, and so is a URI that ends in one. The match is exact: another case, an
// extra letter or a trailing slash is refused. Note that "XML4CErrors" names the exceptions, not
// the errors.
TEST_F(XmlParserMessages, DomainNames) {
  XmlMessageDomain domain;
  EXPECT_TRUE(xml_domain_from_name(u"XML4CErrors", &domain));
  EXPECT_EQ(domain, XmlMessageDomain::kExceptions);
  EXPECT_TRUE(xml_domain_from_name(u"http://apache.org/xml/msgs/XMLDOMMsg", &domain));
  EXPECT_EQ(domain, XmlMessageDomain::kDom);
  for (const char16_t* bad : {u"", u"XMLError", u"XMLErrorsX", u"xmlerrors", u"XMLErrors/"})
    EXPECT_FALSE(xml_domain_from_name(bad, &domain));
}

TEST_F(XmlParserMessages, LoaderServesTheTablesWithReplacementTexts) {
  auto loader = create_xml_parser_message_loader(xercesc::XMLUni::fgXMLErrDomain, 1);
  ASSERT_NE(loader, nullptr);
  XMLCh buffer[256];
  // "n1" takes the place of {0}; the message has no other placeholder, so the remaining texts can
  // be null.
  ASSERT_TRUE(loader->loadMsg(2, buffer, 255, "n1", nullptr, nullptr, nullptr));
  EXPECT_EQ(xml_text_to_utf8(buffer), "Notation 'n1' wurde bereits deklariert");
  EXPECT_FALSE(loader->loadMsg(288, buffer, 255));
  EXPECT_FALSE(loader->loadMsg(0, buffer, 255));
  // An unknown domain gives a null loader, not an exception, so callers have to check the result.
  EXPECT_EQ(create_xml_parser_message_loader(u"NoSuchDomain", 1), nullptr);
}

TEST_F(XmlParserMessages, EveryLoaderServesTheLatestFill) {
  // A loader made before the language is published serves English; the
  // next creation switches every loader.
  auto early =
      create_xml_parser_message_loader(xercesc::XMLUni::fgValidityDomain, kXmlLanguageNotSet);
  ASSERT_NE(early, nullptr);
  XMLCh buffer[256];
  ASSERT_TRUE(early->loadMsg(6, buffer, 255, "href", nullptr, nullptr, nullptr));
  EXPECT_EQ(xml_text_to_utf8(buffer), "missing required attribute 'href'");
  // This loader is for another domain, yet it changes what the validity loader serves: creating
  // one refills the tables of all domains, here with Spanish, index 4.
  auto later = create_xml_parser_message_loader(xercesc::XMLUni::fgXMLErrDomain, 4);
  ASSERT_NE(later, nullptr);
  ASSERT_TRUE(early->loadMsg(6, buffer, 255, "href", nullptr, nullptr, nullptr));
  EXPECT_EQ(xml_text_to_utf8(buffer), "falta el atributo obligatorio 'href'");
  EXPECT_EQ(create_xml_parser_message_loader(nullptr, 1), nullptr);
}

TEST_F(XmlParserMessages, MalformedDocumentReportsInGerman) {
  fill_xml_parser_messages(1);
  const char xml[] = "<?xml version=\"1.0\"?>\n<book>\n  <title>t</titel>\n</book>\n";
  xercesc::SAXParser parser;
  XmlParserErrorListener listener;
  parser.setErrorHandler(&listener);
  // The source reads the array in place, so it must live until the parse ends. The size leaves out
  // the literal's terminating zero, which would otherwise be read as a character after the root
  // element.
  xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml), sizeof xml - 1,
                                    "book.fb2");
  parser.parse(source);
  // Must stop the test when nothing was reported, because front() on an empty list is undefined.
  ASSERT_FALSE(listener.reports().empty());
  const XmlParserReport& report = listener.reports().front();
  EXPECT_EQ(report.kind, XmlParserReport::kFatal);
  EXPECT_EQ(report.line, 3u);
  EXPECT_EQ(report.text, "Ende des Tags 'title' erwartet");
}

// Works backwards from a finished English message: it is matched against the English texts, the
// words standing in for the placeholders are taken out, here n, and they are put into the text of
// the filled language.
TEST_F(XmlParserMessages, TextRecovery) {
  fill_xml_parser_messages(2);
  EXPECT_EQ(translate_xml_parser_text("notation 'n' has already been declared"),
            "La notation 'n' a déjà été déclarée");
  // Blank runs in a library text are matched as one blank.
  EXPECT_EQ(translate_xml_parser_text("notation  'n' has already   been declared"),
            "La notation 'n' a déjà été déclarée");
  // Text that matches no message comes back unchanged, so a caller can pass in anything without
  // losing it.
  for (const char* unknown : {"", "something else entirely", "{0}"})
    EXPECT_EQ(translate_xml_parser_text(unknown), unknown);
}
