// TavoGen::generate: one build turned into one container file.
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "TavoFormat/ExtraHeaderData.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "Unicode/Utf8Text.h"
#include "converter/generator/HeaderCollection.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/ResourceContainerBuilder.h"
#include "converter/generator/TavoAssembler.h"
#include "converter/generator/TavoGen.h"
#include "converter/generator/TavoGenInfoProvider.h"
#include "converter/generator/TavoGenMessages.h"
#include "converter/importers/NCXBuilder.h"
#include "converter/importers/PageMapBuilder.h"
#include "converter/pipeline/LinkResolver.h"
#include "converter/pipeline/MediaCollection.h"
#include "converter/pipeline/SourceAdder.h"
#include "converter/pipeline/StartReadingLocator.h"

namespace {

constexpr uint32_t kExthStartReading = 116;
constexpr uint32_t kExthFixedLayout = 122;
constexpr uint32_t kExthFontsMarked = 528;
constexpr uint32_t kHeaderFlagFonts = 0x1000;
constexpr int32_t kPlainTextDocument = 517;
constexpr uint16_t kLanguageJapanese = 17;

// The page map and the position map are shared by the two builds of a
// conversion; their steps never overlap.
std::mutex& map_mutex() {
  // The function-local static is built on the first call, and the language makes that
  // initialisation thread-proof, so two builds arriving together get the same mutex.
  static std::mutex mutex;
  return mutex;
}

String utf8_string(const std::string& text) {
  String out;
  out.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8);
  out.select_all();
  return out;
}

// Decodes percent escapes when url is set, HTML entities otherwise. Text that cannot be decoded,
// or that decodes to nothing though it held something, comes back as given, so an empty result
// means the input was empty.
String decoded(const String& text, bool url) {
  String out;
  out.set_encoding(String::ENC_UTF8);
  const bool ok =
      url ? f_url_string_code(text, out, false) : f_html_entities_code(text, out, false);
  if (!ok || (out.is_empty() && !text.is_empty())) return text;
  out.select_all();
  return out;
}

// Works on a copy because selecting the text changes the string, and the caller's value is const.
bool equals_true(const String& value) {
  String copy(value);
  copy.select_all();
  return copy.c_compare("true", -1, String::ENC_UTF8, false, false) == 0;
}

// Shifts make the byte order independent of the host: 0x00012345 is stored as 00 01 23 45.
void put_u32_be(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

}  // namespace

// Sets keep on records that a resolved anchor falls into, so that fill_frameset_builder writes
// them even when they hold no content. It walks both lists once and so relies on ascending
// positions in each. With records at 0, 100, 250 and 400 and anchors at 120, 130 and 300, anchor
// 120 keeps the record at 100, 130 is skipped because the walk already stands at 250, and 300
// keeps the record at 250.
void TavoGen::mark_linked_stream_records() {
  if (stream_records_.empty() || link_resolver_ == nullptr) return;
  CombStorage<Tag>& anchors = link_resolver_->get_anchors();
  size_t current = 0;
  for (uint32_t i = 0; i < anchors.get_count() && current < stream_records_.size(); ++i) {
    const Tag& anchor = anchors[i];
    if (!anchor.resolved || anchor.position.offset < stream_records_[current].position) continue;
    // Moves to the last record starting at or before the anchor; of several records at one
    // position, the last is kept.
    while (current + 1 < stream_records_.size() &&
           stream_records_[current + 1].position <= anchor.position.offset)
      ++current;
    stream_records_[current].keep = true;
    // The kept record needs no second mark, so further anchors inside it fail the position test
    // above.
    ++current;
  }
}

