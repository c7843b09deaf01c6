/*
 * Takes each content file's text from memory or disk and sends it, by source kind, to a byte copy,
 * the server-page run, the version-7 builder or the version-8 pipeline. The copy, the builder and
 * the pipeline write to the generator's one text stream, so files land there in the order of the
 * calls. The text stored by set_file_info is shared state: parse_file uses it up, and the other
 * entry points that handle a file clear it first. Around each parse the thread's count of refused
 * allocations is compared, because a parse can report success although memory ran out on the way.
 */
#include "converter/pipeline/ContentAssembler.h"

#include <cstring>

#include "Foundation/Memory.h"
#include "Foundation/ParsedString.h"
#include "Foundation/ProgressTask.h"
#include "Foundation/XmlOutput.h"
#include "SystemUnix/FileSystem.h"
#include "SystemUnix/RawFile.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "converter/css/CSSParser.h"
#include "converter/generator/EntryFunctions.h"
#include "converter/generator/TavoGen.h"
#include "converter/generator/TavoGenInfoProvider.h"
#include "converter/pipeline/ContentPipeline.h"
#include "converter/v7builder/HtmlParser.h"

namespace {

// Source kinds (f_get_source_kind).
constexpr int32_t kKindMarkup = 0;
constexpr int32_t kKindCopied = 1;
constexpr int32_t kKindServerPage = 2;

// Kinds of the per-file anchor record of the version-7 build.
constexpr int32_t kAnchorServerPage = 2;
constexpr int32_t kAnchorCompiledServerPage = 3;

constexpr int32_t kNoCodePage = -1;

// The generated page around a spine image; the URL-encoded image path goes
// between the two halves.
constexpr char kImagePageStart[] =
    "<html><head></head><body><p id=\"NrvnAddedHtml\" align=\"center\"><img src=\"";
constexpr char kImagePageEnd[] = "\"/></p></body></html>";

bool write_text(RawFile& stream, const char* text) {
  const uint32_t n = static_cast<uint32_t>(std::strlen(text));
  return stream.Write(text, n) == n;
}

// Seeking by 0 from the current position moves nothing and yields the offset, which parse_file
// uses to bracket a file's output.
int32_t stream_offset(RawFile& stream) {
  return stream.Seek(0, RAWFILE_SEEK_CUR);
}

// A copy of all of text's bytes with its code page and its reading state.
bool copy_whole(const String& text, String& out) {
  if (!out.copy(text.get_buffer(), text.nb_bytes(), text.get_encoding())) return false;
  out.set_selector(text.get_selector());
  return true;
}

}  // namespace

// Builder and pipeline are made from the constructor's parameters, not from fields, so their place
// in the initializer list does not matter. Both exist in either version; version8_ decides which
// of them parses markup.
ContentAssembler::ContentAssembler(TavoGen& generator, MediaCollection* media, LinkResolver* links,
                                   bool version8, bool load_flag_a, int32_t fragmentation_mode,
                                   uint32_t max_fragment_size, bool load_flag_b,
                                   int32_t image_size_limit)
    : html_parser_(std::make_unique<HtmlParser>(&generator, media, links)),
      generator_(&generator),
      version8_(version8),
      load_flag_a_(load_flag_a),
      load_flag_b_(load_flag_b),
      fragmentation_mode_(fragmentation_mode),
      max_fragment_size_(max_fragment_size),
      pipeline_(std::make_unique<ContentPipeline>(&generator, generator.get_info_provider(),
                                                  generator.get_index_collection(), media, links,
                                                  fragmentation_mode, image_size_limit)) {}

ContentAssembler::~ContentAssembler() = default;

int32_t ContentAssembler::file_index() const {
  return version8_ ? static_cast<int32_t>(pipeline_->file_count()) : -1;
}

void ContentAssembler::set_file_info(const String& text) {
  // After a failed copy the remains are dropped, since part of a text would otherwise be parsed as
  // the whole file. The next parse_file then finds nothing prepared and reads from disk.
  if (!copy_whole(text, prepared_)) {
    prepared_.delete_content();
    set_error(Error::kErrContainerMemory);
  }
}

