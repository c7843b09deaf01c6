// The scripts the reader runs in each laid-out document, as the language
// options hand them out (the margin scripts are printf formats).
#pragma once

namespace LanguageScripts {

extern const char kBase[];
extern const char kCjkBase[];
extern const char kChineseMargin[];
extern const char kJapaneseMargin[];
extern const char kLinkStyle[];
extern const char kJapaneseLinkStyle[];
extern const char kJapaneseLineSpacing[];
extern const char kJustification[];
extern const char kChineseLineSpacing[];

}  // namespace LanguageScripts
