// The build of one book from one HTML file: the metadata from the file's
// head, the file parsed into each version asked for, then both versions
// generated and joined.
#include <string>
#include <vector>

#include "Foundation/Language.h"
#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "Unicode/Escaping.h"
#include "converter/css/CSSParser.h"
#include "converter/generator/EntryFunctions.h"
#include "converter/generator/FontPackMemo.h"
#include "converter/generator/GenerateVersions.h"
#include "converter/generator/GeneratorEntryPoints.h"
#include "converter/generator/GeneratorText.h"
#include "converter/generator/HeaderCollection.h"
#include "converter/generator/HtmlFileLoader.h"
#include "converter/generator/TavoGen.h"
#include "converter/generator/TavoGenInfoProvider.h"
#include "converter/importers/PositionMap.h"
#include "converter/pipeline/ContentAssembler.h"
#include "converter/pipeline/ImageConvertMemo.h"
#include "converter/pipeline/ImageUtils.h"
#include "converter/pipeline/LinkResolver.h"
#include "converter/pipeline/MediaCollection.h"
#include "converter/pipeline/SourceAdder.h"
#include "converter/startup/BuildInfo.h"
#include "converter/startup/ConversionOptions.h"
#include "converter/startup/ErrorHandler.h"
#include "converter/v7builder/HtmlParser.h"

using gen_text::absolute_path;
using gen_text::equals_nocase;
using gen_text::from_utf8;
using gen_text::utf8;