bool ContentAssembler::write_head(bool with_body) {
  RawFile& stream = generator_->get_text_stream();
  write_guide(stream);
  if (with_body) write_text(stream, "<body>");
  return true;
}

void ContentAssembler::write_guide(RawFile& stream) {
  write_text(stream, "<html><head>");
  write_text(stream, "<guide>");
  // The builder is shared with the content files, so it is reset before the guide. Callers that
  // need its state for a file must set it after write_guide.
  html_parser_->reset();
  ParsedString guide;
  if (!copy_whole(generator_->guide_text, guide)) {
    set_error(Error::kErrContainerMemory);
  } else if (!guide.is_empty()) {
    // The copy brought along the reading state of guide_text, so the selection is widened to the
    // whole text before parsing.
    guide.select_all();
    html_parser_->parse(guide);
    // The guide's messages are reported as they are raised; the head is
    // closed whatever it holds.
    (void)html_parser_->write_children(stream, 0);
  }
  write_text(stream, "</guide>");
  write_text(stream, "</head>");
}

void ContentAssembler::announce_file(const String& path) {
  if (!path.is_empty()) {
    FilenameString name(path);
    name.select_filename(false, true);
    const String part(name);
    set_info(kInfoParsingFile, static_cast<uint32_t>(register_name(part, PERSIST_SHORT)));
  }
  // Counting and recording also happen for an empty path, which is how parse_text_file announces
  // its text without raising a message.
  ++generator_->file_count;
  generator_->begin_source_file(path, version8_);
}

bool ContentAssembler::take_text(const String& path, int32_t code_page, String& text) {
  if (prepared_.is_empty()) {
    // load_source may replace this value with the code page it found. If it is still -1
    // afterwards, the text keeps the label it came with.
    int32_t detected = code_page;
    if (!html_parser_->load_source(path, text, &detected, code_page, version8_, load_flag_a_,
                                   load_flag_b_))
      return false;
    // The text carries the code page it was read in.
    if (detected != kNoCodePage && text.get_encoding() != detected) text.set_encoding(detected);
    return true;
  }
  // The prepared text serves this file only, whatever happens next: it is
  // taken over, not copied.
  text.move_from(prepared_);
  // Whatever the move left behind is cleared, so that is_empty holds and the following file is
  // read from disk.
  prepared_.delete_content();
  // load_source did not run for this text, and parse_file chooses its branch by the builder's
  // source_kind, so the path and kind are set here.
  html_parser_->set_source_file(path, f_get_source_kind(path));
  return true;
}

