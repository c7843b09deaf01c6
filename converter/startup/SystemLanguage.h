// The user's language as the converter first guesses it, before "-locale"
// is seen: the language of the locale identifier that the environment
// names.
//
// Thread safety: reads the environment only; any thread.
#pragma once

#include <cstdint>

#include "messages/LanguageErrorMessages.h"

// The identifier of the user's locale for messages (for example "de_DE"
// or "pt_BR.UTF-8"): the value of the first of the environment variables
// "LC_ALL", "LC_MESSAGES" and "LANG" that is set and not empty; null when
// none is.
const char* f_get_locale_identifier();

// The catalogue language of the user's locale: the identifier beginning,
// ASCII case ignored, with "de" 1, "fr" 2, "it" 3, "es" 4, "zh" 5, "ja" 7,
// "pt" 9 or "ru" 10 (tested in that order); 0 (English) for any other
// identifier or none.
LanguageIndex f_get_system_language();

// The same test on a given identifier (null: none).
LanguageIndex f_language_of_locale(const char* identifier);
