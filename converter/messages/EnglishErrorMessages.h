// The English catalogue and the English tables it installs.
//
// The tables are constant data with static lifetime; other languages'
// catalogues may point at them for the slots they keep in English. The
// record tables are sorted by code; the prefix, fragment and line tables
// are indexed like the catalogue's slots (category, position or line).
#pragma once

#include "messages/LanguageErrorMessages.h"

class EnglishErrorMessages : public LanguageErrorMessages {
 public:
  void load() override;
};

inline constexpr int32_t kEnglishErrorCount = 291;
inline constexpr int32_t kEnglishWarningCount = 160;
inline constexpr int32_t kEnglishInfoCount = 126;
inline constexpr int32_t kEnglishErrorPrefixCount = 30;
inline constexpr int32_t kEnglishWarningPrefixCount = 30;
inline constexpr int32_t kEnglishInfoPrefixCount = 17;
inline constexpr int32_t kEnglishFragmentCount = 41;
inline constexpr int32_t kEnglishReleaseNotesCount = 2;
inline constexpr int32_t kEnglishBannerLineCount = 7;
inline constexpr int32_t kEnglishUsageLineCount = 19;

extern const MessageEntry kEnglishErrors[kEnglishErrorCount];
extern const MessageEntry kEnglishWarnings[kEnglishWarningCount];
extern const MessageEntry kEnglishInfos[kEnglishInfoCount];
extern const char* const kEnglishErrorPrefixes[kEnglishErrorPrefixCount];
extern const char* const kEnglishWarningPrefixes[kEnglishWarningPrefixCount];
extern const char* const kEnglishInfoPrefixes[kEnglishInfoPrefixCount];
extern const char* const kEnglishFragments[kEnglishFragmentCount];
extern const char* const kEnglishReleaseNotes[kEnglishReleaseNotesCount];
extern const char* const kEnglishBannerLines[kEnglishBannerLineCount];
extern const char* const kEnglishUsageLines[kEnglishUsageLineCount];

// All English tables together, as load() installs them.
extern const CatalogueTexts kEnglishTexts;
