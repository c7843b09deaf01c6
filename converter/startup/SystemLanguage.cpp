#include "converter/startup/SystemLanguage.h"

#include <cstdlib>

#include "Unicode/String.h"

namespace {

struct SLocaleLanguage {
  const char* prefix;
  LanguageIndex language;
};

constexpr SLocaleLanguage kgLocaleLanguages[] = {
    {"de", kLanguageGerman},     {"fr", kLanguageFrench},  {"it", kLanguageItalian},
    {"es", kLanguageSpanish},    {"zh", kLanguageChinese}, {"ja", kLanguageJapanese},
    {"pt", kLanguagePortuguese}, {"ru", kLanguageRussian},
};

}  // namespace

const char* f_get_locale_identifier() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return nullptr;
}

LanguageIndex f_language_of_locale(const char* identifier) {
  const String text(identifier, String::ENC_SYSTEM);
  for (const SLocaleLanguage& row : kgLocaleLanguages)
    if (text.starts_with(row.prefix)) return row.language;
  return kLanguageEnglish;
}

LanguageIndex f_get_system_language() {
  return f_language_of_locale(f_get_locale_identifier());
}
