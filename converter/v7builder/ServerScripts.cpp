// Server pages: the "<%" ... "%>" blocks of a page checked, cleaned, written
// into the text stream and compiled once as a check (see ServerScripts.h).
//
// A page is a list of pieces: the text before the first "<%", then, in
// turn, a script block (between "<%" and "%>") and the text after its
// "%>". The text pieces are written byte for byte; only the blocks are
// rewritten (the directive replaced, comments stripped), and every line
// break of the page survives, so that the lines the compiler reports are
// the lines of the page.
#include "converter/v7builder/ServerScripts.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Error.h"
#include "Foundation/QLVStream.h"
#include "Foundation/StrDescriptor.h"
#include "SystemUnix/RawFile.h"
#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/EmbeddedObjectDesc.h"
#include "TavoFormat/QLVAspParser.h"
#include "TavoFormat/QLVInterpretText.h"
#include "TavoFormat/QLVJavaScript.h"
#include "Unicode/CodePages.h"
#include "Unicode/String.h"
#include "converter/v7builder/HtmlParser.h"

namespace {

constexpr int32_t kErrEndTagMissing = 22010;
constexpr int32_t kErrBadDirective = 22011;
constexpr int32_t kWarnNoCodepage = 14206;
constexpr int32_t kWarnScriptSyntax = 14210;
constexpr int32_t kErrShortWrite = 21010;
constexpr int32_t kErrMemory = 23015;

constexpr std::string_view kOpen = "<%";
constexpr std::string_view kClose = "%>";
// What the first block becomes once it has passed the checks: the one form
// of the directive the script engine accepts.
constexpr std::string_view kDirective = "@Language=Javascript";

// A script block and the text piece after its "%>", each with the line it
// starts on.
struct Block {
  std::string script;
  uint32_t line = 0;
  std::string text;
  uint32_t text_line = 0;
};

// Lines are counted by line feeds: "\r\n" and a lone "\n" both end a line,
// as in the script engine, so that a page with either kind of line ends
// gets the same numbers from the checks here and from the compiler.
uint32_t count_lines(std::string_view text) {
  uint32_t n = 0;
  for (const char c : text) n += c == '\n';
  return n;
}

std::string line_breaks(uint32_t n) {
  std::string out;
  out.reserve(2 * size_t{n});
  for (uint32_t i = 0; i < n; ++i) out += "\r\n";
  return out;
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Position of word in text at or after from, ignoring ASCII case; npos
// when absent.
size_t find_nocase(std::string_view text, std::string_view word, size_t from) {
  if (word.size() > text.size()) return std::string_view::npos;
  for (size_t i = from; i + word.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < word.size() && lower(text[i + k]) == lower(word[k])) ++k;
    if (k == word.size()) return i;
  }
  return std::string_view::npos;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The code page the page's bytes are in, as the loader settles it: an
// unknown or ASCII label stands for 1252.
String::EEncoding page_code_page(const String& page) {
  const String::EEncoding enc = page.get_encoding();
  if (enc == String::ENC_NONE || enc == String::ENC_ASCII) return String::ENC_WESTERN;
  if (enc == String::ENC_SYSTEM) return f_get_system_encoding();
  return enc;
}

// Code pages in which "<%", "%>" and line feeds are not their ASCII bytes
// (or may hide inside other characters): such a page is worked on in UTF-8.
bool needs_utf8_work(String::EEncoding enc) {
  return enc == String::ENC_UTF16 || enc == String::ENC_UTF7 || enc == String::ENC_ISO2022JP ||
         enc == String::ENC_HZ;
}

// bytes converted from one code page to another; false when they cannot
// be (out is then undefined).
bool convert_bytes(std::string_view bytes, String::EEncoding from, String::EEncoding to,
                   std::string& out) {
  if (from == to || bytes.empty()) {
    out.assign(bytes);
    return true;
  }
  String text;
  if (!text.copy(bytes.data(), static_cast<uint32_t>(bytes.size()), from) || !text.convert(to))
    return false;
  text.select_all();
  if (text.get_buffer() == nullptr) return text.nb_bytes() == 0;
  out.assign(reinterpret_cast<const char*>(text.get_buffer()), text.nb_bytes());
  return true;
}

// Cuts the page into its text before the first "<%" and its blocks. False,
// with 22010 reported, when a block is not closed by exactly one "%>".
bool split_page(const std::string& page, std::string& head, std::vector<Block>& blocks,
                Error& owner, uint32_t file) {
  size_t open = page.find(kOpen);
  head = page.substr(0, open);
  uint32_t line = 1 + count_lines(head);
  while (open != std::string::npos) {
    const size_t start = open + kOpen.size();
    const size_t next = page.find(kOpen, start);
    const std::string_view segment =
        std::string_view(page).substr(start, next == std::string::npos ? next : next - start);
    const size_t close = segment.find(kClose);
    if (close == std::string_view::npos ||
        segment.find(kClose, close + kClose.size()) != std::string_view::npos) {
      owner.set_error(kErrEndTagMissing, line, file);
      return false;
    }
    Block block;
    block.script.assign(segment.substr(0, close));
    block.line = line;
    block.text.assign(segment.substr(close + kClose.size()));
    block.text_line = line + count_lines(block.script);
    line = block.text_line + count_lines(block.text);
    blocks.push_back(std::move(block));
    open = next;
  }
  return true;
}

// Checks the directive block and replaces it by the engine's form. False,
// with 22011 reported, when it is not a directive for the script language.
bool check_directive(Block& first, uint32_t last_line, Error& owner, uint32_t file) {
  std::string_view directive = first.script;
  while (!directive.empty() && is_blank(directive.front())) directive.remove_prefix(1);
  if (directive.empty() || directive.front() != '@') {
    owner.set_error(kErrBadDirective, last_line, file);
    return false;
  }
  size_t at = 0;
  for (const std::string_view word : {"Language", "=", "Javascript"}) {
    at = find_nocase(directive, word, at);
    if (at == std::string_view::npos) {
      owner.set_error(kErrBadDirective, first.line, file);
      return false;
    }
    at += word.size();
  }
  if (find_nocase(directive, "Codepage=", 0) == std::string_view::npos)
    owner.set_warning(kWarnNoCodepage, first.line, file);
  // The directive's own line breaks move behind it (the engine counts no
  // line inside the directive), so that later lines keep their numbers.
  first.text.insert(0, line_breaks(count_lines(first.script)));
  first.script.assign(kDirective);
  return true;
}

// Strips the comments of one block (in the page's code page work_cp),
// carrying the in-comment state over from the block before.
void clean_block(Block& block, String::EEncoding work_cp, int32_t name_id, bool& in_comment,
                 Error& owner) {
  // The cleaner reads UTF-8; bytes that are not text in the page's code
  // page are given to it as they are and stay so.
  std::string utf8;
  const bool converted = convert_bytes(block.script, work_cp, String::ENC_UTF8, utf8);
  if (!converted) utf8 = block.script;
  String source;
  source.copy(utf8.data(), static_cast<uint32_t>(utf8.size()), String::ENC_UTF8);
  source.select_all();
  source.set_name_id(name_id);
  int32_t line = static_cast<int32_t>(block.line);
  String cleaned;
  // A failure is an error on owner: the page's result.
  (void)HtmlParser::clean_script_text(source, line, cleaned, owner, &in_comment, true);
  cleaned.select_all();
  const std::string_view out =
      cleaned.get_buffer() == nullptr
          ? std::string_view()
          : std::string_view(reinterpret_cast<const char*>(cleaned.get_buffer()),
                             cleaned.nb_bytes());
  if (!converted || !convert_bytes(out, String::ENC_UTF8, work_cp, block.script))
    block.script.assign(out);
}

// The page as it goes into the stream.
std::string join_page(const std::string& head, const std::vector<Block>& blocks) {
  size_t size = head.size();
  for (const Block& b : blocks)
    size += kOpen.size() + b.script.size() + kClose.size() + b.text.size();
  std::string page;
  page.reserve(size);
  page += head;
  for (const Block& b : blocks) {
    page += kOpen;
    page += b.script;
    page += kClose;
    page += b.text;
  }
  return page;
}

bool write_all(RawFile& stream, std::string_view bytes) {
  if (bytes.empty()) return true;
  return stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size())) == bytes.size();
}

