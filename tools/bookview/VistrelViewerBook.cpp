/*
 * Turns NAME=VALUE arguments into the viewer's settings record and opens a version-8 book with
 * them. A table ties each setting name to a member of the record and a kind of value;
 * applyVistrelSetting looks the name up and applyField parses by kind and stores through the
 * member pointer. The finished options then go to openViewerBook, which measures the book's
 * positions and builds the view and its loader. It shows no page itself: turning to one is left to
 * the caller.
 */
#include "VistrelViewerBook.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Vistrel/SdkFragmentLoader.h"
#include "VistrelBook.h"

namespace bookview {

namespace {

using S = WebCoreRenderingSettings;

// Picks both the parser and the member pointer that applyField uses; a field whose kind and
// pointer disagree would be written through a null member pointer.
enum class Kind { kInt, kFloat, kBool, kText, kColor };

// One settings field: exactly one of the member pointers is set, by kind.
struct VistrelField {
  const char* name;
  Kind kind;
  int S::*integer = nullptr;
  float S::*number = nullptr;
  bool S::*flag = nullptr;
  char* S::*text = nullptr;
  WebCoreColor S::*colour = nullptr;
};

// Builds a table row whose kind and member pointer match. The pointer is assigned by name because
// a third value in the braces would always go to integer, the first pointer in the struct.
VistrelField intField(const char* name, int S::*member) {
  VistrelField field{name, Kind::kInt};
  field.integer = member;
  return field;
}
VistrelField textField(const char* name, char* S::*member) {
  VistrelField field{name, Kind::kText};
  field.text = member;
  return field;
}
VistrelField colourField(const char* name, WebCoreColor S::*member) {
  VistrelField field{name, Kind::kColor};
  field.colour = member;
  return field;
}

// The only float in the table, so it is built in place instead of through a helper. The table
// takes a copy of it.
const VistrelField& scaleField() {
  static VistrelField field = [] {
    VistrelField f{"scale", Kind::kFloat};
    f.number = &S::scale;
    return f;
  }();
  return field;
}

const VistrelField& alignmentEnforcedField() {
  static VistrelField field = [] {
    VistrelField f{"pageAlignmentEnforced", Kind::kBool};
    f.flag = &S::pageAlignmentEnforced;
    return f;
  }();
  return field;
}

// The record's fields in record order.
const std::vector<VistrelField>& vistrelFields() {
  // Built once, on first use. To add a setting, add a row here: parsing, lookup and the printed
  // names all follow this list.
  static const std::vector<VistrelField> fields = {
      intField("width", &S::width),
      intField("height", &S::height),
      intField("originalWidth", &S::originalWidth),
      intField("originalHeight", &S::originalHeight),
      intField("textAlignment", &S::textAlignment),
      intField("additionalLineSpacing", &S::additionalLineSpacing),
      colourField("textColor", &S::textColor),
      colourField("backgroundColor", &S::backgroundColor),
      textField("linkColor", &S::linkColor),
      intField("fontSize", &S::fontSize),
      textField("defaultFontFace", &S::defaultFontFace),
      textField("defaultSansSerifFontFace", &S::defaultSansSerifFontFace),
      textField("defaultMonospaceFontFace", &S::defaultMonospaceFontFace),
      textField("defaultFallbackFontFace", &S::defaultFallbackFontFace),
      scaleField(),
      intField("subpixelRendering", &S::subpixelRendering),
      intField("columnCount", &S::columnCount),
      intField("spaceBetweenColumns", &S::spaceBetweenColumns),
      textField("fontConfigurationFile", &S::fontConfigurationFile),
      textField("fallbackFontConfigurationFile", &S::fallbackFontConfigurationFile),
      intField("colorMode", &S::colorMode),
      alignmentEnforcedField(),
  };
  return fields;
}

bool readInteger(const char* text, long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtol(text, &end, 10);
  // The empty text and trailing characters as in "12px" are refused. The range test matters where
  // long is 64 bits wide: 2147483648 parses without an error there but does not fit an int.
  return *text && !*end && errno == 0 && out >= INT_MIN && out <= INT_MAX;
}

bool readColour(const char* text, WebCoreColor& out) {
  if (std::strlen(text) != 7 || text[0] != '#') return false;
  // strtoul alone would accept a sign, a space or a 0x prefix, so "#0x1234" has to be stopped
  // here.
  for (int i = 1; i < 7; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  const unsigned long value = std::strtoul(text + 1, nullptr, 16);
  // The casts keep the low eight bits: "#102030" gives 0x10 after the shift by 16, 0x20 out of
  // 0x1020, and 0x30.
  out.red = static_cast<uint8_t>(value >> 16);
  out.green = static_cast<uint8_t>(value >> 8);
  out.blue = static_cast<uint8_t>(value);
  out.createColorString();
  return true;
}

// Only "-" gives null; an empty value, as in "defaultFontFace=", becomes an empty string.
char* copyText(const char* text) {
  if (!std::strcmp(text, "-")) return nullptr;
  char* copy = new char[std::strlen(text) + 1];
  std::strcpy(copy, text);
  return copy;
}

bool applyField(S& settings, const VistrelField& field, const char* value) {
  long integer = 0;
  switch (field.kind) {
    case Kind::kInt:
      if (!readInteger(value, integer)) return false;
      settings.*field.integer = static_cast<int>(integer);
      return true;
    case Kind::kBool:
      if (std::strcmp(value, "0") && std::strcmp(value, "1")) return false;
      settings.*field.flag = *value == '1';
      return true;
    case Kind::kFloat: {
      char* end = nullptr;
      errno = 0;
      const double number = std::strtod(value, &end);
      // Besides malformed text this refuses "inf" and "nan", which strtod reads as numbers, and
      // values beyond the range of double, which set errno.
      if (!*value || *end || errno || !std::isfinite(number)) return false;
      settings.*field.number = static_cast<float>(number);
      return true;
    }
    case Kind::kColor:
      return readColour(value, settings.*field.colour);
    case Kind::kText:
      // The old text is released first, so a setting given twice keeps the last value. The member
      // must hold null or memory from new[].
      delete[](settings.*field.text);
      settings.*field.text = copyText(value);
      return true;
  }
  return false;
}

}  // namespace

bool applyVistrelSetting(VistrelOptions& options, const char* argument, std::string& error) {
  // Splits at the first equals sign, so the value may contain more of them.
  const char* equals = std::strchr(argument, '=');
  if (!equals || equals == argument) {
    error = std::string("not NAME=VALUE: ") + argument;
    return false;
  }
  const std::string name(argument, equals);
  const char* value = equals + 1;
  // These two live in VistrelOptions and not in the record, so they are handled before the table.
  // An empty language means the book's own.
  if (!strcasecmp(name.c_str(), "language")) {
    options.language = value;
    return true;
  }
  if (!strcasecmp(name.c_str(), "fixedLayout")) {
    if (std::strcmp(value, "0") && std::strcmp(value, "1")) {
      error = "fixedLayout takes 0 or 1";
      return false;
    }
    options.fixedLayout = *value == '1';
    return true;
  }
  for (const VistrelField& field : vistrelFields()) {
    // strcasecmp gives 0 for a match, so this skips the rows that differ.
    if (strcasecmp(name.c_str(), field.name)) continue;
    if (applyField(options.settings, field, value)) return true;
    error = "bad value for " + name + ": " + value;
    return false;
  }
  error = "unknown setting " + name;
  return false;
}

void printVistrelSettingNames(FILE* out) {
  for (const VistrelField& field : vistrelFields()) std::fprintf(out, " %s", field.name);
  std::fprintf(out, " language fixedLayout\n");
}

bool openViewerBook(const char* subcommand, const char* path, const VistrelOptions& options,
                    ViewerBook& out) {
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content;
  std::string error;
  if (!vistrel_test::SdkFragmentLoader::openBook(path, content, error)) {
    std::fprintf(stderr, "bookview %s: %s\n", subcommand, error.c_str());
    return false;
  }
  Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> at;
  // Both failure returns come before out is written, so a failed call leaves it as it was.
  if (content->getFragment(at, 0) != 0) {
    std::fprintf(stderr, "bookview %s: %s: the book holds no fragment\n", subcommand, path);
    return false;
  }
  out.firstPosition = out.lastSkeletonPosition = at->getPosition();
  // Walks all fragments, with at one behind next, and notes the position wherever the skeleton
  // changes. With fragments at 0, 100, 200 and 300 in skeletons 0, 0, 1 and 1,
  // lastSkeletonPosition ends as 200. A book with one skeleton keeps its first position.
  // Afterwards at is the last fragment.
  for (Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> next; at->getNextFragment(next) == 0;) {
    if (next->getSkeletonId() != at->getSkeletonId())
      out.lastSkeletonPosition = next->getPosition();
    at = next;
  }
  // Inclusive: a last fragment at 300 with 50 characters of content ends at 349.
  out.lastPosition = static_cast<uint32_t>(at->getPosition() + at->getContentLength() - 1u);
  out.view = std::make_unique<ReaderView>();
  const std::string language = options.language.empty() ? bookLanguageOf(path) : options.language;
  out.view->init(options.settings, options.fixedLayout, language.c_str());
  // The loader needs an updater from the initialised view, hence the order. out.loader is a plain
  // pointer beside the view's own and must not be deleted.
  out.loader = new vistrel_test::SdkFragmentLoader(out.view->createDOMUpdater(), content);
  out.view->setFragmentLoader(out.loader);
  return true;
}

}  // namespace bookview
