// The XSLT processor's message table and loader, and the processor's
// problems worded in the converter's language through a real transform.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <xalanc/XalanTransformer/XalanTransformer.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "messages/XalanMessageLayer.h"
#include "messages/XercesMessageLayer.h"
#include "messages/XsltMessages.h"

namespace {

// The texts are looked up by these enumerators, while fill_xslt_messages() takes a numeric index;
// the buffer test below translates from one to the other.
constexpr XmlTextLanguage kLanguages[] = {
    XmlTextLanguage::kEnglish,  XmlTextLanguage::kGerman,     XmlTextLanguage::kFrench,
    XmlTextLanguage::kItalian,  XmlTextLanguage::kSpanish,    XmlTextLanguage::kChinese,
    XmlTextLanguage::kJapanese, XmlTextLanguage::kPortuguese, XmlTextLanguage::kRussian};

// Compares by number only: a translation may reorder or repeat placeholders, but not lose or
// invent one.
std::set<std::string> placeholders(const std::string& text) {
  std::set<std::string> found;
  static const std::regex kPlaceholder(R"(\{[0-3]\})");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kPlaceholder);
       it != std::sregex_iterator(); ++it)
    found.insert(it->str());
  return found;
}

// Sets up both libraries for the suite and, after each test, undoes the process-wide state: the
// single loader and the two filled message tables.
class XsltMessages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The parser library has to come first, because the XSLT processor is built on it and expects
    // it to be initialised.
    xercesc::XMLPlatformUtils::Initialize();
    xalanc::XalanTransformer::initialize();
  }
  void TearDown() override {
    // Without this, the next test to create a loader would get the old one with its old language.
    // It also runs after tests that made no loader, so destroying must be harmless when there is
    // none.
    destroy_xslt_message_loader();
    fill_xslt_messages(kXmlLanguageNotSet);
    // Some tests here fill the parser's table as well, since the processor passes on parser
    // messages, so both tables go back to the default.
    fill_xml_parser_messages(kXmlLanguageNotSet);
  }
};

}  // namespace

// Codes count from zero, unlike the parser's ids, so the count itself is the first code refused. A
// refusal leaves the pointer untouched.
TEST_F(XsltMessages, FindServesEveryCodeAndRefusesThePastEnd) {
  fill_xslt_messages(0);
  const char* text = "untouched";
  EXPECT_FALSE(find_xslt_message(kXsltMessageCount, &text));
  EXPECT_FALSE(find_xslt_message(0xFFFFFFFFu, &text));
  EXPECT_STREQ(text, "untouched");
  for (uint32_t code = 0; code < kXsltMessageCount; ++code) {
    ASSERT_TRUE(find_xslt_message(code, &text));
    ASSERT_NE(text, nullptr);
  }
}

TEST_F(XsltMessages, LanguageIndexChoosesTheTexts) {
  const struct {
    int32_t a;
    int32_t b;
  } same[] = {{5, 6}, {7, 8}, {0, 11}, {0, -4}, {0, 12}};
  for (const auto& pair : same) {
    for (uint32_t code = 0; code < kXsltMessageCount; ++code) {
      const char* first = nullptr;
      const char* second = nullptr;
      fill_xslt_messages(pair.a);
      ASSERT_TRUE(find_xslt_message(code, &first));
      fill_xslt_messages(pair.b);
      ASSERT_TRUE(find_xslt_message(code, &second));
      // Compares addresses: both fills must hand out the same stored string, not merely equal
      // words.
      ASSERT_EQ(first, second) << pair.a << "/" << pair.b << " code " << code;
    }
  }
}

TEST_F(XsltMessages, FixedTexts) {
  const struct {
    uint32_t code;
    XmlTextLanguage language;
    const char* text;
  } rows[] = {
      {0, XmlTextLanguage::kEnglish, "The system error code (errno) is {0}."},
      {0, XmlTextLanguage::kGerman, "Der Systemfehlercode (errno) ist {0}."},
      {0, XmlTextLanguage::kFrench, "Le code d'erreur du système (errno) est {0}."},
      {0, XmlTextLanguage::kItalian, "Il codice errore del sistema (nerr) è {0}."},
      {0, XmlTextLanguage::kSpanish, "El código de error del sistema (errno) es {0}."},
      {0, XmlTextLanguage::kChinese, "系统错误代码 (errno) 为 {0}。"},
      {0, XmlTextLanguage::kJapanese, "システムエラーコード（errno）は {0} です。"},
      {0, XmlTextLanguage::kPortuguese, "O código de erro do sistema (n.º de erro) é {0}."},
      {0, XmlTextLanguage::kRussian, "Код системной ошибки (errno): {0}."},
      {1, XmlTextLanguage::kGerman, "Die Enkodierung '{0}' wird nicht unterstützt."},
      {1, XmlTextLanguage::kRussian, "Encoding «{0}» не поддерживается."},
      {195, XmlTextLanguage::kEnglish,
       "Expected a token but reached the end of the expression instead."},
      {196, XmlTextLanguage::kEnglish,
       "The Unicode code point '{0}' is not a legal XML {1} character."},
      {196, XmlTextLanguage::kFrench,
       "Le point de code Unicode '{0}' n'est pas un caractère XML {1} légal."},
      {196, XmlTextLanguage::kJapanese,
       "Unicode コードポイント '{0}' は合法な XML {1} 文字ではありません。"},
  };
  for (const auto& row : rows) EXPECT_STREQ(xslt_text(row.code, row.language), row.text);
  // Past the end the direct lookup returns null, where find_xslt_message() returns false.
  EXPECT_EQ(xslt_text(kXsltMessageCount, XmlTextLanguage::kEnglish), nullptr);
}

