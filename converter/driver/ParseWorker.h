// The base of the two parse workers: the per-item step that hands one spine
// item to a version's assembler, and the release of queued style parsers
// when a worker stops early.
//
// Thread safety: the static operations take the queue lock themselves where
// they touch the queue; parse_spine_item touches only the seams it is given
// (see ParseSeams.h).
#pragma once

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"
#include "converter/driver/ParseSeams.h"
#include "converter/driver/PreProcessNode.h"
#include "converter/driver/ThreadWorker.h"

class CSSParser;

// The message pipe of the index-th queued spine item.
constexpr uint32_t kFirstItemPipe = 10;

// True when the media type names a content file: it begins with "text/" but
// is not "text/asp", or is "application/xhtml+xml" or
// "application/x-dtbook+xml", or is empty (ASCII case ignored).
bool f_is_content_type(const String& media_type);

class ParseWorker : public ThreadWorker {
 public:
  void run() override {}

  // Hands one spine item to the version's assembler (see the .cpp for the
  // kinds); the assembler's result for content files and images, true for
  // other kinds. spine may be null.
  [[nodiscard]] static bool parse_spine_item(bool version7, bool itemref, const String& path,
                                             const String& media_type, ParseGenerator* generator,
                                             ParseMedia* media, bool jpeg,
                                             ParseAssembler* assembler, int32_t code_page,
                                             bool flag1, bool flag2, bool flag3, bool flag4,
                                             ParseSpineResource* spine, const String& idref);

  // Under the queue lock, deletes the style parser of every record from
  // first to the end of the queue (clearing the records' pointers).
  static void release_style_parsers(boost::mutex* lock, CombStorage<PreProcessNode>* queue,
                                    uint32_t first);
  // Under the queue lock, moves every style parser of the records from first
  // to the end onto the deferred list instead of deleting it.
  static void defer_style_parsers(boost::mutex* lock, CombStorage<PreProcessNode>* queue,
                                  uint32_t first, CombStorage<CSSParser*>* deferred);

 protected:
  // Under the queue lock, deletes the style parser of record index (if it
  // still has one) and clears the pointer.
  static void delete_style_parser(boost::mutex* lock, CombStorage<PreProcessNode>* queue,
                                  uint32_t index);
  // Closes the pipe of record index and notes it in the record.
  static void close_item_pipe(boost::mutex* lock, CombStorage<PreProcessNode>* queue,
                              uint32_t index);

  // Takes the next record as the first consumer: under the queue lock,
  // waits until the available count is positive, takes one, copies record
  // index into record (an index past the queue reads as the end marker) and
  // the pre-processing flag into preprocess_ok; advances index.
  static void take_first(boost::mutex* queue_lock, boost::condition_variable* available_signal,
                         unsigned* available, CombStorage<PreProcessNode>* queue,
                         const bool* preprocess_flag, uint32_t& index, PreProcessNode& record,
                         bool& preprocess_ok);
  // Takes the next record as the paired version-8 worker: under the
  // version-7 lock, waits until the lead count is positive, takes one
  // (signalling when one is left), reads the version-7 flag, then under the
  // queue lock copies the record and the pre-processing flag; advances
  // index.
  static void take_paired(boost::mutex* lead_lock, boost::condition_variable* lead_signal,
                          unsigned* lead_count, const bool* version7_flag, boost::mutex* queue_lock,
                          CombStorage<PreProcessNode>* queue, const bool* preprocess_flag,
                          uint32_t& index, PreProcessNode& record, bool& preprocess_ok,
                          bool& version7_ok);
};

// Unbinds the calling thread from its message pipe without finishing that
// pipe. A thread's binding would otherwise close its last pipe when the
// thread ends, perhaps while another worker still reports into it, and
// that worker's messages would then come out at once, out of spine order.
// (Binding to pipe 0 means no pipe; finishing pipe 0 shows the lowest
// pipe again.)
void f_leave_message_pipe();

// Deletes every style parser on the deferred list and empties it.
void f_delete_style_parsers(CombStorage<CSSParser*>* deferred);
