// Stand-ins for the content SDK's objects that the version-8 binding
// reads: a forward-only word iterator over a fixed list of words that
// counts its SDK calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/Tavo8WordIterator.h"

namespace fakes {

struct WordSpec {
  uint32_t position;
  uint32_t end;
  std::string text;
};

class FakeWord : public Tavo8SDK::IWord {
 public:
  explicit FakeWord(const WordSpec& spec) : spec_(spec) {}
  const char* get() const override { return spec_.text.c_str(); }
  uint32_t getPosition() const override { return spec_.position; }
  uint32_t getEndPosition() const override { return spec_.end; }
  bool hasLeadingSpace() const override { return false; }

 private:
  WordSpec spec_;
};

// gotoPosition stands on the word that holds the position, else the next
// one; it fails past the last word. failAfter makes the n-th following
// next() fail.
class FakeWordIterator : public Tavo8SDK::IWordIterator {
 public:
  explicit FakeWordIterator(std::vector<WordSpec> words) : words_(std::move(words)) {}
  bool hasNext() override { return at_ < words_.size(); }
  int next(Tavo8SDK::ManagedPtr<Tavo8SDK::IWord>& out) override {
    ++nexts;
    if (failNextAfter == 0) return Tavo8SDK::SDK_NO_MORE_WORDS;
    if (failNextAfter > 0) --failNextAfter;
    if (at_ >= words_.size()) return Tavo8SDK::SDK_NO_MORE_WORDS;
    out = new FakeWord(words_[at_++]);
    return 0;
  }
  int next(std::vector<Tavo8SDK::ManagedPtr<Tavo8SDK::IWord>>&, int) override { return 18; }
  int gotoPosition(uint32_t position) override {
    ++gotos;
    at_ = 0;
    while (at_ < words_.size() && words_[at_].end <= position && words_[at_].position < position)
      ++at_;
    return at_ < words_.size() ? 0 : Tavo8SDK::SDK_NO_MORE_WORDS;
  }
  int getWordIteratorType() override { return 1; }

  int gotos = 0;
  int nexts = 0;
  int failNextAfter = -1;

 private:
  std::vector<WordSpec> words_;
  size_t at_ = 0;
};

}  // namespace fakes