// Compiles the written page with the script engine. The engine reads
// UTF-8, so the page is decoded from its own code page; its strings are
// then in UTF-8, whose number *strings_cp receives (a page whose bytes do
// not decode is compiled as it is, its strings in its own code page).
// False, with 14210 reported, when the page does not compile.
bool compile_page(const std::string& written, bool has_blocks, String::EEncoding work_cp,
                  QLVInterpretText& compiled, uint32_t& strings_cp, Error& owner, uint32_t file) {
  std::string text;
  strings_cp = String::ENC_UTF8;
  if (!convert_bytes(written, work_cp, String::ENC_UTF8, text)) {
    text = written;
    strings_cp = static_cast<uint32_t>(work_cp);
  }
  // A page without blocks is plain output text: the engine wants the
  // directive in front of any page, and this one adds no line.
  if (!has_blocks)
    text.insert(0, std::string(kOpen) + std::string(kDirective) + std::string(kClose));
  EBookInMemory book;
  if (!book.open(StrDescriptor(text))) {
    owner.set_error(kErrMemory);
    return false;
  }
  SEmbeddedObjectDesc object;
  object.type = SEmbeddedObjectDesc::KIND_TEMPLATE;
  object.flow = 0;
  object.start = 0;
  object.end = static_cast<uint32_t>(text.size());
  ParseError error;
  const int32_t result = QLVAspInterpretParser::parse_asp(&book, object, compiled, error);
  if (result == 0) return true;
  int32_t name_id = -1;
  StrDescriptor message;
  if (QLVJavaScript::parse_error_message(error, message)) {
    String message_text;
    if (message.store_to(message_text))
      name_id = Error::register_name(message_text, Error::PERSIST_SHORT);
  }
  owner.set_warning(kWarnScriptSyntax, error.line, file,
                    name_id < 0 ? Error::kNoValue : static_cast<uint32_t>(name_id));
  return false;
}

}  // namespace

