#include "converter/driver/PreProcessWorker.h"

#include <sys/stat.h>

#include <memory>
#include <string>

#include "Unicode/FilenameString.h"
#include "Unicode/Utf8Text.h"
#include "converter/css/CSSParser.h"
#include "converter/driver/OPFParser.h"
#include "converter/driver/ParseWorker.h"
#include "converter/importers/NcxItem.h"

namespace {

// The loader's code for a file it cannot read (filtered by the console).
constexpr int32_t kErrUnreadable = 3011;
// "content file not found.", with the file.
constexpr int32_t kErrContentFileNotFound = 21001;
// "could not open file:", with the file.
constexpr int32_t kErrCannotOpen = 21009;

// True when path names something other than a regular file (links followed).
bool is_special_file(const String& path) {
  String name(path);
  name.select_all();
  const std::string bytes = f_utf8_text(name);
  struct stat info;
  return !bytes.empty() && ::stat(bytes.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

}  // namespace

void PreProcessWorker::run() {
  ParseGenerator* styles = generator7_ != nullptr ? generator7_ : generator8_;
  ParseGenerator* settings = generator8_ != nullptr ? generator8_ : generator7_;
  uint32_t pipe = kFirstItemPipe;
  uint32_t position = 0;
  String href;
  String media_type;
  String idref;
  while (package_ != nullptr &&
         package_->get_next_spine_item(position, href, media_type, &idref, nullptr)) {
    String path;
    if (!package_->locate_href(href, path)) {
      // Outside the book's folder: never read.
      String name(href);
      name.select_all();
      const int id = Error::register_name(name, Error::PERSIST_SHORT);
      set_warning(OPFParser::kWarnOutsideBook,
                  id < 0 ? Error::kNoValue : static_cast<uint32_t>(id));
      continue;
    }
    path.convert_to_system();
    path.select_all();
    if (f_is_ncx_item(media_type, path)) continue;

    Error::open_pipe(pipe++);
    // The item's style parser is this worker's until the queue holds it
    // (memory that runs out in the load does not leave it behind).
    std::unique_ptr<CSSParser> style_parser(styles != nullptr ? styles->make_style_parser(cache_)
                                                              : nullptr);
    PreProcessNode record(static_cast<int32_t>(position), path, media_type, idref,
                          PreProcessContent(), style_parser.get());
    const bool content = f_is_content_type(media_type);
    bool ok = true;
    if (content && preload_ && loader_ != nullptr) {
      uint16_t language = 0;
      uint8_t hyphenate = 0;
      if (settings != nullptr) settings->get_loader_settings(language, hyphenate);
      const int32_t code = loader_->load(path, record.content, code_page_, resolver_, loader_flag_,
                                         language, hyphenate);
      if (code != 0) {
        // Reported here, on this thread's own state: the generators belong
        // to the parse threads now. The phase keeps the code on both after
        // the join.
        set_error(code);
        // An unreadable file's own code is never printed: the run would
        // end without a word, so the missing file is named.
        if (code == kErrUnreadable) {
          const int id = Error::register_name(path, Error::PERSIST_SHORT);
          // A FIFO, a device or a folder is there but never opened.
          const Error::EErrorCode cause =
              is_special_file(path) ? kErrCannotOpen : kErrContentFileNotFound;
          set_error(cause, id < 0 ? Error::kNoValue : static_cast<uint32_t>(id));
        }
        record.load_error = code;
        ok = false;
      }
    }
    if (!queue_record(record, content, ok)) {
      set_error(Error::kErrContainerMemory);
      boost::unique_lock<boost::mutex> hold(*queue_lock_);
      *preprocess_ok_ = false;
      break;
    }
    (void)style_parser.release();  // the queue's now
    if (!ok) break;
  }
  // The parse workers report into the pipes opened here.
  f_leave_message_pipe();
  queue_end_marker();
}

void PreProcessWorker::on_escape() {
  {
    boost::unique_lock<boost::mutex> hold(*queue_lock_);
    *preprocess_ok_ = false;
  }
  f_leave_message_pipe();
  queue_end_marker();
}

bool PreProcessWorker::queue_record(const PreProcessNode& record, bool content, bool ok) {
  boost::unique_lock<boost::mutex> hold(*queue_lock_);
  // The record and, later, the end marker.
  if (!queue_->extends_to(queue_->get_count() + 2)) return false;
  queue_->push(record);
  ++*available_;
  if (content) *preprocess_ok_ = ok;
  available_signal_->notify_one();
  return true;
}

void PreProcessWorker::queue_end_marker() {
  boost::unique_lock<boost::mutex> hold(*queue_lock_);
  // queue_record kept a room for it; an empty queue gets its first tooth here.
  if (queue_->push(PreProcessNode(PreProcessNode::kEndPosition)) ==
      CombStorage<PreProcessNode>::kNoIndex) {
    *preprocess_ok_ = false;
  }
  ++*available_;
  available_signal_->notify_one();
}
