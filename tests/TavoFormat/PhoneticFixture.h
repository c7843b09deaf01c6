// A small phonetic rule set for tests: letters fold to lower case, other
// characters to '-' (silent); class 1 stands for a vowel, class 2 for a
// consonant; '#' is the word boundary. A letter's group is one rule that
// writes the upper-case letter, except:
//   c + "h" -> X, c before a vowel -> S, c -> K; e at the word end is silent;
//   ph -> F; s at the word start -> S, s -> Z; y -> I or Y (alternatives);
//   q + "u" -> KW only (no rule for a lone q); group z (after q in the
//   table) has a rule for any consonant, which a lone q must not reach.
// Level 2 folds every vowel to A; level 3 drops vowels and folds Z to S.
#pragma once

#include <cctype>
#include <string>

#include "support/IndexWriter.h"

namespace phonetictest {

inline bool vowel(char c) {
  return std::string("aeiouy").find(c) != std::string::npos;
}

inline indextest::PhoneticTables rule_set() {
  using indextest::phonetic_rule;
  indextest::PhoneticTables t;
  t.spl1.assign(256, '-');
  t.spl2.assign(256, '\0');
  t.spl4.assign(256, '\0');
  t.spl5.assign(256, '\0');
  for (int c = 'a'; c <= 'z'; ++c) {
    t.spl1[c] = static_cast<char>(c);
    t.spl1[c - 32] = static_cast<char>(c);
    t.spl2[c] = vowel(static_cast<char>(c)) ? 1 : 2;
  }
  for (int c = 'A'; c <= 'Z'; ++c) {
    const bool v = vowel(static_cast<char>(c + 32));
    t.spl4[c] = static_cast<char>(v ? 'A' : c);
    t.spl5[c] = static_cast<char>(v ? 0 : (c == 'Z' ? 'S' : c));
  }
  auto group = [&](char first, const std::string& rules) {
    t.first_rule[static_cast<uint8_t>(first)] = static_cast<uint16_t>(t.rules.size());
    t.rules += rules;
  };
  // The silent group first: offset 0 also serves normalised characters
  // that never occur.
  group('-', phonetic_rule("", "-", "", ""));
  for (char c = 'a'; c <= 'z'; ++c) {
    const std::string self(1, c), upper(1, static_cast<char>(c - 32));
    std::string rules;
    if (c == 'c') {
      rules = phonetic_rule("", "ch", "", "X") + phonetic_rule("", "c", "\x01", "S") +
              phonetic_rule("", "c", "", "K");
    } else if (c == 'e') {
      rules = phonetic_rule("", "e", "#", "") + phonetic_rule("", "e", "", "E");
    } else if (c == 'p') {
      rules = phonetic_rule("", "ph", "", "F") + phonetic_rule("", "p", "", "P");
    } else if (c == 's') {
      rules = phonetic_rule("#", "s", "", "S") + phonetic_rule("", "s", "", "Z");
    } else if (c == 'y') {
      rules = phonetic_rule("", "y", "", "I") + phonetic_rule("", "y", "", "Y");
    } else if (c == 'q') {
      // Group z follows group q in the table.
      group('q', phonetic_rule("", "qu", "", "KW"));
      group('z', phonetic_rule("", "\x02", "", "Z") + phonetic_rule("", "z", "", "Z"));
      continue;
    } else if (c == 'z') {
      continue;
    } else {
      rules = phonetic_rule("", self, "", upper);
    }
    group(c, rules);
  }
  t.words = {{88, 1},   {92, 2},   {96, '#'},
             {100, 10}, {104, 8},  {108, 6},
             {112, 4},  {116, 2},  {120, static_cast<uint32_t>(-6)},
             {124, 3},  {128, 1},  {132, 2},
             {136, 30}, {140, 50}, {144, 12}};
  return t;
}

}  // namespace phonetictest
