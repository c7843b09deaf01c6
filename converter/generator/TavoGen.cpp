// The build's life cycle, its two stream files and the registry of its
// flows (the slave streams behind the generation context).
#include "converter/generator/TavoGen.h"

#include <cstring>

#include "SystemUnix/FileSystem.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/InteractionDatabase.h"
#include "converter/generator/RandomSource.h"
#include "converter/generator/TavoGenInfoProvider.h"
#include "converter/generator/TavoGenMessages.h"
#include "converter/startup/Platform.h"

// Manages a build's two temporary files and the numbered flows kept in the slave stream. reset
// must run before any flow is stored: it clears the registry, opens both files and puts the main
// text's descriptor at 0, so named flows start at 1. add_stream_record then finds or creates a
// descriptor, and write_stream_text appends the bytes and records their offsets.
// append_slave_stream comes last, because it copies the flows behind the main text and closes the
// slave file. Path helpers at the end tie source paths to the package folder.
TavoGen::TavoGen(int32_t version_index, LinkResolver* links, OPFParser* package)
    : version_index_(version_index),
      link_resolver_(links),
      package_(package),
      info_provider_(std::make_unique<TavoGenInfoProvider>(this)),
      random_(f_random_u32()) {
  // The names are drawn now; the files are created again (truncated) by
  // open_streams, which reports a name that could not be made (left empty).
  if (!f_make_temporary_tavo_name(text_stream_path_, false)) text_stream_path_ = String();
  if (!f_make_temporary_tavo_name(slave_stream_path_, false)) slave_stream_path_ = String();
  reset_open_form();
}

TavoGen::~TavoGen() {
  text_stream_.Close();
  slave_stream_.Close();
  // An empty path means the constructor got no name, so there is no file to remove.
  if (!text_stream_path_.is_empty()) f_discard_file(text_stream_path_);
  if (!slave_stream_path_.is_empty()) f_discard_file(slave_stream_path_);
}

bool TavoGen::reset() {
  // Only stream and frameset state is cleared; guide items, page breaks and the index collection
  // stay as they are.
  stream_records_.clear();
  current_node_.reset();
  current_child_ = -1;
  frameset_stack_.clear();
  slave_streams_.clear();
  if (!open_streams()) return false;
  // The registry is empty here, so this descriptor gets number 0, which find_stream skips.
  append_empty_stream();
  return true;
}

bool TavoGen::open_streams() {
  text_stream_.Close();
  slave_stream_.Close();
  const bool named = !text_stream_path_.is_empty() && !slave_stream_path_.is_empty();
  String text_path(text_stream_path_);
  String slave_path(slave_stream_path_);
  // The chain stops at the first failure, and the closes below also undo a text stream that did
  // open: either both files are open afterwards or neither is.
  if (!named || !text_stream_.Open(text_path.to_char(), OPEN_NEW_FILE, 0) ||
      !slave_stream_.Open(slave_path.to_char(), OPEN_NEW_FILE, 0)) {
    text_stream_.Close();
    slave_stream_.Close();
    set_error(kErrTempFile);
    return false;
  }
  return true;
}

bool TavoGen::reset_indexes(int32_t code_page, uint16_t language, const String& lookup_index,
                            const String& lookup_key) {
  // Stored before the collection is made, so both names are replaced even when the call returns
  // false.
  default_lookup_index_ = lookup_index;
  default_lookup_key_ = lookup_key;
  return f_reset_indexes(index_collection_, static_cast<uint32_t>(code_page), language);
}

bool TavoGen::add_interaction_database(const String& definitions_path,
                                       const String& definitions_name, int32_t definitions_mode,
                                       const String& interactions_path,
                                       const String& interactions_name, int32_t interactions_mode) {
  // Needs an earlier successful reset_indexes.
  if (!index_collection_) return false;
  if (!f_add_interaction_database(index_collection_.get(), *this, definitions_path,
                                  definitions_name, definitions_mode, interactions_path,
                                  interactions_name, interactions_mode))
    return false;
  flag_word |= 1;
  return true;
}

