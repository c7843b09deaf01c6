// The pre-processing worker: walks the package spine ahead of the parse
// threads, loads each content file and makes its style parser, and queues
// one record per item, then the end marker.
//
// Each queued item binds the thread to its message pipe (10 for the first
// queued item, then 11, ...; the NCX is skipped and takes no pipe); the
// pipes are closed by the parse workers, or by the phase after the join.
// A file that cannot be loaded is reported at once on the worker's own
// error state (a file that cannot be read, whose code the console never
// prints, with error 21001 naming it as well); its code is kept in the
// record and the walk ends. The end
// marker is always queued, so no parse worker waits for ever.
//
// Thread safety: the only writer of the queue and of the pre-processing
// result flag, both under the queue lock; loading runs without a lock.
#pragma once

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <cstdint>

#include "Foundation/BinTree.h"
#include "Foundation/CombStorage.h"
#include "converter/driver/ParseSeams.h"
#include "converter/driver/PreProcessNode.h"
#include "converter/driver/ThreadWorker.h"

class FileResolver;
class OPFParser;
struct CssNode;

class PreProcessWorker : public ThreadWorker {
 public:
  // generator7 makes the style parsers (generator8 when there is no
  // version-7 generator); generator8 gives the loader settings (or
  // generator7). Every pointer is the creator's; cache and resolver may be
  // null.
  PreProcessWorker(OPFParser* package, ParseGenerator* generator7, ParseGenerator* generator8,
                   ParseLoader* loader, int32_t code_page, bool loader_flag, bool preload,
                   CombStorage<PreProcessNode>* queue, bool* preprocess_ok,
                   boost::mutex* queue_lock, unsigned* available,
                   boost::condition_variable* available_signal, BinTree<CssNode>* cache,
                   FileResolver* resolver)
      : package_(package),
        generator7_(generator7),
        generator8_(generator8),
        loader_(loader),
        code_page_(code_page),
        loader_flag_(loader_flag),
        preload_(preload),
        queue_(queue),
        preprocess_ok_(preprocess_ok),
        queue_lock_(queue_lock),
        available_(available),
        available_signal_(available_signal),
        cache_(cache),
        resolver_(resolver) {}

  void run() override;
  // A failed pre-processing and the end of the queue, which the parse
  // workers wait for.
  void on_escape() override;

 private:
  // Appends the record under the queue lock and signals; false (nothing
  // appended) when memory runs out. A room for the end marker is always
  // kept.
  [[nodiscard]] bool queue_record(const PreProcessNode& record, bool content, bool ok);
  void queue_end_marker();

  OPFParser* package_;
  ParseGenerator* generator7_;
  ParseGenerator* generator8_;
  ParseLoader* loader_;
  int32_t code_page_;
  bool loader_flag_;
  bool preload_;
  CombStorage<PreProcessNode>* queue_;
  bool* preprocess_ok_;  // guarded by *queue_lock_
  boost::mutex* queue_lock_;
  unsigned* available_;  // guarded by *queue_lock_
  boost::condition_variable* available_signal_;
  BinTree<CssNode>* cache_;
  FileResolver* resolver_;
};
