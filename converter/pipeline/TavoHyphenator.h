// Soft hyphenation of HTML text: TavoHyphenator, its implementation over
// the hyphen library with the built-in English patterns, and the factory.
//
// Thread safety: a hyphenator is used by one thread at a time; each owns
// its dictionary, nothing is shared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/Error.h"
#include "Unicode/String.h"

struct _HyphenDict;

class TavoHyphenator : public virtual Error {
 public:
  ~TavoHyphenator() override = default;
  // The text with "&shy;" inserted at the hyphenation points of its words;
  // out receives the result in the text's code page.
  [[nodiscard]] virtual bool hyphenate(String text, String& out) = 0;
};

class HunspellHyphenator : public TavoHyphenator {
 public:
  // One token of the text: plain text, or one character entity ("&...;").
  struct wordType {
    std::string text;
    bool entity = false;
  };
  // A non-standard hyphenation of the library: from character start on,
  // cut characters are replaced by the replacement ("=" marks the point).
  struct repdata {
    uint32_t start = 0;
    std::string replacement;
    uint32_t cut = 0;
  };

  // Loads the built-in dictionary for the language.
  explicit HunspellHyphenator(uint16_t language);
  ~HunspellHyphenator() override;
  HunspellHyphenator(const HunspellHyphenator&) = delete;
  HunspellHyphenator& operator=(const HunspellHyphenator&) = delete;

  bool is_loaded() const { return loaded_; }
  [[nodiscard]] bool hyphenate(String text, String& out) override;

  // The steps, over UTF-8 bytes (exposed for tests).
  // Cuts text into tokens after each separator byte and around entities.
  static void split_words(const std::string& text, const char* separators,
                          std::vector<wordType>& tokens);
  // At text[pos] == '&': true with the entity as written in out and pos
  // past its ";"; false (pos unchanged) when none stands there.
  static bool read_entity(const std::string& text, size_t& pos, std::string& out);
  // The word with "&shy;" at its hyphenation points; false when it cannot
  // be hyphenated (no dictionary, digits that do not fit the word).
  [[nodiscard]] bool hyphenate_word(const std::string& word, std::string& out);
  static void apply_hyphens(const std::string& word, const char* digits, std::string& out,
                            char** rep, int* pos, int* cut);

 private:
  // The built-in patterns for English (primary language 9); false for any
  // other language or when the library rejects them.
  [[nodiscard]] bool load_builtin(uint16_t language);

  _HyphenDict* dictionary_ = nullptr;
  bool loaded_ = false;
};

// A hyphenator for the language, or null when it has no dictionary. The
// caller deletes it.
HunspellHyphenator* f_create_hyphenator(uint16_t language);

// The built-in pattern file (CR LF line ends) and its size.
extern const unsigned char kBuiltinHyphenPatterns[];
extern const uint32_t kBuiltinHyphenPatternsSize;
