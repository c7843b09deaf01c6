#include "converter/driver/Tavo8ParseWorker.h"

void Tavo8ParseWorker::on_escape() {
  {
    boost::unique_lock<boost::mutex> hold(*version8_lock_);
    *version8_ok_ = false;
  }
  // The failed item's end, as after a parse that failed.
  if (current_item_ >= 0) {
    const auto item = static_cast<uint32_t>(current_item_);
    close_item_pipe(queue_lock_, queue_, item);
    assembler_->restore_style_parser();
    delete_style_parser(queue_lock_, queue_, item);
  }
  if (!paired_) return;
  boost::unique_lock<boost::mutex> hold(*version7_lock_);
  *version8_active_ = false;
  lead_signal_->notify_all();
}

void Tavo8ParseWorker::run() {
  // The pipes this worker leaves open belong to the next worker or to
  // the phase: never let the thread's end close one.
  struct Leave {
    ~Leave() { f_leave_message_pipe(); }
  } leave;
  uint32_t index = 0;
  for (;;) {
    PreProcessNode record;
    bool preprocess_ok = true;
    bool version7_ok = true;
    if (paired_) {
      take_paired(version7_lock_, lead_signal_, lead_count_, version7_ok_, queue_lock_, queue_,
                  preprocess_ok_, index, record, preprocess_ok, version7_ok);
    } else {
      take_first(queue_lock_, available_signal_, available_, queue_, preprocess_ok_, index, record,
                 preprocess_ok);
    }
    const uint32_t item = index - 1;
    if (record.is_end() || !preprocess_ok || !version7_ok) {
      // After a failed load the version-7 worker may still be parsing an
      // item behind this one: its style parser waits for the join.
      if (!paired_ || preprocess_ok)
        release_style_parsers(queue_lock_, queue_, item);
      else
        defer_style_parsers(queue_lock_, queue_, item, deferred_);
      return;
    }

    Error::open_pipe(kFirstItemPipe + item);
    current_item_ = item;
    assembler_->set_file_info(record.content);
    assembler_->prepare_style_parser(record.style_parser);
    const bool ok = parse_spine_item(false, true, record.path, record.media_type, generator_,
                                     media_, jpeg_, assembler_, code_page_, flags_[0], flags_[1],
                                     flags_[2], flags_[3], spine_, record.idref);
    {
      boost::unique_lock<boost::mutex> hold(*version8_lock_);
      *version8_ok_ = ok;
    }
    close_item_pipe(queue_lock_, queue_, item);
    assembler_->restore_style_parser();
    delete_style_parser(queue_lock_, queue_, item);
    current_item_ = -1;
    if (!ok) {
      if (paired_) {
        boost::unique_lock<boost::mutex> hold(*version7_lock_);
        *version8_active_ = false;
        lead_signal_->notify_all();
      }
      return;
    }
  }
}
