/*
 * Checks how a locale identifier becomes a language index, first from a given string and then from
 * the environment, where 0 is the result for anything not recognised.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "PlatformTestSupport.h"
#include "converter/startup/SystemLanguage.h"

using platform_test::ScopedEnv;

namespace {

TEST(SystemLanguageTest, LanguageOfALocaleIdentifier) {
  // Territory, character set, modifier and letter case do not alter the result: "fr_CA.UTF-8"
  // gives 2 and "ZH-Hans" gives 5.
  const struct {
    const char* identifier;
    LanguageIndex language;
  } cases[] = {
      {"de_DE", 1},   {"fr_CA.UTF-8", 2},
      {"it", 3},      {"es_ES@euro", 4},
      {"ZH-Hans", 5}, {"ja_JP", 7},
      {"pt_BR", 9},   {"ru_RU.KOI8-R", 10},
      {"sv_SE", 0},   {"en_US", 0},
      {"C", 0},       {"POSIX", 0},
      {"d", 0},       {"", 0},
      {nullptr, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(f_language_of_locale(c.identifier), c.language)
        << (c.identifier ? c.identifier : "(none)");
}

TEST(SystemLanguageTest, EnvironmentIsReadInItsOrder) {
  const struct {
    std::optional<std::string> lc_all, lc_messages, lang;
    LanguageIndex language;
  } cases[] = {
      {"fr_FR", "de_DE", "it_IT", 2},
      {std::nullopt, "de_DE", "it_IT", 1},
      {"", "de_DE", "it_IT", 1},  // an empty value counts as unset
      {std::nullopt, std::nullopt, "pt_PT.UTF-8", 9},
      {std::nullopt, std::nullopt, std::nullopt, 0},
      {"C.UTF-8", "de_DE", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    // The first non-empty variable decides even when it yields 0: "C.UTF-8" does not fall through
    // to "de_DE".
    ScopedEnv a("LC_ALL", c.lc_all), b("LC_MESSAGES", c.lc_messages), d("LANG", c.lang);
    EXPECT_EQ(f_get_system_language(), c.language);
  }
}

}  // namespace
