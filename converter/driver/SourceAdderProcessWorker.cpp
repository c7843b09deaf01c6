/*
 * Runs the packer on its own copy of the path; a null pointer ends it quietly.
 */
#include "converter/driver/SourceAdderProcessWorker.h"

#include "converter/pipeline/SourceAdder.h"

void SourceAdderProcessWorker::run() {
  if (sources_ == nullptr || package_path_ == nullptr) return;
  const String path(*package_path_);
  (void)sources_->add_sources(path);
}