namespace {

// The result of a build that stops before the generation step, and the answer to null options.
// Once f_generate_versions is reached, its own result is returned instead.
constexpr int32_t kFailed = 2;
constexpr Error::EInfoCode kInfoParsingFiles = 1002;    // " Parsing files"
constexpr Error::EInfoCode kInfoVersion7Failed = 1034;  // " TAVO build failed because of errors!"
constexpr Error::EInfoCode kInfoVersion8Suppressed =
    12001;                                              // " Enhanced tavo generation suppressed."
constexpr Error::EErrorCode kErrVersion8Failed = 4001;  // " Enhanced tavo generation failed."
constexpr Error::EWarningCode kWarnBadEncoding = 3005;  // " Found an unsupported text encoding."
constexpr Error::EWarningCode kWarnUnknownLanguage = 14024;
constexpr Error::EWarningCode kWarnOutsideBook = 14211;
constexpr Error::EWarningCode kWarnIndexNotInVersion8 = 26001;
// The low ten bits of a language id are the primary language and the bits above them the regional
// variant. 0x0411 masks to 0x011 = 17 and so counts as Japanese; a masked value of 0 means that no
// language was recognised.
constexpr uint16_t kLanguageMask = 0x3FF;
constexpr uint16_t kJapanese = 17;

// A negative answer from the registration is no usable id. It becomes kNoValue, so the message can
// still be raised without a name.
uint32_t name_id(const String& text) {
  const int id = Error::register_name(text, Error::PERSIST_SHORT);
  return id < 0 ? Error::kNoValue : static_cast<uint32_t>(id);
}

// A copy of text in the code page.
String in_code_page(const String& text, int32_t code_page) {
  // The caller's string stays as it is, since only the copy is converted. Empty text is not
  // converted and keeps the encoding it came with, so callers cannot count on code_page for it.
  String out(text);
  out.select_all();
  if (out.nb_bytes() > 0 && out.get_encoding() != code_page) out.convert(code_page);
  out.select_all();
  return out;
}

// What the head of the file says about the book.
struct HeadMetadata {
  String title;
  String author;
  String language;
  String cover;
  // Set by a title element even when that element is empty. take_metadata wants both this flag and
  // a non-empty title before it prefers the title to the file name.
  bool has_title = false;
};

// The text content of an element (its text children, in order).
String text_of(const XmlParser& parser, uint32_t element) {
  // Only direct text children count; text inside a nested element is left out. A title made of
  // "A", an element around "B", and "C" gives "AC".
  String out;
  const XmlNode& node = parser.get_node(element);
  for (uint32_t i = 0; i < node.nb_children(); ++i) {
    const uint32_t c = node.child(i);
    if (c >= parser.nb_nodes()) continue;
    const XmlNode& child = parser.get_node(c);
    if (child.is_text()) {
      String piece(child.text);
      piece.select_all();
      // The first piece decides the encoding of the result, before anything is appended to it.
      if (out.is_empty()) out.set_encoding(piece.get_encoding());
      out.concatc(piece);
    }
  }
  out.select_all();
  return out;
}

// Reads the head: a first parse settles the encoding, the second reads
// the elements. Later elements replace what earlier ones gave.
bool read_head(const String& path, Error& messages, HeadMetadata& out) {
  // False means only that the file could not be loaded. A head without any known element still
  // gives true and leaves the fields empty.
  ParsedString text;
  if (!text.load(path)) return false;
  text.select_all();
  XmlParser parser;
  parser.set_mode(XmlParser::PARSE_HTML_HEAD_ENCODING);
  parser.parse(text);
  if (parser.get_warning() == kWarnBadEncoding)
    messages.set_warning(kWarnBadEncoding, name_id(path));
  const int32_t encoding = text.get_encoding();
  // When the first parse leaves plain ASCII or no encoding at all, the text counts as western, so
  // that bytes above 127 have a meaning in the second parse.
  if (encoding == String::ENC_ASCII7 || encoding == String::ENC_NONE)
    text.set_encoding(String::ENC_WESTERN);
  // The second parse has to start from the beginning on an empty tree: the selection and cursor
  // are put back and the nodes of the first parse dropped, or the loop below would read those as
  // well.
  text.select_all();
  text.set_cursor(-1);
  parser.delete_all_nodes();
  parser.set_mode(XmlParser::PARSE_HTML_HEAD);
  parser.parse(text);
  for (uint32_t n = 1; n < parser.nb_nodes(); ++n) {
    const XmlNode& node = parser.get_node(n);
    if (!node.is_element()) continue;
    const std::string name = utf8(node.text);
    String value;
    if (equals_nocase(name, "html")) {
      // The lang attribute and a "Language" meta fill the same field. The meta element comes later
      // in the document, so it wins when both are there.
      if (parser.find_attribute(n, String("lang"), value, true)) out.language = value;
    } else if (equals_nocase(name, "title")) {
      out.title = text_of(parser, n);
      out.has_title = true;
    } else if (equals_nocase(name, "meta")) {
      String meta_name, content;
      // A meta element without a name, such as one that only declares a character set, says
      // nothing about the book and is passed over.
      if (!parser.find_attribute(n, String("name"), meta_name, true)) continue;
      parser.find_attribute(n, String("content"), content, true);
      const std::string kind = utf8(meta_name);
      if (equals_nocase(kind, "Cover"))
        out.cover = content;
      else if (equals_nocase(kind, "Author"))
        out.author = content;
      else if (equals_nocase(kind, "Language"))
        out.language = content;
    }
  }
  return true;
}

// The file's name without folder and extension.
String file_title(const String& path) {
  std::string name = utf8(path);
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is kept.
  name = name.substr(name.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  // Only the last extension goes, and a leading dot is no extension: "books/my.book.html" gives
  // "my.book", while ".html" stays ".html".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return from_utf8(name);
}

std::string trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n\f");
  if (first == std::string::npos) return std::string();
  // The backward search cannot fail here, because a character other than white space was already
  // found. For " a b " first is 1 and the last such character is at 3, which gives a length of 3
  // and "a b".
  return text.substr(first, text.find_last_not_of(" \t\r\n\f") - first + 1);
}

// One text item 100 per ";"-separated name.
void add_authors(HeaderCollection& header, const String& author, int32_t code_page) {
  String decoded;
  if (author.is_empty()) return;
  // Entities are decoded before the split: an entity ends in a semicolon itself and would
  // otherwise be cut as if a name ended there.
  f_html_entities_code(author, decoded, false);
  const std::string all = utf8(decoded);
  size_t from = 0;
  // The bound includes the end of the text, where the last part may be empty. "Ann; Bob;" has 9
  // characters: the parts are "Ann", " Bob" and an empty one at 9, which is skipped; from then
  // becomes 10 and the loop ends.
  while (from <= all.size()) {
    size_t to = all.find(';', from);
    if (to == std::string::npos) to = all.size();
    const std::string name = trim(all.substr(from, to - from));
    if (!name.empty())
      header.add_text_item(in_code_page(from_utf8(name), code_page), EXTH_AUTHOR, code_page);
    from = to + 1;
  }
}

// The cover the head names, as an absolute path inside the file's folder;
// empty, with warning 14211, when it leaves the folder.
String cover_path(const String& html_path, const String& cover, Error& messages) {
  const std::string reference = utf8(cover);
  // A blank reference means no cover and raises no warning. This test also makes sure that
  // reference[0] below exists.
  if (trim(reference).empty()) return String();
  const std::string html = absolute_path(utf8(html_path), utf8(html_path));
  // The folder keeps its final slash, so the prefix test cannot take a sibling folder for this
  // one: "/books/ab/" is no prefix of "/books/abc/x.jpg".
  const std::string folder = html.substr(0, html.rfind('/') + 1);
  const std::string resolved = absolute_path(reference, html);
  // Three cases are refused: a reference that starts at the root, a result outside the folder, and
  // the folder itself without a file name. For "/books/a/a.html" the result "/books/a/img/c.jpg"
  // passes and "/books/b/c.jpg" does not.
  if (reference[0] == '/' || resolved.compare(0, folder.size(), folder) != 0 ||
      resolved.size() == folder.size()) {
    messages.set_warning(kWarnOutsideBook, name_id(cover));
    return String();
  }
  return from_utf8(resolved);
}

// Everything one build from an HTML file owns; destroyed before the build
// returns.
class HtmlBuild {
 public:
  // Both versions, both link resolvers and both assemblers are made even when one version is asked
  // for; build7_ and build8_ decide later which are used. The two assemblers share media_, which
  // is given version7_ alone.
  HtmlBuild(const String& html_path, ConversionOptions& options)
      : path_(html_path),
        options_(options),
        version7_(0, &links7_, nullptr),
        version8_(1, &links8_, nullptr),
        media_(&version7_, options.convert_gif != 0, options.source_adder, options.media_flag == 0,
               false, false),
        assembler7_(version7_, &media_, &links7_, false, false, options.pipeline_mode,
                    static_cast<uint32_t>(options.pipeline_value), false, options.image_size_limit),
        assembler8_(version8_, &media_, &links8_, true, false, options.pipeline_mode,
                    static_cast<uint32_t>(options.pipeline_value), false,
                    options.image_size_limit) {}

