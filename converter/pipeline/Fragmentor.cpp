#include "converter/pipeline/Fragmentor.h"

#include "Foundation/Error.h"
#include "Foundation/XmlParser.h"

Fragmentor::Fragmentor(Error& messages, IndexCollection* indexes, FragmentWriter& writer,
                       LinkListener& links)
    : links_(links),
      pieces_(4),
      skeleton_(4),
      messages_(messages),
      writer_(writer),
      indexes_(indexes) {}

void Fragmentor::reset() {
  pieces_.empty();
  skeleton_.empty();
  skeleton_bytes_ = 0;
  fragment_count_ = 0;
  fragment_text_.clear();
  body_seen_ = false;
  failed_ = false;
}

void Fragmentor::fail_memory() {
  if (!failed_) messages_.set_error(XmlParser::kErrMemory);
  failed_ = true;
}