void TavoGen::reset_open_form() {
  // This offset alone tells is_form_open that no form is open.
  open_form_.position.offset = kNoPosition;
  open_form_.end_offset = -1;
  open_form_.auto_submit = false;
  open_form_.persistent = false;
  open_form_.name.empty();
  open_form_.action.empty();
  open_form_.method.empty();
  open_form_.enctype.empty();
  open_form_.onsubmit.empty();
  open_form_.widgets.empty();
}

// ---- Flows ----------------------------------------------------------------------------

void TavoGen::append_empty_stream() {
  SlaveStream stream;
  // A descriptor's number equals its index in the vector; removing or reordering entries would
  // break numbers already handed out.
  stream.number = static_cast<int32_t>(slave_streams_.size());
  slave_streams_.push_back(stream);
}

// The returned pointer points into the vector, so it holds only until the next descriptor is
// appended. An empty name is never found and therefore appends a new descriptor each time.
SlaveStream* TavoGen::find_or_add_stream(const String& name, bool* added) {
  if (added) *added = false;
  const int32_t found = find_stream(name);
  if (found > 0) return &slave_streams_[static_cast<size_t>(found)];
  SlaveStream stream;
  stream.number = static_cast<int32_t>(slave_streams_.size());
  stream.name = name;
  stream.name.select_all();
  slave_streams_.push_back(stream);
  if (added) *added = true;
  return &slave_streams_.back();
}

