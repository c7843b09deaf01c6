// Message line layouts: what follows the catalogue text of an
// error, warning or information message.
//
// A MessageComposer collects the fragments of one message. The handler
// pushes the prefix, the code tag and the text; the layout functions then
// append the values of the code as further fragments, with separators and
// labels taken from the catalogue's fragment table (so a translated
// catalogue brings its own words) and numbers as one digit fragment each.
// Nothing is copied: every fragment points into the catalogue, the
// handler's name table or the composer's tag buffer, and stays valid while
// the composer and the handler's state are unchanged.
//
// Value notation: a value is "present" when it is not 0xFFFFFFFF, and
// "registered" when it is at most 399 and its name slot is in use. A name
// value that is present but not registered contributes an empty fragment
// (null), which writers skip.
//
// Thread safety: a composer is local to one call; the handler's name table
// is read under the message lock.
#pragma once

#include <cstdint>

#include "converter/startup/ErrorHandler.h"
#include "messages/MessageLayout.h"

class LanguageErrorMessages;

class MessageComposer {
 public:
  // catalogue may be null: every catalogue fragment is then empty.
  MessageComposer(const LanguageErrorMessages* catalogue, const ErrorHandler& names);

  // Appends one fragment (null allowed); fragments past kMaxFragments are
  // dropped.
  void push(const char* fragment);
  // Appends the catalogue fragment at a FragmentPosition.
  void fragment(int32_t position);
  // Appends the name of id (null when it is not registered).
  void name(uint32_t id);
  // The last count decimal digits of value, zero-padded, one fragment each.
  void digits(uint32_t value, int count);

  // The values of a message laid out after its catalogue text, by the
  // layout column of its record (an ErrorLayout, WarningLayout or
  // InfoLayout).
  void error_layout(MessageLayout layout, uint32_t p1, uint32_t p2, uint32_t p3);
  void warning_layout(MessageLayout layout, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4);
  void info_layout(MessageLayout layout, uint32_t p1, uint32_t p2, uint32_t p3);

  bool present(uint32_t value) const { return value != 0xFFFFFFFFu; }
  bool registered(uint32_t value) const;

  const char* const* items() const { return items_; }
  uint32_t count() const { return count_; }
  // Buffer for the code tag, owned by the composer.
  char* tag() { return tag_; }

 private:
  void name_if_present(uint32_t id);
  // A size: bytes up to 1024, else kilobytes up to 1024, else megabytes
  // (with_megabytes false: kilobytes above 1024 bytes).
  void size(uint32_t value, bool with_megabytes);
  // The last three digits of value without leading zeros ("0" for none).
  void short_number(uint32_t value);

  void source_place(uint32_t p1, uint32_t p2, uint32_t p3);
  void limited_place(uint32_t p1, uint32_t p2, uint32_t p3);
  void name_and_detail(uint32_t p1, uint32_t p2);

  void error_inline(MessageLayout layout, uint32_t& p1, uint32_t& p2, uint32_t& p3);
  void error_location(MessageLayout layout, uint32_t p1, uint32_t p2, uint32_t p3);
  bool warning_quoted(MessageLayout layout, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4);
  bool warning_places(MessageLayout layout, uint32_t p1, uint32_t p2, uint32_t p3);
  bool warning_names(MessageLayout layout, uint32_t p1, uint32_t p2, uint32_t p3);
  bool info_numbers(MessageLayout layout, uint32_t p1, uint32_t p2);

  const LanguageErrorMessages* catalogue_;
  const ErrorHandler& names_;
  const char* items_[ErrorHandler::kMaxFragments];
  uint32_t count_ = 0;
  char tag_[ErrorHandler::kCodeTagBytes] = {};
};

// Warnings 29001 and 29003 to 29011: written at most kLimitedWarningMax
// times per run.
bool f_is_limited_warning(int32_t code);
