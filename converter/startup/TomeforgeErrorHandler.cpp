#include "converter/startup/TomeforgeErrorHandler.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "Foundation/Memory.h"
#include "Unicode/FilenameString.h"
#include "Unicode/String.h"

int32_t g_cleaner_message_language = 0;
int32_t g_xml_message_language = 11;

namespace {

bool in(int32_t code, int32_t low, int32_t high) {
  return code >= low && code <= high;
}

struct FreeDeleter {
  void operator()(char* p) const { f_free(p); }
};
using Buffer = std::unique_ptr<char, FreeDeleter>;

// Joins the non-null fragments into one buffer (f_alloc); null without
// memory or when the message is longer than 4 GB.
Buffer join(const char* const* fragments, uint32_t count, uint32_t& length) {
  uint64_t total = 0;
  for (uint32_t i = 0; i < count; ++i)
    if (fragments[i] != nullptr) total += std::strlen(fragments[i]);
  length = 0;
  if (total >= 0xFFFFFFFFu) return nullptr;
  Buffer text(static_cast<char*>(f_alloc(static_cast<size_t>(total) + 1)));
  if (!text) return nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    if (fragments[i] == nullptr) continue;
    const size_t n = std::strlen(fragments[i]);
    std::memcpy(text.get() + length, fragments[i], n);
    length += static_cast<uint32_t>(n);
  }
  text.get()[length] = '\0';
  return text;
}

// A version line format must take exactly an unsigned (%u), an unsigned
// with a precision (%.Nu) and a text (%s), in this order; "%%" is a percent
// sign. Anything else is printed as plain text.
bool is_version_format(const char* format) {
  static const char* const kExpected[] = {"u", ".1u", "s"};
  int seen = 0;
  for (const char* p = std::strchr(format, '%'); p != nullptr; p = std::strchr(p, '%')) {
    ++p;
    if (*p == '%') {
      ++p;
      continue;
    }
    if (seen == 3) return false;
    const size_t n = std::strlen(kExpected[seen]);
    if (std::strncmp(p, kExpected[seen], n) != 0) return false;
    p += n;
    ++seen;
  }
  return seen == 3;
}

}  // namespace

TomeforgeErrorHandler::TomeforgeErrorHandler(LanguageIndex language, std::FILE* out)
    : ErrorHandler(false, kLogLimit), out_(out) {
  // The base has loaded the English catalogue already: it is not made twice.
  if (language == language_ && get_catalogue() != nullptr) {
    g_cleaner_message_language = language;
    g_xml_message_language = language;
  } else {
    set_language(language);
  }
}

// The held messages are written here, while this handler's writers still
// exist; the base destructor then finds the pipes empty.
TomeforgeErrorHandler::~TomeforgeErrorHandler() {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  flush_all_pipes();
}

// ---- Language ------------------------------------------------------------------

bool TomeforgeErrorHandler::set_locale(const String& code) {
  String text(code);
  text.disable_errors();
  if (text.get_encoding() != String::ENC_UTF8 && !text.convert(String::ENC_UTF8)) return false;
  const char* lowered = text.to_lower_char();
  if (lowered == nullptr) return false;
  for (LanguageIndex index = 0; index < kLanguageCount; ++index) {
    if (std::strcmp(lowered, locale_code(index)) == 0) {
      set_language(index);
      return true;
    }
  }
  return false;
}

// The new catalogue is made before the old one goes, so a failure keeps
// the handler speaking its current language.
void TomeforgeErrorHandler::set_language(LanguageIndex index) {
  if (index < 0 || index >= kLanguageCount) return;
  if (!set_catalogue(create_catalogue(index))) return;
  language_ = index;
  g_cleaner_message_language = index;
  g_xml_message_language = index;
}

// ---- Printing --------------------------------------------------------------------

// The fragments are UTF-8 (catalogue texts and the name table), which is
// also the converter's system code page, so the joined text is both what is
// printed and what is remembered.
void TomeforgeErrorHandler::write_stuff(const char* const* fragments, uint32_t count) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  if (fragments == nullptr || count == 0) return;
  uint32_t length = 0;
  Buffer text = join(fragments, count, length);
  if (!text) return;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.get());
  if (printed_lines_.find_step(bytes, length, printed_lines_.get_root()) != StrBinTree::kNoNode)
    return;
  std::fwrite(text.get(), 1, length, out_);
  std::fflush(out_);
  // A text the set cannot hold (out of memory, longer than 64 KB) is still
  // printed; it just may be printed again.
  printed_lines_.insert(bytes, length);
}

