// The version-8 parse worker: takes the queued spine items in order and
// feeds each to the version-8 assembler, with the item's style parser in
// the prepared style-sheet slot, giving text and images their spine entry.
//
// Paired (version 7 built too): it takes an item only after the version-7
// worker has finished it (lead count), stops at the first item that
// version 7 failed, and on its own failure clears the version-8 active
// flag so that the version-7 worker goes on without waiting. Solo: it is
// the first consumer of the queue. Either way it closes each item's pipe
// and deletes its style parser after the parse.
//
// Thread safety: shared state only under the creator's locks; the one
// nesting is version-7 lock then queue lock, when taking an item paired.
#pragma once

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <cstdint>

#include "Foundation/CombStorage.h"
#include "converter/driver/ParseSeams.h"
#include "converter/driver/ParseWorker.h"
#include "converter/driver/PreProcessNode.h"

class CSSParser;

class Tavo8ParseWorker : public ParseWorker {
 public:
  Tavo8ParseWorker(bool paired, ParseGenerator* generator, ParseMedia* media, bool jpeg,
                   ParseAssembler* assembler, int32_t code_page, bool flag1, bool flag2, bool flag3,
                   bool flag4, CombStorage<PreProcessNode>* queue, bool* preprocess_ok,
                   boost::mutex* queue_lock, bool* version8_ok, boost::mutex* version8_lock,
                   unsigned* available, boost::condition_variable* available_signal,
                   unsigned* lead_count, boost::condition_variable* lead_signal, bool* version7_ok,
                   boost::mutex* version7_lock, ParseSpineResource* spine, bool* version8_active,
                   CombStorage<CSSParser*>* deferred)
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
        version8_ok_(version8_ok),
        version8_lock_(version8_lock),
        available_(available),
        available_signal_(available_signal),
        lead_count_(lead_count),
        lead_signal_(lead_signal),
        version7_ok_(version7_ok),
        version7_lock_(version7_lock),
        spine_(spine),
        version8_active_(version8_active),
        deferred_(deferred) {}

  void run() override;
  // A failed parse: the version-7 worker no longer waits for this one.
  void on_escape() override;

 private:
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
  bool* version8_ok_;  // guarded by *version8_lock_
  boost::mutex* version8_lock_;
  unsigned* available_;  // guarded by *queue_lock_
  boost::condition_variable* available_signal_;
  unsigned* lead_count_;  // guarded by *version7_lock_
  boost::condition_variable* lead_signal_;
  bool* version7_ok_;  // guarded by *version7_lock_
  boost::mutex* version7_lock_;
  ParseSpineResource* spine_;
  bool* version8_active_;              // guarded by *version7_lock_
  CombStorage<CSSParser*>* deferred_;  // guarded by *queue_lock_
};
