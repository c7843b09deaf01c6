// bookview hooks-lang: the language options the reader would publish for a
// locale: their kind, language code, plain options and scripts.
#include <glib.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Subcommands.h"
#include "hooks/CJKLanguageOptions.h"

namespace {

// The margins the scripts are shown with: left, right and top, in pixels.
constexpr int kLeftMargin = 10, kRightMargin = 10, kTopMargin = 20;

// The options object made for a locale is queried getter by getter and printed as tab-separated
// rows: kind and language first, then plain options, then scripts. Here the first predicate that
// holds names the kind, in the order Japanese, Chinese, English, with the base name when none
// does. Texts are escaped on the way out so that each stays on one row.
const char* kindName(const LanguageOptions& options) {
  if (options.isJapanese()) return "JapaneseLanguageOptions";
  if (options.isChinese()) return "ChineseLanguageOptions";
  if (options.isEnglish()) return "EnglishLanguageOptions";
  return "LanguageOptions";
}

// Tabs, line ends and backslashes escaped as bookdump writes texts.
std::string escaped(const char* text) {
  std::string out;
  // Stops at the terminating zero, so text must not be null. A script of two lines comes out as a
  // single row with \n between them, and bytes outside the four cases pass unchanged.
  for (const char* p = text; *p; ++p) {
    switch (*p) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += *p;
    }
  }
  return out;
}

// The getter's return type picks the overload. An int or a double would be ambiguous and not
// compile, but a pointer would convert to bool and silently land here.
void option(const char* name, bool value) {
  std::printf("option\t%s\t%s\n", name, value ? "true" : "false");
}

void option(const char* name, float value) {
  // %g keeps six significant digits and drops trailing zeros, so 0.50 prints as 0.5 and 20.0 as
  // 20.
  std::printf("option\t%s\t%g\n", name, static_cast<double>(value));
}

void script(const char* name, const char* text) {
  std::printf("script\t%s\t%s\n", name, escaped(text).c_str());
}

}  // namespace

const char* const kHooksLangUsage =
    "hooks-lang LOCALE   the language options of a book in LOCALE: kind NAME, language CODE, "
    "then option NAME VALUE for each plain option and script NAME TEXT for each script "
    "(margins 10, 10 and 20 pixels; \\t \\n \\r \\\\ escaped), tab-separated";

int bookview_hooks_lang(int argc, char** argv) {
  // argv[0] is the subcommand's own name, so 2 means exactly one locale was given.
  if (argc != 2) {
    std::fprintf(stderr, "usage: bookview hooks-lang LOCALE\n");
    return 2;
  }
  // The object is owned here, and the texts its getters return are printed while it is still
  // alive.
  std::unique_ptr<LanguageOptions> options(LanguageOptions::getOptionsFor(argv[1]));
  std::printf("kind\t%s\n", kindName(*options));
  std::printf("language\t%s\n", escaped(options->getLanguage()).c_str());
  option("isEnglish", options->isEnglish());
  option("isJapanese", options->isJapanese());
  option("isChinese", options->isChinese());
  option("characterElements", options->characterElements());
  option("tavo7Compatibility", options->tavo7Compatibility());
  option("hangingPunctuation", options->hangingPunctuation());
  option("complexSegmentation", options->complexSegmentation());
  option("logicalTopMinimumMargin", options->logicalTopMinimumMargin());
  option("justificationThresholdPercent", options->justificationThresholdPercent());
  option("hasExtraJustificationCases", options->hasExtraJustificationCases());
  option("textDecorationAtHeight", options->textDecorationAtHeight());
  option("adjustCJKAdvanceWidth", options->adjustCJKAdvanceWidth());
  char* margins = options->marginScript(kLeftMargin, kRightMargin, kTopMargin);
  script("marginScript", margins);
  // The margin script is built for the given margins and belongs to the caller, to be released
  // with GLib's g_free once printed. The other scripts are not freed here.
  g_free(margins);
  script("linkStyleScript", options->linkStyleScript());
  script("lineSpacingScript", options->lineSpacingScript());
  script("defaultJustificationScript", options->defaultJustificationScript());
  return 0;
}