  int32_t run();

 private:
  bool set_up_builds();
  void take_metadata(const HeadMetadata& head);
  bool parse_file();

  // References, not copies: the caller's path and options must outlive this object. run also
  // writes to the options, where it may switch utf8_output on.
  const String& path_;
  ConversionOptions& options_;
  // Members are constructed in this order and destroyed in reverse. The versions take pointers to
  // the link resolvers, media_ takes version7_, and the assemblers take all of these, so each must
  // stay below what it refers to.
  LinkResolver links7_;
  LinkResolver links8_;
  TavoGen version7_;
  TavoGen version8_;
  MediaCollection media_;
  HeaderCollection header_;
  ContentAssembler assembler7_;
  ContentAssembler assembler8_;
  bool build7_ = true;
  // Not fixed by the options alone: parse_file clears it when version 8 is given up and version 7
  // goes on alone. run hands the final value to the generator.
  bool build8_ = true;
  int32_t code_page_ = String::ENC_UTF8;
  // Stays 0 when the head names no language. take_metadata sets it before the indexes, the loader
  // and the generator read it.
  uint16_t language_ = 0;
};

bool HtmlBuild::set_up_builds() {
  const std::string absolute = absolute_path(utf8(path_), utf8(path_));
  for (TavoGen* build : {&version7_, &version8_}) {
    build->source_path = from_utf8(absolute);
    if (options_.message_path_flag != 0) build->relative_paths = 1;
  }
  media_.book_folder = from_utf8(absolute.substr(0, absolute.rfind('/') + 1));
  build7_ = options_.output_versions != kOutputVersion8Only;
  build8_ = options_.output_versions != kOutputVersion7Only;
  // Both are reset whatever versions were asked for, since version7_ also carries the messages
  // about the head and the cover, and the generator is handed both.
  if (!version7_.reset() || !version8_.reset()) return false;
  if (options_.output_versions == kOutputBothVersions) {
    if (!options_.dimension_text.is_empty()) version7_.add_resolutions(options_.dimension_text);
    // The position map is one shared instance that outlives the build, so each build restarts it
    // here. It gets true only when both versions are to be made.
    PositionMap::instance().restart(true);
  } else {
    PositionMap::instance().restart(false);
  }
  uint32_t flags = 0;
  if (options_.script_permission != 0) flags |= 2;
  if (options_.extra_script_permission != 0) flags |= 4;
  // The flags are or-ed in, so bits already in the word survive. With both permissions set the
  // added value is 2 | 4 = 6.
  version7_.flag_word |= flags;
  version8_.flag_word |= flags;
  return true;
}

void HtmlBuild::take_metadata(const HeadMetadata& head) {
  // An empty title element counts as none, and the file name stands in for it.
  String title = head.has_title && !head.title.is_empty() ? head.title : file_title(path_);
  header_.set_title(in_code_page(title, code_page_));
  if (!options_.exth534_text.is_empty())
    header_.add_text_item(in_code_page(options_.exth534_text, code_page_),
                          static_cast<EExtraHeaderDataType>(534), code_page_);
  if (!head.language.is_empty()) {
    header_.add_text_item(in_code_page(head.language, code_page_),
                          static_cast<EExtraHeaderDataType>(524), code_page_);
    language_ = f_get_lcid(head.language);
    // An unknown language is only a warning, given to the versions being built; the language text
    // found in the head stays in the header.
    if ((language_ & kLanguageMask) == 0) {
      if (build7_) version7_.set_warning(kWarnUnknownLanguage);
      if (build8_) version8_.set_warning(kWarnUnknownLanguage);
    }
  }
  String id;
  // One id goes into the header and into both versions, so the parts agree. If no random id can be
  // made, a fixed one takes its place and the build continues.
  if (!f_make_random_id(id, code_page_, 4)) id = in_code_page(String("ABCD"), code_page_);
  header_.add_text_item(id, EXTH_CONTAINER_CHECK, code_page_);
  version7_.book_id = id;
  version8_.book_id = id;
  if ((language_ & kLanguageMask) == kJapanese) media_.japanese_book = true;
  // This must follow the language lookup above, because the indexes are set up with language_. A
  // failure is recorded as an error on the version concerned and does not end this method.
  if (build7_ && !version7_.reset_indexes(code_page_, language_, String(), String()))
    version7_.set_error(Error::kErrContainerMemory);
  if (build8_ && !version8_.reset_indexes(code_page_, language_, String(), String()))
    version8_.set_error(Error::kErrContainerMemory);
  add_authors(header_, head.author, code_page_);
  const String cover = cover_path(path_, head.cover, version7_);
  if (!cover.is_empty()) media_.cover_path = cover;
  if (options_.database_name != nullptr && options_.database_name[0] != '\0')
    header_.set_database_name(from_utf8(options_.database_name));
}

bool HtmlBuild::parse_file() {
  // The file is loaded and cleaned once, and both versions parse the
  // cleaned text.
  const bool preload = options_.use_html_cleaner != 0 && options_.spare_flag == 0;
  if (preload) {
    String text;
    // Hyphenation is asked for only when version 8 is being built; the cleaned text is then the
    // same for both versions.
    const uint8_t hyphenate = build8_ && options_.version8_extra_flag != 0 ? 1 : 0;
    const int32_t code =
        f_load_html_file(path_, text, code_page_, nullptr, false, language_, hyphenate);
    if (code != 0) {
      version7_.set_error(code, name_id(path_));
      version8_.set_error(code, name_id(path_));
      return false;
    }
    if (build7_) assembler7_.set_file_info(text);
    if (build8_) assembler8_.set_file_info(text);
  }
  // One style engine serves both versions.
  CSSParser styles(0, version7_.get_info_provider(), nullptr);
  // Both parsers now point to a local object. Every path from here on must reach the two calls at
  // the end that take it away again, so an early return must not be added in between.
  assembler7_.html_parser().set_style_parser(&styles);
  assembler8_.html_parser().set_style_parser(&styles);
  bool ok = true;
  if (build7_ && !assembler7_.parse_file(path_, code_page_, true, false, false, false, 0)) {
    version7_.set_info(kInfoVersion7Failed);
    ok = false;
  }
  // Version 8 is not tried once version 7 has failed, as the build is lost by then.
  if (ok && build8_) {
    if (assembler8_.parse_file(path_, code_page_, true, false, false, false, 0)) {
      assembler8_.finish_links();
    } else if (build7_ && version8_.get_warning() == kWarnIndexNotInVersion8) {
      // Version 8 met an index it cannot hold, but version 7 was parsed: the build goes on with
      // version 7 alone. The position map was started for two versions and is switched off with
      // it. With version 8 alone, the same warning ends in the error below.
      version8_.set_info(kInfoVersion8Suppressed);
      PositionMap::instance().set_enabled(false);
      build8_ = false;
    } else {
      version8_.set_error(kErrVersion8Failed);
      ok = false;
    }
  }
  // styles ends with this method, so both parsers go back to their own style parsers first,
  // whether or not parsing succeeded.
  assembler7_.html_parser().use_own_style_parser();
  assembler8_.html_parser().use_own_style_parser();
  return ok;
}

// The order of the steps matters. The source step may switch utf8_output on, which decides the
// code page; the metadata is converted to that code page and yields the language; the parse needs
// both. The position map is finished only after the last parse, and generation comes last.
int32_t HtmlBuild::run() {
  if (options_.source_adder != nullptr) {
    // A packer that failed is told by its warning when the sources are written.
    (void)options_.source_adder->add_sources(path_);
    if (!options_.source_adder->has_index_markup()) options_.utf8_output = 1;
  }
  if (!set_up_builds()) return kFailed;

  HeadMetadata head;
  if (!read_head(path_, version7_, head)) {
    version7_.set_error(ContentAssembler::kErrFileMissing, name_id(path_));
    return kFailed;
  }
  code_page_ = options_.utf8_output != 0 ? String::ENC_UTF8 : String::ENC_WESTERN;
  f_get_build_info().set_code_page(static_cast<uint32_t>(code_page_));
  take_metadata(head);

  version7_.no_media = options_.media_flag != 0;
  version8_.no_media = options_.media_flag != 0;
  version7_.set_info(kInfoParsingFiles, 2);
  // The head is written before the file is parsed, and for version 7 only.
  if (build7_) assembler7_.write_head(false);
  if (!parse_file()) return kFailed;

  if (!PositionMap::instance().finish()) return kFailed;
  FilenameString output(options_.output_path);
  output.select_all();
  return f_generate_versions(output, &version7_, &version8_, &header_, &media_, nullptr,
                             options_.source_adder, options_.compression, options_.package_type,
                             language_, code_page_, options_.image_size_limit, build7_, build8_,
                             options_.generation_flag != 0);
}

}  // namespace

// Null options fail at once, before anything is touched. On every later path, failed builds
// included, the clean-up calls at the end run.
int f_build_from_html(const String& html_path, ConversionOptions* options) {
  if (options == nullptr) return kFailed;
  if (options->message_path_flag != 0) {
    if (ErrorHandler* handler = dynamic_cast<ErrorHandler*>(f_get_error_handler())) {
      const std::string base = utf8(html_path);
      handler->set_message_base_path(base.c_str(), static_cast<uint32_t>(base.size()), true, true);
    }
  }
  int32_t result = kFailed;
  {
    // The inner block destroys the build, with its media and assemblers, before the temporary
    // image folder and the image and font memos it may have used are cleared.
    HtmlBuild build(html_path, *options);
    result = build.run();
  }
  f_remove_image_temp_dir();
  f_finish_image_conversions();
  f_finish_scaled_images();
  f_forget_packed_fonts();
  return result;
}
