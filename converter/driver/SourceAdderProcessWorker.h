// The source-packing worker: packs the book's sources while the rest of the
// build goes on. The packer keeps its own failed state; the result is not
// examined here.
#pragma once

#include "Unicode/String.h"
#include "converter/driver/ThreadWorker.h"

class SourceAdder;

class SourceAdderProcessWorker : public ThreadWorker {
 public:
  // sources may be null (nothing to pack); both are the creator's.
  SourceAdderProcessWorker(SourceAdder* sources, const String* package_path)
      : sources_(sources), package_path_(package_path) {}

  void run() override;

 private:
  SourceAdder* sources_;
  const String* package_path_;
};