// Needs the end of flow 0 that generate stores in the first slave stream, because the version-7
// writers use it to place positions that were recorded relative to a slave flow.
bool TavoGen::resolve_links_and_guide(bool version8) {
  // Positions written while a slave frame was parsed lie behind flow 0.
  const uint32_t flow0_end = slave_streams_.empty() ? 0 : slave_streams_[0].end;
  if (version8) {
    if (link_resolver_ != nullptr) {
      link_resolver_->write_link_uris(text_stream_);
      link_resolver_->write_media_id_links(text_stream_);
    }
    // The order matters: write_guide_index leaves out text items whose anchor is still null, and
    // resolving is what fills the anchors.
    resolve_guide_items();
    write_guide_index();
  } else {
    if (link_resolver_ != nullptr) link_resolver_->write_filepos_links(text_stream_, flow0_end);
    if (media_ != nullptr) {
      const int32_t end = text_stream_.Seek(0, RAWFILE_SEEK_END);
      media_->write_recindexes(text_stream_, end < 0 ? 0 : static_cast<uint32_t>(end), flow0_end);
    }
  }
  // Whatever the link and media writers did with the file position, the stream is left at its end.
  text_stream_.Seek(0, RAWFILE_SEEK_END);
  return true;
}

// Adds the start position as a four-byte EXTH item. An explicit anchor takes precedence over the
// start page, and the start page is not tried when that anchor fails. Position 0 stands for "not
// found" in both branches, so a target at the very start of the text adds no item either.
void TavoGen::resolve_start_reading(TavoAssembler& assembler, uint16_t language) {
  const uint32_t flow0_end = slave_streams_.empty() ? 0 : slave_streams_[0].end;
  uint32_t position = 0;
  if (!start_reading_anchor.is_empty()) {
    set_info(kInfoResolvingStartReading);
    // Entities are decoded before the split because a numeric entity contains a '#' itself:
    // "chap&#49;.html#top" must become "chap1.html#top" before the first '#' is looked for.
    const std::string reference = f_utf8_text(decoded(start_reading_anchor, false));
    const size_t hash = reference.find('#');
    Tag target;
    target.name =
        utf8_string(hash == std::string::npos ? std::string() : reference.substr(hash + 1));
    // Percent escapes are decoded after the split, so a "%23" in the file name becomes part of the
    // name and is not taken for the separator. Without a '#', substr receives npos as its length
    // and returns the whole reference.
    String file = decoded(utf8_string(reference.substr(0, hash)), true);
    const String base = get_base_directory();
    if (!base.is_empty()) FilenameString::absolutize(file, base, false);
    file.select_all();
    target.file = file;
    position = link_resolver_ != nullptr ? link_resolver_->find_anchor_position(target).offset : 0;
    if (position == 0) {
      set_warning(kWarnStartReadingUnresolved);
      return;
    }
  } else if (language != kLanguageJapanese && !start_page.is_empty()) {
    String page(start_page);
    page.select_all();
    // A start page of blanks counts as none, and the step ends before its message is reported.
    if (page.is_all_blanks()) return;
    set_info(kInfoResolvingStartReading);
    StartReadingLocator locator(start_page, link_resolver_);
    locator.set_text_length(flow0_end);
    position = locator.find();
    if (position == 0) return;
  } else {
    return;
  }
  uint8_t bytes[4];
  put_u32_be(bytes, position);
  assembler.add_exth_data(bytes, 4, kExthStartReading);
}

// Loads the navigation document first and turns to the NCX when that gave no entries. Returns
// false, with an error set, when the table could not be built; having neither source is not an
// error and writes nothing.
bool TavoGen::build_table_of_contents(int32_t code_page) {
  const uint32_t flow0_end = slave_streams_.empty() ? 0 : slave_streams_[0].end;
  NCXBuilder builder;
  if (media_ != nullptr && !media_->removed_cover_page.is_empty())
    builder.set_excluded_page(media_->removed_cover_page);
  String source;
  int32_t count = 0;
  bool nav_failed = false;
  if (!nav_path.is_empty()) {
    source = nav_path;
    if (!builder.load_epub3_nav(nav_path, code_page, count)) {
      // A failed load may have left a count behind. Clearing it forces the NCX branch, and
      // clearing source keeps the failed file from serving as the base for hrefs.
      count = 0;
      source.empty();
      nav_failed = true;
    }
  }
  // Also reached when the navigation document loaded but held no entries. The NCX then replaces it
  // without the fallback warning; without an NCX, source still names the navigation document and
  // its empty table goes through the steps below.
  if (count == 0) {
    if (!ncx_path.is_empty()) {
      if (nav_failed) set_warning(kWarnNavFallback);
      source = ncx_path;
      set_info(kInfoBuildingToc, f_message_name(ncx_path));
      if (builder.is_ok())
        (void)builder.load_ncx(ncx_path, code_page);  // its state is checked below
    } else if (nav_failed) {
      set_error(kErrNavNotBuilt);
      return false;
    }
  }
  if (!source.is_empty()) {
    if (builder.is_ok()) {
      // Hrefs of a navigation document or NCX are relative to that file.
      // A failed resolve leaves its error in the builder's state; a failed
      // index write may not, and would leave part of the table written.
      if (builder.resolve_links(*link_resolver_, flow0_end, source) &&
          !builder.write_index(index_collection_.get(), info_provider_.get())) {
        set_error(kErrTocNotBuilt);
        return false;
      }
    }
    if (!builder.is_ok()) {
      set_error(kErrTocNotBuilt);
      return false;
    }
  }
  return true;
}