TEST_F(XsltMessages, EveryTextFitsTheProcessorsBufferWithItsPlaceholders) {
  for (XmlTextLanguage language : kLanguages) {
    // Turns the enumerator into the index that fill_xslt_messages() expects. Indexes 6 and 8 are
    // not needed because they repeat 5 and 7. A language added to kLanguages needs a case here:
    // the default would fill index 0, and the buffer check would then measure the wrong texts.
    fill_xslt_messages(static_cast<int32_t>(language) == 0 ? 0 : [language] {
      switch (language) {
        case XmlTextLanguage::kGerman:
          return 1;
        case XmlTextLanguage::kFrench:
          return 2;
        case XmlTextLanguage::kItalian:
          return 3;
        case XmlTextLanguage::kSpanish:
          return 4;
        case XmlTextLanguage::kChinese:
          return 5;
        case XmlTextLanguage::kJapanese:
          return 7;
        case XmlTextLanguage::kPortuguese:
          return 9;
        case XmlTextLanguage::kRussian:
          return 10;
        default:
          return 0;
      }
    }());
    for (uint32_t code = 0; code < kXsltMessageCount; ++code) {
      // Takes the language directly, while the load below uses whatever was filled last; the fill
      // above keeps the two on the same language.
      const char* text = xslt_text(code, language);
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(placeholders(text), placeholders(xslt_text(code, XmlTextLanguage::kEnglish)))
          << static_cast<int>(language) << " code " << code << ": " << text;
      // The capacity includes the terminating zero, so a text may have at most 1023 UTF-16 units.
      char16_t buffer[1024];
      EXPECT_TRUE(load_xslt_message(code, buffer, 1024)) << code;
    }
  }
}

// Works in both directions: a listed code must read exactly as in English and an unlisted one must
// differ. Code 47 is listed for French alone, so a French rewording of it fails here, and so does
// a German text left in English.
TEST_F(XsltMessages, EveryTranslationIsComplete) {
  // Texts that read the same in a language: the attribute and pattern
  // echoes in every language, and a few words a language shares with
  // English.
  const struct {
    XmlTextLanguage language;
    std::set<uint32_t> same;
  } languages[] = {
      {XmlTextLanguage::kGerman, {54, 120}},
      {XmlTextLanguage::kFrench, {47, 54, 120, 164, 165}},
      {XmlTextLanguage::kItalian, {54, 120}},
      {XmlTextLanguage::kSpanish, {54, 120, 184}},
      {XmlTextLanguage::kChinese, {54, 120}},
      {XmlTextLanguage::kJapanese, {54, 120}},
      {XmlTextLanguage::kPortuguese, {54, 120}},
      {XmlTextLanguage::kRussian, {54, 120}},
  };
  for (const auto& l : languages) {
    for (uint32_t code = 0; code < kXsltMessageCount; ++code) {
      const std::string english = xslt_text(code, XmlTextLanguage::kEnglish);
      EXPECT_EQ(english == xslt_text(code, l.language), l.same.count(code) == 1)
          << static_cast<int>(l.language) << " code " << code;
    }
  }
}

// The text has 26 UTF-16 units, so 26 is refused for want of the zero and 27 is accepted.
TEST_F(XsltMessages, LoadNeedsRoomForTheTerminatingZero) {
  fill_xslt_messages(7);
  const std::u16string expected = u"システムエラーコード（errno）は {0} です。";
  const std::size_t n = expected.size();
  const struct {
    std::size_t capacity;
    bool fits;
  } cases[] = {{0, false}, {n - 1, false}, {n, false}, {n + 1, true}, {n + 2, true}};
  for (const auto& c : cases) {
    std::u16string buffer(64, u'#');
    EXPECT_EQ(load_xslt_message(0, buffer.data(), c.capacity), c.fits) << c.capacity;
    if (c.fits) {
      // The appended zero is part of the comparison, as these strings carry their length; a
      // missing terminator would show up as a '#'.
      EXPECT_EQ(buffer.substr(0, n + 1), expected + u'\0');
    } else {
      // A refused load writes nothing, not even a shortened text.
      EXPECT_EQ(buffer, std::u16string(64, u'#'));
    }
  }
  std::u16string buffer(64, u'#');
  EXPECT_FALSE(load_xslt_message(kXsltMessageCount, buffer.data(), 64));
}