void TomeforgeErrorHandler::write_lines(const char* (LanguageErrorMessages::*line)(int32_t) const,
                                        int32_t first, int32_t count) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  const LanguageErrorMessages* catalogue = get_catalogue();
  if (catalogue == nullptr) return;
  const char* lines[kMaxFragments];
  uint32_t n = 0;
  for (int32_t i = first; i < first + count && n < kMaxFragments; ++i)
    lines[n++] = (catalogue->*line)(i);
  write_stuff(lines, n);
}

void TomeforgeErrorHandler::print_banner(uint32_t major, uint32_t minor, const char* build) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  write_lines(&LanguageErrorMessages::banner_line, kBannerStars, 1);
  const LanguageErrorMessages* catalogue = get_catalogue();
  const char* format = catalogue ? catalogue->banner_line(kBannerVersionLinux) : nullptr;
  if (format != nullptr) {
    if (is_version_format(format))
      std::fprintf(out_, format, major, minor, build ? build : "");
    else
      std::fputs(format, out_);
    std::fflush(out_);
  }
  write_lines(&LanguageErrorMessages::banner_line, kBannerTitle, kBannerClosing - kBannerTitle + 1);
}

void TomeforgeErrorHandler::print_usage() {
  write_lines(&LanguageErrorMessages::usage_line, 0, 20);
}

void TomeforgeErrorHandler::print_release_notes() {
  write_lines(&LanguageErrorMessages::release_notes_line, 0, 2);
}

// ---- Summary -------------------------------------------------------------------

// Each fragment is read as a path: canonized, then cut to its last
// component, so the summary names files without their folders.
void TomeforgeErrorHandler::collect_message(const char* const* fragments, uint32_t count) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  String summary;
  summary.disable_errors();
  summary.set_encoding(String::ENC_UTF8);
  for (uint32_t i = 0; i < count; ++i) {
    if (fragments == nullptr || fragments[i] == nullptr || fragments[i][0] == '\0') continue;
    FilenameString part(fragments[i], String::ENC_UTF8);
    part.disable_errors();
    part.canonize_path();
    part.select_filename(false, true);
    const uint32_t start = part.get_selection_start();
    const uint32_t end = part.get_selection_end();
    if (end > start && part.to_bytes() != nullptr)
      summary.concat(part.to_bytes() + start, end - start, String::ENC_UTF8);
  }
  if (summary.nb_bytes() == 0 || summary.to_bytes() == nullptr) return;
  summary_lines_.insert(summary.to_bytes(), summary.nb_bytes());
}

void TomeforgeErrorHandler::get_collected_messages(String& out, uint32_t limit) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  uint64_t used = out.nb_bytes();
  for (uint32_t node = 0; node < summary_lines_.get_count(); ++node) {
    uint32_t length = 0;
    const unsigned char* line = summary_lines_.get_string(node, length);
    if (used + length > limit) break;
    // Converted to out's own encoding when out already holds text in another.
    String entry;
    entry.concat(line, length, String::ENC_UTF8);
    entry.concat("\n", 1, String::ENC_UTF8);
    entry.select_all();
    if (out.nb_bytes() == 0 || out.get_encoding() == String::ENC_UTF8)
      out.concat(entry);
    else
      out.concatc(entry);
    used += static_cast<uint64_t>(length) + 1;
  }
}

uint32_t TomeforgeErrorHandler::get_collected_count() {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  return summary_lines_.get_count();
}

// ---- Filters ---------------------------------------------------------------------

bool TomeforgeErrorHandler::filter_warning(int32_t code) {
  return in(code, 3000, 3009) && code != 3005;
}

bool TomeforgeErrorHandler::filter_error(int32_t code) {
  return code == 3011;
}

bool TomeforgeErrorHandler::filter_info(int32_t code) {
  if (verbose_) return false;
  return code == 1001 || in(code, 1003, 1005) || code == 1010 || in(code, 1012, 1014) ||
         in(code, 1018, 1027) || code == 1029 || code == 1030 || in(code, 1042, 1044) ||
         code == 1048 || in(code, 2001, 2007) || code == 13001;
}
