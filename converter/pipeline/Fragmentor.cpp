#include "converter/pipeline/Fragmentor.h"

#include "Foundation/Error.h"
#include "Foundation/XmlParser.h"
#include "converter/pipeline/FragmentWriter.h"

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
  fragment_text_size_ = 0;
  body_seen_ = false;
  failed_ = false;
}

void Fragmentor::fail_memory() {
  if (!failed_) messages_.set_error(XmlParser::kErrMemory);
  failed_ = true;
}

void Fragmentor::add_fragment_text(const std::string& text) {
  if (fragment_text_.empty() || fragment_text_.back().size() + text.size() > kFragmentBlockBytes) {
    // A block gets its whole room at once: growing it step by step would
    // copy it again and touch fresh pages at each step.
    fragment_text_.emplace_back();
    fragment_text_.back().reserve(text.size() > kFragmentBlockBytes ? text.size()
                                                                    : kFragmentBlockBytes);
  }
  fragment_text_.back() += text;
  fragment_text_size_ += static_cast<int64_t>(text.size());
}

void Fragmentor::write_fragment_text() {
  for (const std::string& block : fragment_text_) writer_.write_bytes(block);
}