TEST_F(XsltMessages, OneLoaderPerProcessFilledOnce) {
  XalanLocalizedMsgLoader* first = create_xslt_message_loader(1);
  ASSERT_NE(first, nullptr);
  // A second set-up without a termination keeps the loader and its texts.
  EXPECT_EQ(create_xslt_message_loader(2), first);
  xalanc::XalanDOMChar buffer[256];
  // This message is code 0 of the table. No replacement texts are given, so {0} stays in the
  // result.
  ASSERT_TRUE(first->loadMsg(xalanc::XalanMessages::SystemErrorCode_1Param, buffer, 256));
  EXPECT_EQ(xml_text_to_utf8(buffer), "Der Systemfehlercode (errno) ist {0}.");
  // From here on the first pointer must not be used. The new loader's address is not compared with
  // it either, as the memory may be handed out again.
  destroy_xslt_message_loader();
  XalanLocalizedMsgLoader* second = create_xslt_message_loader(2);
  ASSERT_TRUE(second->loadMsg(xalanc::XalanMessages::SystemErrorCode_1Param, buffer, 256));
  EXPECT_EQ(xml_text_to_utf8(buffer), "Le code d'erreur du système (errno) est {0}.");
}

// substring() without arguments is an error in the stylesheet. It is checked by two routes: the
// transformer's last error, which is translated here, and the listener, whose stored text is
// already in German.
TEST_F(XsltMessages, TransformProblemsInGerman) {
  fill_xslt_messages(1);
  fill_xml_parser_messages(1);
  const char stylesheet[] =
      "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
      "<xsl:template match=\"/\"><out><xsl:value-of select=\"substring()\"/></out>"
      "</xsl:template>\n</xsl:stylesheet>\n";
  const char source[] = "<book><title>t</title></book>";
  xalanc::XalanTransformer transformer;
  XsltProblemListener listener;
  transformer.setProblemListener(&listener);
  std::istringstream sheet_in(stylesheet);
  std::istringstream source_in(source);
  std::ostringstream out;
  // The document comes first and the stylesheet second. A failure is reported through a nonzero
  // result, not an exception.
  const int result =
      transformer.transform(xalanc::XSLTInputSource(source_in), xalanc::XSLTInputSource(sheet_in),
                            xalanc::XSLTResultTarget(out));
  EXPECT_NE(result, 0);
  // The exception text: its type, the message and where it occurred.
  EXPECT_EQ(translate_xslt_text(transformer.getLastError()),
            "XSLTProcessorException: Die Funktion 'substring()' benötigt zwei oder drei "
            "Argumente. (Aufgetreten in einer unbekannten Entität, in Zeile 2, Spalte 66.)");
  // Must hold before front() is used, and shows that the one mistake is reported once.
  ASSERT_EQ(listener.problems().size(), 1u);
  const XsltProblem& problem = listener.problems().front();
  EXPECT_EQ(problem.text, "Die Funktion 'substring()' benötigt zwei oder drei Argumente.");
  EXPECT_EQ(problem.classification, xalanc::ProblemListenerBase::eError);
  EXPECT_EQ(problem.line, 2u);
  EXPECT_EQ(problem.column, 66u);
}

// The processor's own messages are tried, then the parser's, and a text known to neither is
// returned as it came. Both tables are filled, as each words its own messages.
TEST_F(XsltMessages, TextRecoveryFallsBackToTheParserAndToEnglish) {
  fill_xslt_messages(2);
  fill_xml_parser_messages(2);
  EXPECT_EQ(translate_xslt_text("The variable 'v' is not defined."),
            "La variable 'v' n'est pas définie.");
  // Two placeholders are recovered, and a value may contain blanks: 'a b' is carried over whole.
  EXPECT_EQ(translate_xslt_text("Cannot convert 'a b' to 'number'."),
            "Impossible de convertir 'a b' en 'number'.");
  // A parser message passed on by the processor.
  EXPECT_EQ(translate_xslt_text("notation 'n' has already been declared"),
            "La notation 'n' a déjà été déclarée");
  // The last three resemble an exception text, with a type in front and a bracket behind, complete
  // or cut short. As the middle is no known message, nothing may be stripped from them.
  for (const char* unknown : {"", "nothing known", "X: y (z)", ": (", "A: B ("})
    EXPECT_EQ(translate_xslt_text(unknown), unknown);
}
