#include "converter/driver/Tavo7ParseWorker.h"

void Tavo7ParseWorker::finish_item(const bool* ok) {
  boost::unique_lock<boost::mutex> hold(*version7_lock_);
  if (ok != nullptr) *version7_ok_ = *ok;
  ++*lead_count_;
  lead_signal_->notify_all();
}

void Tavo7ParseWorker::on_escape() {
  // The assembler lets go of the failed item's style parser, which the
  // version-8 worker or the phase deletes.
  if (current_item_ >= 0) assembler_->restore_style_parser();
  // A failed item: the phase fails the build, and the version-8 worker
  // stops at it.
  const bool failed = false;
  finish_item(&failed);
}

void Tavo7ParseWorker::run() {
  // The pipes this worker leaves open belong to the next worker or to
  // the phase: never let the thread's end close one.
  struct Leave {
    ~Leave() { f_leave_message_pipe(); }
  } leave;
  uint32_t index = 0;
  for (;;) {
    // Whether the version-8 worker still takes the items this one finishes.
    bool version8_follows = false;
    if (paired_) {
      boost::unique_lock<boost::mutex> hold(*version7_lock_);
      while (*version8_active_ && *lead_count_ > 1) lead_signal_->wait(hold);
      version8_follows = *version8_active_;
    }
    PreProcessNode record;
    bool preprocess_ok = true;
    take_first(queue_lock_, available_signal_, available_, queue_, preprocess_ok_, index, record,
               preprocess_ok);
    const uint32_t item = index - 1;
    if (record.is_end() || !preprocess_ok) {
      if (!version8_follows && !record.is_end()) delete_style_parser(queue_lock_, queue_, item);
      finish_item(nullptr);
      return;
    }

    Error::open_pipe(kFirstItemPipe + item);
    current_item_ = item;
    assembler_->set_file_info(record.content);
    assembler_->use_style_parser(record.style_parser);
    const bool ok = parse_spine_item(true, paired_, record.path, record.media_type, generator_,
                                     media_, jpeg_, assembler_, code_page_, flags_[0], flags_[1],
                                     flags_[2], flags_[3], nullptr, String());
    current_item_ = -1;
    finish_item(&ok);
    assembler_->restore_style_parser();
    // The version-8 worker closes the pipe and deletes the style parser
    // after its own parse; without it this worker does.
    if (!version8_follows) {
      close_item_pipe(queue_lock_, queue_, item);
      delete_style_parser(queue_lock_, queue_, item);
    }
    if (!ok) {
      if (!version8_follows) release_style_parsers(queue_lock_, queue_, item + 1);
      return;
    }
  }
}