void f_run_server_scripts(const String& page, RawFile& stream, bool write_compiled, Error& owner) {
  const int32_t name_id = page.get_name_id();
  const uint32_t file = name_id < 0 ? Error::kNoValue : static_cast<uint32_t>(name_id);
  const String::EEncoding page_cp = page_code_page(page);
  const std::string_view raw =
      page.get_buffer() == nullptr
          ? std::string_view()
          : std::string_view(reinterpret_cast<const char*>(page.get_buffer()), page.nb_bytes());
  String::EEncoding work_cp = page_cp;
  std::string bytes(raw);
  if (needs_utf8_work(page_cp) && convert_bytes(raw, page_cp, String::ENC_UTF8, bytes))
    work_cp = String::ENC_UTF8;

  std::string head;
  std::vector<Block> blocks;
  if (!split_page(bytes, head, blocks, owner, file)) return;
  if (!blocks.empty()) {
    if (!check_directive(blocks.front(), 1 + count_lines(bytes), owner, file)) return;
    bool in_comment = false;
    for (Block& block : blocks) {
      clean_block(block, work_cp, name_id, in_comment, owner);
      // Text after a block that ends inside a comment is commented out:
      // only its line breaks stay, so that later lines keep their numbers.
      if (in_comment) block.text = line_breaks(count_lines(block.text));
    }
  }

  const std::string written = join_page(head, blocks);
  const int32_t start = stream.Tell();
  if (!write_all(stream, written)) {
    owner.set_error(kErrShortWrite);
    return;
  }

  QLVInterpretText compiled;
  uint32_t strings_cp = String::ENC_UTF8;
  if (!compile_page(written, !blocks.empty(), work_cp, compiled, strings_cp, owner, file)) return;
  QLVStream dump;
  if (!compiled.dump(dump, strings_cp) || !dump.is_ok()) {
    owner.set_error(kErrMemory);
    return;
  }
  if (!write_compiled) return;
  std::string image(dump.get_length(), '\0');
  if (!image.empty() && !dump.read(reinterpret_cast<unsigned char*>(image.data()),
                                   static_cast<uint32_t>(image.size()))) {
    owner.set_error(kErrMemory);
    return;
  }
  // The image takes the page's place; the file ends with it.
  if (start < 0 || stream.Seek(start, RAWFILE_SEEK_SET) != start || !write_all(stream, image) ||
      !stream.SetSize(static_cast<uint32_t>(start) + static_cast<uint32_t>(image.size())))
    owner.set_error(kErrShortWrite);
}
