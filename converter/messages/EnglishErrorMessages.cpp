#include "messages/EnglishErrorMessages.h"

// constinit: usable from other static initialisers, whatever their order.
constinit const CatalogueTexts kEnglishTexts = {
    kEnglishErrors,          kEnglishWarnings,     kEnglishInfos,     kEnglishErrorPrefixes,
    kEnglishWarningPrefixes, kEnglishInfoPrefixes, kEnglishFragments, kEnglishReleaseNotes,
    kEnglishBannerLines,     kEnglishUsageLines,
};

void EnglishErrorMessages::load() {
  install(kEnglishTexts);
}