// Returns 0 for a clean build, 1 for a build with warnings and 2 for a failure. Several steps only
// record their error and let the build go on; step 25 turns it into the result. A run uses up the
// generator's state: it closes the text stream, releases the index collection and clears the
// stream records, so a second call cannot build the same book again.
int32_t TavoGen::generate(const String& output_path, HeaderCollection* header,
                          MediaCollection* media, PageMapBuilder* page_map, SourceAdder* sources,
                          int32_t compression, int32_t document_type, uint16_t language,
                          int32_t code_page, int32_t image_size_limit_kb, bool version8,
                          bool position_map, bool build_info, bool threaded) {
  // 1. Media collection and title.
  media_ = media;
  book_code_page_ = code_page;
  // A missing header is reported like a missing title. Past this test the header is used without
  // further checks.
  if (header == nullptr || header->get_title().is_empty()) {
    set_error(kErrTitleNotSet);
    text_stream_.Close();
    return 2;
  }
  // 2. Closing markup or the font flag.
  if (version8) {
    if (embedded_fonts_) flag_word |= kHeaderFlagFonts;
  } else if (document_type != kPlainTextDocument) {
    text_stream_.Seek(0, RAWFILE_SEEK_END);
    static const char kClose[] = "</body></html>";
    // 14 is the length of the two closing tags, 7 bytes each, without the terminating zero.
    text_stream_.Write(kClose, 14);
  }
  // 3. The end of flow 0.
  if (slave_streams_.empty()) append_empty_stream();
  // Measured after the closing markup and before the slave flows are appended, so flow 0 includes
  // the first and excludes the second. The later steps take this end as the border between main
  // text and slave flows.
  const int32_t flow0 = text_stream_.Seek(0, RAWFILE_SEEK_END);
  slave_streams_[0].end = flow0 < 0 ? 0 : static_cast<uint32_t>(flow0);
  const uint32_t flow0_end = slave_streams_[0].end;
  // 4. The slave flows behind the main text.
  if (!is_ok()) {
    set_info(kInfoBuildFailed);
    return 2;
  }
  if (!append_slave_stream()) set_error(kErrTempFile);
  // The index collection keeps its own error state, which is_ok() is not relied on to cover.
  if (!is_ok() || (index_collection_ && !index_collection_->is_ok())) {
    set_info(kInfoBuildFailed);
    return 2;
  }
  // 5. Records that a link reaches are kept.
  mark_linked_stream_records();
  // 6. Links and guide.
  resolve_links_and_guide(version8);
  // 7.
  auto assembler = std::make_unique<TavoAssembler>();
  // 8. Start reading.
  resolve_start_reading(*assembler, language);
  // 9. Table of contents.
  if (!build_table_of_contents(code_page)) return 2;
  // 10. Assembler settings.
  assembler->set_auto_breadth(auto_breadth_);
  assembler->set_utf8_indexes(index_collection_ && index_collection_->has_unicode_indexes());
  assembler->set_version8(version8);
  for (uint32_t i = 0; i < merged_databases.get_count(); ++i)
    if (!assembler->add_external_database(merged_databases[i]))
      set_error(Error::kErrContainerMemory);
  // 11. The output.
  if (!assembler->open(output_path, compression, !output_joined)) return 2;
  // 12. Record 0 values.
  assembler->set_title(header->get_title());
  if (!header->get_database_name().is_empty())
    assembler->set_database_name(header->get_database_name());
  assembler->set_unique_id(header->get_unique_id());
  if (input_language != 0 || output_language != 0)
    assembler->set_dictionary_languages(input_language, output_language);
  // This is the length of flow 0 alone, whereas step 23 reads and writes the whole stream, slave
  // flows included.
  assembler->set_text_length(flow0_end);
  assembler->set_book_format(static_cast<uint32_t>(document_type), code_page, language);
  // 13. EXTH items.
  bool has_528 = false;
  for (uint32_t i = 0; i < header->nb_text_items(); ++i) {
    const String& value = header->get_text_item(i);
    const uint32_t type = static_cast<uint32_t>(header->get_text_type(i));
    assembler->add_exth_text(value, type);
    // Must be known before the resource container is prepared, since that call reads
    // is_fixed_layout().
    if (type == kExthFixedLayout && equals_true(value)) assembler->set_fixed_layout(true);
    // Remembered so that step 14 does not add a second such item; one from the header wins
    // whatever its value.
    if (type == kExthFontsMarked) has_528 = true;
  }
  for (uint32_t i = 0; i < header->nb_number_items(); ++i) {
    uint8_t bytes[4];
    put_u32_be(bytes, header->get_number_item(i));
    assembler->add_exth_data(bytes, 4, static_cast<uint32_t>(header->get_number_type(i)));
  }
  // 14. Media. Item 528 marks a book whose fonts were all written, none
  // of them with CFF outlines.
  if (!write_media(output_path, *assembler, image_size_limit_kb, threaded, version8)) return 2;
  if (!has_528 && media_ != nullptr && !media_->has_status(1) && media_->has_status_at_most_2())
    assembler->add_exth_text(String("true", String::ENC_UTF8), kExthFontsMarked);
  // The resource container (step 24) is built beside the steps below from
  // the images step 14 listed. It shares nothing with them, and its result
  // stays with the builder, which the join reads; without a thread it is
  // built at step 24.
  ResourceContainerBuilder* container =
      resource_container_on_
          ? prepare_resource_container(header, book_id, language, input_language, output_language,
                                       code_page, assembler->is_fixed_layout(),
                                       static_cast<uint32_t>(image_size_limit_kb) * 1024u)
          : nullptr;
  std::jthread container_build;  // joined at step 24, or on the way out
  bool container_started = false;
  if (container != nullptr) {
    // Starting a thread can throw std::system_error. The flag is set after the start succeeded, so
    // a refused thread leaves it false and the build falls to step 24 instead of failing.
    try {
      container_build = std::jthread([container] { (void)container->build(); });
      container_started = true;
    } catch (const std::system_error&) {
    }
  }
  // 15. The page map.
  {
    // The lock ends with this block and is taken again at step 17, so building the source archive
    // in between does not hold up another conversion build.
    std::lock_guard<std::mutex> hold(map_mutex());
    if (page_map != nullptr && link_resolver_ != nullptr)
      page_map->resolve_positions(link_resolver_->get_anchors());
    assembler->write_page_map(page_map);
  }
  // 16. Sources.
  if (sources != nullptr && !sources->build_archive()) set_warning(kWarnSourcesFailed);
  assembler->write_sources(sources);
  // 17. The position map.
  {
    std::lock_guard<std::mutex> hold(map_mutex());
    assembler->write_positions(header->get_unique_id(), position_map);
  }
  // 18. Build information.
  assembler->write_comment(build_info);
  // 19.
  assembler->add_header_flags(flag_word);
  // 20. Indexes.
  if (index_collection_) {
    // Filled by write_indexes with the record numbers that are passed on to the assembler below.
    // Entries for forms, guide and table of contents have to be in the collection by now, as this
    // is where it is written out.
    SIndexRecords records;
    if (index_collection_->write_indexes(assembler->get_index_database(), default_lookup_index_,
                                         default_lookup_key_, records))
      return 2;
    assembler->close_index_database();
    assembler->set_index_records(
        static_cast<uint32_t>(records.default_index), static_cast<uint32_t>(records.inflections),
        static_cast<uint32_t>(records.naming), static_cast<uint32_t>(records.first_key),
        static_cast<uint32_t>(records.reserved));
    assembler->set_more_index_records(
        static_cast<uint32_t>(records.parts[0]), static_cast<uint32_t>(records.parts[1]),
        static_cast<uint32_t>(records.parts[2]), static_cast<uint32_t>(records.external_anchors),
        static_cast<uint32_t>(records.forms), static_cast<uint32_t>(records.builtin[0]),
        static_cast<uint32_t>(records.anchors), static_cast<uint32_t>(records.default_key),
        static_cast<uint32_t>(records.builtin[1]), static_cast<uint32_t>(records.builtin[2]),
        static_cast<uint32_t>(records.builtin[3]), static_cast<uint32_t>(records.builtin[4]));
  }
  // 21. Trailing entries.
  if (index_collection_ && assembler->set_index_positions(index_collection_->get_position_infos()))
    set_error(kErrTrailingEntries);
  // As with the index positions, a true result means failure here. The breaks are those collected
  // while framesets were opened and closed.
  if (assembler->set_page_breaks(page_break_positions_, page_break_flags_))
    set_error(kErrTrailingEntries);
  page_break_positions_.empty();
  page_break_flags_.empty();
  // 22.
  const int32_t index_warning = index_collection_ ? index_collection_->first_warning() : 0;
  // Released only after its record numbers and position infos were handed over and its warning was
  // read; step 25 still needs that warning.
  index_collection_.reset();
  // Closed so that the same file can be opened by its path below. Links and media numbers must
  // have been patched before this point.
  text_stream_.Close();
  // 23. Text.
  RawFile text_file;
  String text_path(text_stream_path_);
  if (!text_file.Open(text_path.to_char(), OPEN_READ_EXISTING, 0)) {
    // Never reported as built without its text.
    set_error(kErrCannotReopenText, f_message_name(text_stream_path_));
  } else {
    const uint32_t size = text_file.Size();
    std::vector<uint8_t> text;
    bool held = true;
    // The text is held in one block because the record writers take a pointer and a length. A
    // failed allocation becomes an error of this build rather than an exception leaving it.
    try {
      text.resize(size);
    } catch (const std::bad_alloc&) {
      held = false;
    }
    if (!held) {
      set_error(kErrContiguousMemory);
    } else if (size > 0 && text_file.Read(text.data(), size) != size) {
      set_error(kErrCannotReopenText, f_message_name(text_stream_path_));
    } else {
      assembler->write_text_records(text.data(), size);
      // This clears the stream records and slave streams, so it has to follow the steps that read
      // the end of flow 0 from them.
      if (assembler->is_ok()) write_frameset_records(*assembler, text.data(), size);
      if (assembler->is_ok() && assembler->assemble(text.data(), size)) {
        // A failed save is the assembler's error 23026, read with the outcome.
        (void)assembler->save();
        set_info(kInfoSavingTavo);
      }
    }
    text_file.Close();
  }
  // 24. The resource container, started after step 14.
  if (container_build.joinable()) container_build.join();
  // Covers the case where no thread could be started; when one was, the join above has already
  // waited for its build.
  if (container != nullptr && !container_started) (void)container->build();
  // 25. Outcome.
  if (!assembler->is_ok() || !is_ok()) {
    set_info(kInfoBuildFailed);
    return 2;
  }
  excluded_bytes = assembler->get_excluded_bytes();
  media_bytes = assembler->get_media_bytes();
  // Warnings come from three places: this object, the assembler and the index collection, whose
  // warning was saved before its release.
  if (!is_warning_ok() || !assembler->is_warning_ok() || index_warning != 0) {
    set_info(kInfoBuiltWithWarnings);
    return 1;
  }
  set_info(kInfoBuiltSuccessfully);
  return 0;
}