// Gets the text, runs the branch for its kind, then judges the result in order: the branch's own
// result, the builder's error code, refused allocations. The page break and the anchor come last,
// because the anchor's range depends on everything written before it.
bool ContentAssembler::parse_file(const String& path, int32_t code_page, bool builder_option_1,
                                  bool builder_option_2, bool /*unused*/, bool page_break,
                                  int32_t parser_option) {
  HtmlParser& parser = *html_parser_;
  parser.reset();
  parser.option_word = parser_option;
  RawFile& stream = generator_->get_text_stream();
  // Taken before anything is written for this file; together with `end` it gives the file's byte
  // range in the text stream.
  const int32_t start = stream_offset(stream);

  // Counted before the text is fetched, so that a refusal while reading is noticed as well.
  const long refused = f_refused_allocations();
  ParsedString text;
  if (!take_text(path, code_page, text)) {
    (void)memory_kept(refused);  // only to record a refused allocation
    return false;
  }
  const int32_t kind = parser.source_kind;
  if (kind != kKindServerPage) announce_file(path);

  int32_t record = 0;
  bool ok = false;
  if (kind == kKindCopied) {
    ok = append_bytes(text);
  } else if (kind == kKindServerPage) {
    // A failed server page leaves at once, so neither a page break nor an anchor follows it.
    // `record` is filled here and stays 0 for the other kinds.
    if (!generator_->parse_asp_file(path, text, record) || !memory_kept(refused)) return false;
    ok = true;
  } else if (version8_) {
    ok = parse_version8(path, text);
  } else {
    ok = parser.parse_to_stream(stream, text, text.get_encoding(), builder_option_1,
                                builder_option_2, false);
  }
  // Reached by all kinds that did not return early. A builder code of 3014 keeps the file as
  // parsed, while 3015 turns the result to false.
  if (ok) ok = builder_succeeded();
  // Parts of the work report a refused allocation only as a message and
  // go on; the file is not whole then.
  if (!memory_kept(refused)) ok = false;
  // Written before `end` is measured, so the break belongs to this file's range: with start 500,
  // 200 bytes of content and the 16 bytes of the tag, end is 716.
  if (page_break && parser.page_break) write_page_break();
  const int32_t end = stream_offset(stream);
  if (!ok) return false;

  // Anchors belong to version 7 and are added after the success test, so a failed file leaves
  // bytes in the stream but no anchor.
  if (!version8_ && generator_->has_scripts_or_media) {
    SAnchorRecord anchor;
    anchor.value = record;
    if (kind == kKindServerPage) {
      anchor.kind = generator_->write_compiled_asp ? kAnchorCompiledServerPage : kAnchorServerPage;
      // A server page is not described by a range in the text stream: 0 and -1 stand in the
      // offsets, and `value` carries the record from parse_asp_file.
      anchor.start = 0;
      anchor.end = -1;
    } else {
      anchor.kind = kind == kKindMarkup ? 0 : 1;
      anchor.start = start;
      anchor.end = end;
    }
    generator_->add_anchor(path, anchor);
  }
  return true;
}

bool ContentAssembler::parse_version8(const String& path, const String& text) {
  // The text's own code page goes to both the output and the pipeline call, so the two agree on
  // it.
  Writable output(this, generator_->get_text_stream(), String(), text.get_encoding(), 0);
  return pipeline_->process_file(path, text, output, ready_style_parser(),
                                 generator_->get_index_collection(), text.get_encoding(),
                                 max_fragment_size_, load_flag_a_);
}

bool ContentAssembler::parse_text_file(const String& path, const String& text, bool page_break,
                                       int32_t code_page) {
  // Cleared before the first possible failure, so a text prepared earlier cannot slip into a later
  // parse_file.
  prepared_.delete_content();
  const long refused = f_refused_allocations();
  ParsedString converted;
  if (!copy_whole(text, converted)) {
    set_error(Error::kErrContainerMemory);
    return false;
  }
  if (code_page != kNoCodePage && converted.get_encoding() != code_page &&
      !converted.convert(code_page)) {
    set_error(kErrConversion);
    return false;
  }
  // The empty path suppresses the message, while the builder still learns the real path below.
  // Conversion comes first, so a text that cannot be converted is not counted.
  announce_file(String());
  HtmlParser& parser = *html_parser_;
  parser.reset();
  parser.set_source_file(path, kKindMarkup);
  bool ok = parser.parse_to_stream(generator_->get_text_stream(), converted,
                                   converted.get_encoding(), false, true, false);
  // The result is that of parse_to_stream unless memory was refused; the builder's error code is
  // not consulted as it is in parse_file.
  if (!memory_kept(refused)) ok = false;
  if (page_break) write_page_break();
  return ok;
}

