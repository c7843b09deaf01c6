// The version-7 parse worker: takes the queued spine items in order (it is
// the first consumer of the queue) and feeds each to the version-7
// assembler, lending it the item's style parser.
//
// Paired (version 8 built too): it never starts an item while two items it
// finished still wait for the version-8 worker, and it leaves each item's
// pipe and style parser to the version-8 worker; once that worker has
// stopped on a failure it goes on alone and cleans up after itself. Solo:
// it closes each item's pipe and deletes its style parser.
//
// Thread safety: shared state only under the creator's locks (see the
// members); no lock is held while parsing.
#pragma once

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <cstdint>

#include "Foundation/CombStorage.h"
#include "converter/driver/ParseSeams.h"
#include "converter/driver/ParseWorker.h"
#include "converter/driver/PreProcessNode.h"

class Tavo7ParseWorker : public ParseWorker {
 public:
  Tavo7ParseWorker(bool paired, ParseGenerator* generator, ParseMedia* media, bool jpeg,
                   ParseAssembler* assembler, int32_t code_page, bool flag1, bool flag2, bool flag3,
                   bool flag4, CombStorage<PreProcessNode>* queue, bool* preprocess_ok,
                   boost::mutex* queue_lock, bool* version7_ok, boost::mutex* version7_lock,
                   unsigned* available, boost::condition_variable* available_signal,
                   unsigned* lead_count, boost::condition_variable* lead_signal,
                   bool* version8_active)
      : paired_(paired),
        generator_(generator),
        media_(media),
        jpeg_(jpeg),
        assembler_(assembler),
        code_page_(code_page),
        flags_{flag1, flag2, flag3, flag4},
        queue_(queue),
        preprocess_ok_(preprocess_ok),
        queue_lock_(queue_lock),
        version7_ok_(version7_ok),
        version7_lock_(version7_lock),
        available_(available),
        available_signal_(available_signal),
        lead_count_(lead_count),
        lead_signal_(lead_signal),
        version8_active_(version8_active) {}

  void run() override;
  // A failed item, as when a parse fails.
  void on_escape() override;

 private:
  // Adds one finished item to the lead count and signals.
  void finish_item(const bool* ok);

  bool paired_;
  // The item being parsed, for on_escape (-1 between items).
  int64_t current_item_ = -1;
  ParseGenerator* generator_;
  ParseMedia* media_;
  bool jpeg_;
  ParseAssembler* assembler_;
  int32_t code_page_;
  bool flags_[4];
  CombStorage<PreProcessNode>* queue_;  // guarded by *queue_lock_
  bool* preprocess_ok_;                 // guarded by *queue_lock_
  boost::mutex* queue_lock_;
  bool* version7_ok_;  // guarded by *version7_lock_
  boost::mutex* version7_lock_;
  unsigned* available_;  // guarded by *queue_lock_
  boost::condition_variable* available_signal_;
  unsigned* lead_count_;  // guarded by *version7_lock_
  boost::condition_variable* lead_signal_;
  bool* version8_active_;  // guarded by *version7_lock_
};
