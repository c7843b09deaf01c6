#include "converter/driver/ParseWorker.h"

#include <string>

#include "converter/css/CSSParser.h"

namespace {

// The media type's bytes in UTF-8 with ASCII letters lowered.
std::string lowered(const String& text) {
  String utf8(text);
  utf8.disable_errors();
  utf8.select_all();
  if (utf8.get_encoding() != String::ENC_UTF8 && !utf8.convert(String::ENC_UTF8)) return {};
  std::string out(reinterpret_cast<const char*>(utf8.get_buffer()), utf8.nb_bytes());
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool is_database_type(const std::string& type) {
  return type == "application/x-pilot" || type == "application/vnd.palm";
}

}  // namespace

bool f_is_content_type(const String& media_type) {
  const std::string type = lowered(media_type);
  if (type.empty()) return true;
  if (type.rfind("text/", 0) == 0) return type != "text/asp";
  return type == "application/xhtml+xml" || type == "application/x-dtbook+xml";
}

bool ParseWorker::parse_spine_item(bool version7, bool itemref, const String& path,
                                   const String& media_type, ParseGenerator* generator,
                                   ParseMedia* media, bool jpeg, ParseAssembler* assembler,
                                   int32_t code_page, bool flag1, bool flag2, bool flag3,
                                   bool flag4, ParseSpineResource* spine, const String& idref) {
  const std::string type = lowered(media_type);
  const bool content = f_is_content_type(media_type);
  if (content || type.rfind("image/", 0) == 0) {
    // The version-8 parse gives text and images their spine entry first.
    if (itemref && spine != nullptr) {
      const int32_t index = assembler->file_index();
      if (index != -1) spine->add_itemref(idref, index);
    }
    if (content) return assembler->parse_file(path, code_page, flag1, flag2, flag3, flag4, 0);
    return assembler->add_image_page(path, code_page, true);
  }
  if (is_database_type(type)) {
    generator->add_database_item(path);
    return true;
  }
  // Audio and video are registered once: by the version-8 parse, or by the
  // version-7 parse when it runs alone.
  // A file the collection refuses (outside the book, missing) is reported there.
  if (!(version7 && itemref) && media != nullptr)
    (void)media->add_audio_video(path, media_type, jpeg);
  return true;
}

void ParseWorker::release_style_parsers(boost::mutex* lock, CombStorage<PreProcessNode>* queue,
                                        uint32_t first) {
  boost::unique_lock<boost::mutex> hold(*lock);
  for (uint32_t i = first; i < queue->get_count(); ++i) {
    delete (*queue)[i].style_parser;
    (*queue)[i].style_parser = nullptr;
  }
}

void ParseWorker::defer_style_parsers(boost::mutex* lock, CombStorage<PreProcessNode>* queue,
                                      uint32_t first, CombStorage<CSSParser*>* deferred) {
  boost::unique_lock<boost::mutex> hold(*lock);
  for (uint32_t i = first; i < queue->get_count(); ++i) {
    CSSParser*& parser = (*queue)[i].style_parser;
    if (parser == nullptr) continue;
    // Without room on the list the parser stays with its record; the phase
    // deletes what records still hold after the join.
    if (deferred->push(parser) == CombStorage<CSSParser*>::kNoIndex) continue;
    parser = nullptr;
  }
}

void ParseWorker::delete_style_parser(boost::mutex* lock, CombStorage<PreProcessNode>* queue,
                                      uint32_t index) {
  boost::unique_lock<boost::mutex> hold(*lock);
  if (index >= queue->get_count()) return;
  delete (*queue)[index].style_parser;
  (*queue)[index].style_parser = nullptr;
}

void ParseWorker::close_item_pipe(boost::mutex* lock, CombStorage<PreProcessNode>* queue,
                                  uint32_t index) {
  Error::close_pipe(kFirstItemPipe + index);
  boost::unique_lock<boost::mutex> hold(*lock);
  if (index < queue->get_count()) (*queue)[index].pipe_closed = true;
}

namespace {

// Copies record index, or the end marker past the queue's end (only when
// the end marker itself could not be stored).
void copy_record(const CombStorage<PreProcessNode>& queue, uint32_t index, PreProcessNode& record) {
  record = index < queue.get_count() ? queue[index] : PreProcessNode(PreProcessNode::kEndPosition);
}

}  // namespace

void ParseWorker::take_first(boost::mutex* queue_lock, boost::condition_variable* available_signal,
                             unsigned* available, CombStorage<PreProcessNode>* queue,
                             const bool* preprocess_flag, uint32_t& index, PreProcessNode& record,
                             bool& preprocess_ok) {
  boost::unique_lock<boost::mutex> hold(*queue_lock);
  while (*available == 0) available_signal->wait(hold);
  --*available;
  copy_record(*queue, index, record);
  preprocess_ok = *preprocess_flag;
  ++index;
}

void ParseWorker::take_paired(boost::mutex* lead_lock, boost::condition_variable* lead_signal,
                              unsigned* lead_count, const bool* version7_flag,
                              boost::mutex* queue_lock, CombStorage<PreProcessNode>* queue,
                              const bool* preprocess_flag, uint32_t& index, PreProcessNode& record,
                              bool& preprocess_ok, bool& version7_ok) {
  boost::unique_lock<boost::mutex> hold(*lead_lock);
  while (*lead_count == 0) lead_signal->wait(hold);
  --*lead_count;
  if (*lead_count == 1) lead_signal->notify_all();
  version7_ok = *version7_flag;
  // The one nesting of the phase: version-7 lock, then queue lock.
  boost::unique_lock<boost::mutex> hold_queue(*queue_lock);
  copy_record(*queue, index, record);
  preprocess_ok = *preprocess_flag;
  ++index;
}

void f_leave_message_pipe() {
  Error::open_pipe(0);
  Error::close_pipe(0);
}

void f_delete_style_parsers(CombStorage<CSSParser*>* deferred) {
  for (uint32_t i = 0; i < deferred->get_count(); ++i) {
    delete (*deferred)[i];
    (*deferred)[i] = nullptr;
  }
  deferred->empty();
}
