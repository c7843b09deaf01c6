// The CJK margin scripts print their numbers with a decimal point under a
// numeric locale that writes a comma, and leave the caller's locale as it
// was, whatever the length of its name. The German locale is compiled into
// a scratch LOCPATH so that the test needs no locale installed system-wide.
#include <glib.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ExpectedScripts.h"
#include "TakenScript.h"
#include "hooks/CJKLanguageOptions.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"

namespace {

const char kGerman[] = "de_DE.UTF-8";
// Longer than 31 characters: a copy of the name cut there would name
// another locale.
const char kLongGerman[] = "de_DE.UTF-8@withaverylongmodifiername";

std::string printedHalf() {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", 0.5);
  return text;
}

// The locales are compiled once for the suite.
class MarginScriptLocale : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!testsupport::tool_available("localedef")) return;
    folder_ = new testsupport::ScratchFolder("margin-locale");
    const std::string german = folder_->file(kGerman);
    // localedef exits 1 on warnings about the source data; the locale is
    // still written.
    testsupport::run_command("localedef -i de_DE -f UTF-8 " + testsupport::quoted(german) +
                             " >/dev/null 2>&1");
    std::error_code failed;
    if (std::filesystem::exists(german + "/LC_NUMERIC"))
      std::filesystem::copy(german, folder_->file(kLongGerman),
                            std::filesystem::copy_options::recursive, failed);
    made_ = !failed && std::filesystem::exists(folder_->file(kLongGerman) + "/LC_NUMERIC");
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
    if (!testsupport::tool_available("localedef")) GTEST_SKIP() << "localedef is not installed";
    ASSERT_TRUE(made_) << "localedef made no German locale";
    const char* old = getenv("LOCPATH");
    if (old) savedLocpath_ = old, hadLocpath_ = true;
    setenv("LOCPATH", folder_->path().c_str(), 1);
    savedNumeric_ = setlocale(LC_NUMERIC, nullptr);
  }
  void TearDown() override {
    if (!savedNumeric_.empty()) setlocale(LC_NUMERIC, savedNumeric_.c_str());
    if (hadLocpath_)
      setenv("LOCPATH", savedLocpath_.c_str(), 1);
    else
      unsetenv("LOCPATH");
  }

  static testsupport::ScratchFolder* folder_;
  static bool made_;
  std::string savedLocpath_, savedNumeric_;
  bool hadLocpath_ = false;
};

testsupport::ScratchFolder* MarginScriptLocale::folder_ = nullptr;
bool MarginScriptLocale::made_ = false;

TEST_F(MarginScriptLocale, DecimalCommaLocalePrintsAPoint) {
  for (const char* name : {kGerman, kLongGerman}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(setlocale(LC_NUMERIC, name));
    ASSERT_EQ(printedHalf(), "0,50");
    JapaneseLanguageOptions japanese("ja");
    ChineseLanguageOptions chinese("zh");
    const std::string ja = expected_scripts::taken(japanese.marginScript(10, 10, 20));
    const std::string zh = expected_scripts::taken(chinese.marginScript(10, 10, 20));
    for (const std::string* script : {&ja, &zh}) {
      EXPECT_NE(script->find("var minMarginSize = 0.50;\n"), std::string::npos);
      EXPECT_EQ(script->find("0,50"), std::string::npos);
    }
    EXPECT_NE(ja.find("Math.floor(0.50 * fontSizePX)"), std::string::npos);
    // The process keeps its locale, under its whole name.
    EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), name);
    EXPECT_EQ(printedHalf(), "0,50");
  }
}

TEST_F(MarginScriptLocale, ThreadLocaleComesBack) {
  // The thread's own locale, copied from the process's German one (glibc's
  // newlocale keeps a copy of LOCPATH for good).
  ASSERT_TRUE(setlocale(LC_NUMERIC, kLongGerman));
  locale_t german = duplocale(LC_GLOBAL_LOCALE);
  ASSERT_TRUE(german);
  ASSERT_TRUE(setlocale(LC_NUMERIC, "C"));
  locale_t before = uselocale(german);
  JapaneseLanguageOptions japanese("ja");
  const std::string ja = expected_scripts::taken(japanese.marginScript(10, 10, 20));
  EXPECT_NE(ja.find("var minMarginSize = 0.50;\n"), std::string::npos);
  EXPECT_EQ(uselocale(static_cast<locale_t>(0)), german);
  EXPECT_EQ(printedHalf(), "0,50");
  uselocale(before);
  freelocale(german);
}

}  // namespace
