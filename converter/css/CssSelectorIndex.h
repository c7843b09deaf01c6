// An index of the selectors of a rule store, for styling elements: every
// kept selector with its four parts folded to lower-case UTF-8, filed by
// class part, so that an element is compared only with the selectors that
// can match its class.
//
// The index follows a store that only grows: rules appended since the last
// look are added; a store that shrank, another store, or a new generation
// (the engine's rules were dropped) rebuilds it.
//
// Internal to converter/css. Thread safety: one engine, one thread.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/Storage.h"
#include "converter/css/CSSRule.h"

class CssSelectorIndex {
 public:
  // One selector: the rule's position in the store and the selector's in
  // the rule, its specificity and its parts.
  struct Entry {
    uint32_t rule;
    uint32_t selector;
    uint32_t specificity;
    bool descendant;
    std::string element;
    std::string id;
    std::string pseudo_class;
  };
  // A matched rule: its position, the specificity of its first matching
  // selector and whether that selector is a descendant selector's first
  // compound.
  struct Match {
    uint32_t rule;
    uint32_t specificity;
    bool descendant;
  };

  // Brings the index up to the store.
  void update(Storage_d<CSSRule>& store, uint64_t generation);
  // For each rule with a selector matching the keys (empty parts of a
  // selector match anything), its match through its first matching
  // selector; in store order. Keys are folded already.
  void match(const std::string& element, const std::string& class_name, const std::string& id,
             const std::string& pseudo_class, std::vector<Match>& matches) const;

  // ASCII letters folded to lower case, in UTF-8.
  static std::string key(const String& text);

 private:
  void add(Storage_d<CSSRule>& store, uint32_t rule);

  const Storage_d<CSSRule>* store_ = nullptr;
  uint64_t generation_ = 0;
  uint32_t rules_seen_ = 0;
  std::unordered_map<std::string, std::vector<Entry>> by_class_;
  std::vector<Entry> without_class_;
};
