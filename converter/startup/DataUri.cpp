// Data URIs: line-break cleaning, base64 decoding and the extension of the
// resource (see DataUri.h).
#include "converter/startup/DataUri.h"

#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" {
#include <b64/cdecode.h>
}

namespace {

constexpr std::string_view kBase64Marker = ";base64";

// The line breaks and their spellings, removed in this order.
constexpr const char* kLineBreakSpellings[] = {"&0x0D;&0x0A", "&#13;&#10;", "\r\n",
                                               "&0x0A;",      "&#10;",      "\n"};

char lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Occurrences of word in text, ASCII letters compared without case; each
// occurrence starts after the end of the previous one.
size_t count_ignoring_case(std::string_view text, std::string_view word) {
  size_t count = 0;
  for (size_t i = 0; i + word.size() <= text.size();) {
    size_t k = 0;
    while (k < word.size() && lower_ascii(text[i + k]) == lower_ascii(word[k])) ++k;
    if (k == word.size()) {
      ++count;
      i += word.size();
    } else {
      ++i;
    }
  }
  return count;
}

// The media subtype: the text between the URI's first "/" and the next "/"
// (or the end), up to its first ";", which must follow.
bool media_subtype(std::string_view uri, std::string_view& subtype) {
  const size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return false;
  std::string_view part = uri.substr(slash + 1);
  part = part.substr(0, part.find('/'));
  const size_t semicolon = part.find(';');
  if (semicolon == std::string_view::npos) return false;
  subtype = part.substr(0, semicolon);
  return true;
}

// The extension for a media subtype; empty when it cannot end a file name
// safely (empty, or holding a control character or a backslash).
std::string_view extension_of(std::string_view subtype) {
  if (count_ignoring_case(subtype, "opentype") == 1) return "otf";
  if (count_ignoring_case(subtype, "truetype") == 1) return "ttf";
  for (const char c : subtype) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '\\') return {};
  }
  return subtype;
}

// Decoding state; the texts are UTF-8.
class DataUriDecoder {
 public:
  DataUriDecoder(Error& report, const String& resource_name)
      : report_(report), resource_name_(resource_name) {}

  int32_t decode(const String& uri, DataUriBytes& bytes, uint32_t& count, String& extension);

 private:
  int32_t refuse() {
    report_.set_warning(kWarnBadDataUri, name_id());
    return kWarnBadDataUri;
  }
  int32_t out_of_memory() {
    report_.set_error(kErrDataUriMemory, name_id());
    return kErrDataUriMemory;
  }
  uint32_t name_id() const {
    return static_cast<uint32_t>(Error::register_name(resource_name_, Error::PERSIST_LONG));
  }
  static bool memory_failed(const String& text) { return text.get_error() == String::kErrMemory; }

  Error& report_;
  const String& resource_name_;
};

int32_t DataUriDecoder::decode(const String& uri, DataUriBytes& bytes, uint32_t& count,
                               String& extension) {
  String text(uri);
  if (memory_failed(text)) return out_of_memory();
  const String::EEncoding enc = text.get_encoding();
  if (enc != String::ENC_UTF8 && enc != String::ENC_ASCII7 && enc != String::ENC_NONE &&
      !text.convert(String::ENC_UTF8))
    return memory_failed(text) ? out_of_memory() : refuse();
  const std::string_view whole(text.to_charnz() ? text.to_charnz() : "", text.nb_bytes());

  const size_t comma = whole.find(',');
  if (count_ignoring_case(whole, kBase64Marker) != 1 || comma == std::string_view::npos)
    return refuse();
  const std::string_view payload = whole.substr(comma + 1);
  if (payload.empty() || payload.find(',') != std::string_view::npos) return refuse();

  String data;
  if (!data.copy(payload.data(), static_cast<uint32_t>(payload.size()), String::ENC_UTF8))
    return out_of_memory();
  f_remove_line_break_entities(data);
  if (memory_failed(data)) return out_of_memory();
  const size_t n = data.nb_bytes();
  // The decoder counts in int; no real resource comes near that size.
  if (n == 0 || n > INT32_MAX) return refuse();

  // Every four characters give three bytes, so n bytes hold the result and
  // the one byte past its count that the decoder may write.
  DataUriBytes decoded(static_cast<uint8_t*>(f_alloc(n)));
  if (!decoded) return out_of_memory();
  base64_decodestate state;
  base64_init_decodestate(&state);
  const int produced = base64_decode_block(data.to_charnz(), static_cast<int>(n),
                                           reinterpret_cast<char*>(decoded.get()), &state);
  if (produced <= 0) return refuse();

  std::string_view subtype;
  const std::string_view suffix =
      media_subtype(whole, subtype) ? extension_of(subtype) : std::string_view();
  if (suffix.empty()) return refuse();
  if (!extension.copy(suffix.data(), static_cast<uint32_t>(suffix.size()), String::ENC_SYSTEM))
    return out_of_memory();
  bytes = std::move(decoded);
  count = static_cast<uint32_t>(produced);
  return 0;
}

}  // namespace

bool f_remove_line_break_entities(String& text) {
  for (const char* spelling : kLineBreakSpellings) {
    String find(spelling, String::ENC_UTF8);
    if (text.get_type() == String::ST_UTF16)
      find.convert(String::ENC_UTF16);
    else
      find.set_encoding(text.get_encoding());  // the spellings are ASCII
    if (find.get_error() != 0) {
      if (find.get_error() == String::kErrMemory) text.set_error(String::kErrMemory);
      return true;
    }
    text.select_all();
    const String nothing;
    text.find_replace(find, nothing, 0);
    if (text.get_error() != 0) break;
  }
  text.select_all();
  return true;
}

int32_t f_decode_data_uri(Error& report, const String& uri, const String& resource_name,
                          DataUriBytes& bytes, uint32_t& count, String& extension) {
  bytes.reset();
  count = 0;
  DataUriDecoder decoder(report, resource_name);
  return decoder.decode(uri, bytes, count, extension);
}

bool f_is_image_data_uri(std::string_view text) {
  return count_ignoring_case(text, "data:") == 1 &&
         count_ignoring_case(text, ";image/") + count_ignoring_case(text, ":image/") == 1;
}
