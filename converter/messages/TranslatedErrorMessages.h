// The catalogues of the eight languages besides English. Each fills exactly
// the slots the English catalogue fills, with the same codes and categories;
// only the texts differ. Texts a language keeps in English are stored as
// English text in its own tables.
//
// Like EnglishErrorMessages, each class overrides load() and nothing else;
// create_catalogue() constructs and loads them.
#pragma once

#include "messages/EnglishErrorMessages.h"

class GermanErrorMessages : public LanguageErrorMessages {
 public:
  void load() override;
};

class FrenchErrorMessages : public LanguageErrorMessages {
 public:
  void load() override;
};

class ItalianErrorMessages : public LanguageErrorMessages {
 public:
  void load() override;
};

class SpanishErrorMessages : public LanguageErrorMessages {
 public:
  void load() override;
};

// Language indices 5 ("zh") and 6 ("cn").
class ChineseErrorMessages : public LanguageErrorMessages {
 public:
  void load() override;
};

// Language indices 7 ("ja") and 8 ("jp").
class JapaneseErrorMessages : public LanguageErrorMessages {
 public:
  void load() override;
};

class PortugueseErrorMessages : public LanguageErrorMessages {
 public:
  void load() override;
};

class RussianErrorMessages : public LanguageErrorMessages {
 public:
  void load() override;
};
