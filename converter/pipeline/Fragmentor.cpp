/*
 * Holds the state of one file's cutting and stores its fragment text until the skeleton before it
 * is complete. The text collects as a list of strings; once it would pass the limit, all of it
 * moves to a temporary file, oldest first. write_fragment_text then copies it to the writer from
 * whichever place holds it.
 */
#include "converter/pipeline/Fragmentor.h"

#include <unistd.h>

#include <utility>

#include "Foundation/Error.h"
#include "Foundation/XmlParser.h"
#include "converter/pipeline/FragmentWriter.h"
#include "converter/startup/Platform.h"

namespace {

// An unnamed temporary file open for update: made with a unique name in
// the temporary folder, then unlinked at once.
std::FILE* open_spill_file() {
  char name[kTemporaryPathBytes];
  uint32_t size = sizeof(name);
  if (!f_make_temporary_name(name, size, nullptr)) return nullptr;
  std::FILE* file = std::fopen(name, "w+b");
  ::unlink(name);
  return file;
}

}  // namespace

Fragmentor::Fragmentor(Error& messages, IndexCollection* indexes, FragmentWriter& writer,
                       LinkListener& links)
    : links_(links),
      pieces_(4),
      skeleton_(4),
      messages_(messages),
      writer_(writer),
      indexes_(indexes) {}

Fragmentor::~Fragmentor() {
  clear_fragment_text();
}

void Fragmentor::reset() {
  pieces_.empty();
  skeleton_.empty();
  skeleton_bytes_ = 0;
  fragment_count_ = 0;
  clear_fragment_text();
  fragment_text_size_ = 0;
  body_seen_ = false;
  failed_ = false;
}

void Fragmentor::fail_memory() {
  // Only the first failure of a file sets the error; failed_ then stays true until reset.
  if (!failed_) messages_.set_error(XmlParser::kErrMemory);
  failed_ = true;
}

void Fragmentor::add_fragment_text(std::string&& text) {
  fragment_text_size_ += static_cast<int64_t>(text.size());
  // With a limit of 4194304 and 4194000 bytes held, 304 more still fit and 305 open the file.
  if (spill_ == nullptr && (spill_refused_ || held_bytes_ + text.size() <= held_limit_)) {
    held_bytes_ += text.size();
    held_text_.push_back(std::move(text));
    return;
  }
  if (spill_ == nullptr) {
    spill_ = open_spill_file();
    // Without a temporary file the text stays in memory (no further try
    // for this file).
    if (spill_ == nullptr) {
      spill_refused_ = true;
      held_bytes_ += text.size();
      held_text_.push_back(std::move(text));
      return;
    }
  }
  bool written = true;
  // Only the call that opens the file finds held strings here; they go ahead of the new text to
  // keep the order.
  for (const std::string& held : held_text_)
    written = written && std::fwrite(held.data(), 1, held.size(), spill_) == held.size();
  held_text_.clear();
  held_bytes_ = 0;
  written = written && std::fwrite(text.data(), 1, text.size(), spill_) == text.size();
  // Text that cannot be kept would be lost: the file fails.
  if (!written) fail_memory();
}

void Fragmentor::write_fragment_text() {
  if (spill_ != nullptr) {
    std::string block(size_t{1} << 20, '\0');
    // C requires a flush or a seek between writing and reading on one update stream.
    bool read = std::fflush(spill_) == 0 && std::fseek(spill_, 0, SEEK_SET) == 0;
    while (read) {
      const size_t n = std::fread(block.data(), 1, block.size(), spill_);
      if (n > 0) writer_.write_bytes(block.data(), n);
      // A short read is the end or an error; ferror below tells which.
      if (n < block.size()) read = false;
    }
    if (std::ferror(spill_)) fail_memory();
  }
  for (const std::string& held : held_text_) writer_.write_bytes(held);
  clear_fragment_text();
}

void Fragmentor::clear_fragment_text() {
  held_text_.clear();
  held_bytes_ = 0;
  if (spill_ != nullptr) std::fclose(spill_);
  spill_ = nullptr;
  spill_refused_ = false;
}