int32_t TavoGen::find_stream(const String& name) const {
  if (name.is_empty()) return -1;
  // Names compare exactly: two sheets whose paths differ only in case are
  // two files on this system.
  for (size_t i = 1; i < slave_streams_.size(); ++i) {
    const String& other = slave_streams_[i].name;
    // Lengths are compared first, so memcmp stays within both buffers. The same text in two
    // encodings counts as two names.
    if (other.nb_bytes() == name.nb_bytes() && other.get_encoding() == name.get_encoding() &&
        std::memcmp(other.get_buffer(), name.get_buffer(), name.nb_bytes()) == 0)
      return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t TavoGen::add_stream_record(const String& text, const String& name, int32_t code_page) {
  String content(text);
  content.select_all();
  if (content.is_all_blanks()) return -1;
  bool added = false;
  SlaveStream* stream = nullptr;
  if (name.is_empty()) {
    // A random name, drawn until it is new.
    while (!added) {
      String random_name("", String::ENC_UTF8);
      random_name.cat_num(next_random(), 16);
      random_name.select_all();
      stream = find_or_add_stream(random_name, &added);
    }
  } else {
    uint32_t size = 0;
    // A given name must belong to an existing file that is not a directory, although the content
    // comes from text; random names skip this test.
    if (!f_get_file_size(name, size) || f_is_directory(name)) return -1;
    stream = find_or_add_stream(name, &added);
  }
  // The flow stored first under a name wins: the new text is dropped and the old number returned.
  if (!added) return stream->number;
  const int32_t number = stream->number;
  if (!write_stream_text(content, code_page, *stream)) return -1;
  return number;
}

bool TavoGen::add_stream(const String& text, const String& name, int32_t code_page) {
  return add_stream_record(text, name, code_page) != -1;
}

bool TavoGen::write_stream_text(const String& text, int32_t code_page, SlaveStream& stream) {
  // Flows lie back to back: with 300 bytes in the file, a 120-byte flow gets start 300 and end
  // 420.
  stream.start = static_cast<uint32_t>(slave_stream_.Seek(0, RAWFILE_SEEK_END));
  String out;
  if (code_page == String::ENC_WESTERN) {
    if (f_encode_html_to_western_entities(text, out)) set_info(kInfoIntroducedEntities);
  } else {
    out = text;
    out.select_all();
    if (out.get_encoding() != code_page && !out.convert(code_page)) {
      set_error(kErrTextEncodingConversion);
      return false;
    }
  }
  if (out.nb_bytes() > 0 && slave_stream_.Write(out.get_buffer(), out.nb_bytes()) != out.nb_bytes())
    set_error(kErrTempFile);
  // This tests the state of the whole build, so an error raised earlier also gives false here,
  // with end not updated.
  if (!is_ok()) return false;
  stream.end = static_cast<uint32_t>(slave_stream_.Seek(0, RAWFILE_SEEK_END));
  return true;
}

bool TavoGen::append_slave_stream() {
  const int32_t length = slave_stream_.Seek(0, RAWFILE_SEEK_END);
  bool ok = length >= 0;
  // An empty slave stream is a success with nothing to copy.
  if (ok && length > 0) {
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    slave_stream_.Seek(0, RAWFILE_SEEK_SET);
    ok = slave_stream_.Read(bytes.data(), static_cast<uint32_t>(length)) ==
         static_cast<uint32_t>(length);
    // Flow offsets stay relative to the slave stream: behind 5000 bytes of main text, a flow at
    // 300 to 420 lands at 5300 to 5420.
    text_stream_.Seek(0, RAWFILE_SEEK_END);
    ok = ok && text_stream_.Write(bytes.data(), static_cast<uint32_t>(length)) ==
                   static_cast<uint32_t>(length);
  }
  slave_stream_.Close();
  return ok;
}

// ---- Paths ----------------------------------------------------------------------------

String TavoGen::get_base_directory() const {
  String base(source_path);
  base.select_all();
  base.convert(String::ENC_UTF8);
  const unsigned char* bytes = base.get_buffer();
  uint32_t cut = 0;
  // Keeps everything through the last slash: "books/a/b.opf" gives "books/a/". Without a slash the
  // result is empty, which resolve_source_path refuses. Scanning bytes works because UTF-8 never
  // uses the slash byte inside a longer character.
  for (uint32_t i = 0; i < base.nb_bytes(); ++i)
    if (bytes[i] == '/') cut = i + 1;
  String folder;
  folder.copy(bytes, cut, String::ENC_UTF8);
  folder.select_all();
  return folder;
}

bool TavoGen::resolve_source_path(const String& path, String& out) {
  const String base = get_base_directory();
  String relative(path);
  relative.select_all();
  relative.convert(String::ENC_UTF8);
  relative.select_all();
  bool refused = base.is_empty();
  if (!refused) {
    // Made absolute first, so that "../" steps of a relative path are
    // resolved before the test.
    refused = FilenameString::absolutize(relative, base, false);
    FilenameString canonical(relative);
    canonical.select_all();
    canonical.canonize_path();
    relative = canonical;
    relative.select_all();
    // Both path helpers answer true for failure, and relativize is not tried once absolutize has
    // failed.
    const bool failed = refused || FilenameString::relativize(relative, base, false, true);
    relative.select_all();
    // A path still absolute or climbing upwards lies outside: with base "/b/book/", "../x.html"
    // becomes "/b/x.html" and then "../x.html" again, so it is refused.
    refused = failed || relative.starts_with("/") || relative.starts_with("../") ||
              relative.compare("..");
  }
  if (refused) {
    // On refusal out keeps its former value.
    set_warning(kWarnOutsidePackage, f_message_name(path));
    return false;
  }
  if (index_collection_)
    relative.convert(static_cast<String::EEncoding>(index_collection_->get_code_page()));
  relative.select_all();
  out = relative;
  out.select_all();
  return true;
}

uint32_t f_message_name(const String& text) {
  String copy(text);
  copy.select_all();
  const int id = Error::register_name(copy, Error::PERSIST_SHORT);
  // A name that could not be registered yields kNoValue instead of a negative id turned into a
  // large number.
  return id < 0 ? Error::kNoValue : static_cast<uint32_t>(id);
}