bool ContentAssembler::add_image_page(const String& image_path, int32_t code_page, bool page_break,
                                      ProgressTask* progress) {
  prepared_.delete_content();
  const long refused = f_refused_allocations();
  if (progress != nullptr) progress->ensure_is_active(nullptr);
  uint32_t size = 0;
  // The size itself is not used; the call serves as the test that the image is there, before
  // anything is built or announced.
  if (!f_get_file_size(image_path, size)) {
    set_error(kErrFileMissing, static_cast<uint32_t>(register_name(image_path, PERSIST_SHORT)));
    return false;
  }

  // The page is made in code page 1252; the encoded path is plain ASCII.
  String encoded;
  f_url_string_code(image_path, encoded, true);
  encoded.select_all();
  ParsedString page(kImagePageStart, String::ENC_WESTERN);
  if (encoded.convert(String::ENC_WESTERN)) {
    encoded.select_all();
    page.concat(encoded);
  } else {
    // The failure is stored on the page so that the single check after the last concat catches it
    // together with failed allocations.
    page.set_error(String::kErrMemory);
  }
  page.concat(String(kImagePageEnd, String::ENC_WESTERN));
  if (!page.is_ok() || !encoded.is_ok()) {
    set_error(Error::kErrContainerMemory);
    return false;
  }
  // The page passes through the path's code page before the requested one. With a path in 932 and
  // code_page 65001 it goes from 1252 to 932 to 65001; a path in 1252, or one with a negative code
  // page, skips the first step.
  const int32_t path_code_page = image_path.get_encoding();
  if (path_code_page >= 0 && path_code_page != String::ENC_WESTERN &&
      !page.convert(path_code_page)) {
    set_error(kErrConversion);
    return false;
  }
  // 1252 has its own branch because characters it lacks become entities instead of failing the
  // conversion.
  if (code_page == String::ENC_WESTERN) {
    ParsedString western;
    f_encode_html_to_western_entities(page, western);
    if (!western.is_ok()) {
      set_error(kErrConversion);
      return false;
    }
    page.move_from(western);
  } else if (code_page != kNoCodePage && page.get_encoding() != code_page &&
             !page.convert(code_page)) {
    set_error(kErrConversion);
    return false;
  }
  // The page may have been converted or replaced since it was built, so the whole of it is
  // selected again for the parser.
  page.select_all();

  // Announced after the last conversion, so a page that could not be made does not raise the file
  // count.
  announce_file(image_path);
  HtmlParser& parser = *html_parser_;
  parser.reset();
  parser.set_source_file(image_path, kKindMarkup);
  bool ok = false;
  if (version8_) {
    Writable output(this, generator_->get_text_stream(), String(), page.get_encoding(), 0);
    ok = pipeline_->process_text(image_path, page, output, generator_->get_index_collection(),
                                 max_fragment_size_, ready_style_parser());
  } else {
    ok = parser.parse_to_stream(generator_->get_text_stream(), page, page.get_encoding(), false,
                                true, false);
  }
  if (!memory_kept(refused)) ok = false;
  if (page_break) write_page_break();
  if (progress != nullptr) progress->set_complete();
  return ok;
}

bool ContentAssembler::parse_head_file(const String& path, int32_t code_page, bool with_guide) {
  prepared_.delete_content();
  HtmlParser& parser = *html_parser_;
  parser.reset();
  String text;
  int32_t detected = code_page;
  // Reading comes before any output, so an unreadable file leaves the stream untouched. The text
  // is held locally, which lets write_guide reset the builder afterwards without losing it.
  if (!parser.load_source(path, text, &detected, code_page, false, false, false)) return false;
  if (detected != kNoCodePage && text.get_encoding() != detected) text.set_encoding(detected);
  RawFile& stream = generator_->get_text_stream();
  if (with_guide) write_guide(stream);
  return f_write_body_content(stream, text);
}

void ContentAssembler::finish_links() {
  if (version8_) pipeline_->finish_links();
}

CSSParser* ContentAssembler::ready_style_parser() const {
  CSSParser* prepared = html_parser_->prepared_style_parser;
  return prepared != nullptr && prepared->is_ready() ? prepared : nullptr;
}

void ContentAssembler::write_page_break() {
  write_text(generator_->get_text_stream(), kPageBreak);
}

bool ContentAssembler::memory_kept(long refused_before) {
  // Comparing counts keeps earlier refusals from failing this file: 3 before and 3 after passes, 3
  // before and 4 after raises the memory error.
  if (f_refused_allocations() == refused_before) return true;
  set_error(Error::kErrContainerMemory);
  return false;
}

int32_t ContentAssembler::html_parser_error() const {
  return html_parser_->get_error();
}

bool ContentAssembler::append_bytes(const String& text) {
  const uint32_t n = text.nb_bytes();
  // An empty file counts as copied, and the stream is not touched.
  if (n == 0) return true;
  return generator_->get_text_stream().Write(text.get_buffer(), n) == n;
}
