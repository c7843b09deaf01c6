#include "converter/startup/MessageLayouts.h"

#include "messages/LanguageErrorMessages.h"

namespace {

constexpr uint32_t kAbsent = 0xFFFFFFFFu;

bool in(int32_t code, int32_t low, int32_t high) {
  return code >= low && code <= high;
}

// Errors whose first value is a name shown right after the text; the
// other values then move up one place for the location line.
bool error_names_first(int32_t code) {
  return code == 20004 || code == 23018 || code == 24010 || code == 24011 || in(code, 27000, 27021);
}

// Errors whose location line gives node, line number and file.
bool error_node_line_file(int32_t code) {
  return in(code, 3000, 3012) || code == 3014 || in(code, 5000, 5006) || in(code, 6000, 6007) ||
         in(code, 8000, 8003) || in(code, 9000, 9005) || in(code, 11000, 11017) ||
         in(code, 18010, 18019) || in(code, 22000, 22014) || in(code, 29000, 29007);
}

// Errors whose location line names the file.
bool error_in_file(int32_t code) {
  return in(code, 1000, 1011) || in(code, 18002, 18009) || in(code, 21000, 21017) ||
         in(code, 21020, 21030);
}

bool is_internet_error(uint32_t code) {
  return code >= 15000 && code <= 15014;
}

// Warnings quoting their first value (the 24003 / 27000-28005 family).
bool warning_quotes_name(int32_t code) {
  return code == 24003 || (in(code, 27000, 28005) && code != 27003 && code != 28003);
}

// Warnings whose tail gives node, line number and file.
bool warning_node_line_file(int32_t code) {
  return in(code, 3000, 3003) || in(code, 3006, 3009) || in(code, 4000, 4003) ||
         in(code, 5000, 5004) || in(code, 7000, 7009) || in(code, 14004, 14007) ||
         in(code, 14200, 14213);
}

// Warnings whose tail is two blanks and a name.
bool warning_spaced_name(int32_t code) {
  return in(code, 14000, 14003) || in(code, 14008, 14199) || in(code, 14214, 14219) ||
         in(code, 14221, 14226) || code == 15009 || code == 15011 || in(code, 25000, 25003);
}

// Infos whose value is a URL.
bool info_url(int32_t code) {
  return code == 1000 || code == 1001 || in(code, 1003, 1012) || code == 1015 || code == 1016 ||
         in(code, 1024, 1028) || in(code, 1031, 1038) || code == 1042 || code == 1043 ||
         code == 1045 || in(code, 1048, 1054);
}

// Infos whose value is a 7-digit count.
bool info_count(int32_t code) {
  return code == 1002 || code == 1017 || code == 1018 || code == 1020 || code == 1021 ||
         code == 1023 || code == 1044 || in(code, 3000, 3005) || in(code, 4000, 4003) ||
         code == 6001 || code == 6002;
}

// Infos whose value is a quoted name.
bool info_quoted(int32_t code) {
  return code == 1013 || code == 1014 || code == 1029 || code == 1030 || code == 1040 ||
         code == 10003 || in(code, 10005, 10008) || code == 10012 || code == 11001;
}

}  // namespace

bool f_is_limited_warning(int32_t code) {
  return code == 29001 || in(code, 29003, 29011);
}

MessageComposer::MessageComposer(const LanguageErrorMessages* catalogue, const ErrorHandler& names)
    : catalogue_(catalogue), names_(names) {}

void MessageComposer::push(const char* fragment) {
  if (count_ < ErrorHandler::kMaxFragments) items_[count_++] = fragment;
}

void MessageComposer::fragment(int32_t position) {
  push(catalogue_ != nullptr ? catalogue_->fragment(position) : nullptr);
}

void MessageComposer::name(uint32_t id) {
  push(names_.get_name(id));
}

bool MessageComposer::registered(uint32_t value) const {
  return names_.get_name(value) != nullptr;
}

void MessageComposer::name_if_present(uint32_t id) {
  if (present(id)) name(id);
}

void MessageComposer::digits(uint32_t value, int count) {
  int digit[10];
  for (int i = count - 1; i >= 0; --i) {
    digit[i] = static_cast<int>(value % 10);
    value /= 10;
  }
  for (int i = 0; i < count; ++i) fragment(kFragDigit0 + digit[i]);
}

void MessageComposer::short_number(uint32_t value) {
  value %= 1000;
  if (value >= 100)
    digits(value, 3);
  else if (value >= 10)
    digits(value, 2);
  else
    digits(value, 1);
}

void MessageComposer::size(uint32_t value, bool with_megabytes) {
  if (value <= 1024) {
    digits(value, 7);
    fragment(kFragBytes);
  } else if (!with_megabytes || (value >> 10) <= 1024) {
    digits(value >> 10, 7);
    fragment(kFragKilobytes);
  } else {
    digits(value >> 20, 7);
    fragment(kFragMegabytes);
  }
}

// The layouts below keep one bracketed group of their table per line.
// clang-format off

// ---- Errors --------------------------------------------------------------------
//
// After the text: the inline part, one line end, then the location part,
// which forms a second line.

void MessageComposer::error_layout(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) {
  error_inline(code, p1, p2, p3);
  fragment(kFragLineEnd);
  error_location(code, p1, p2, p3);
}

void MessageComposer::error_inline(int32_t code, uint32_t& p1, uint32_t& p2, uint32_t& p3) {
  if (code == 32001) {
    if (present(p2)) { fragment(kFragTwoBlanks); name(p2); }
    if (present(p3)) { fragment(kFragInFile); name(p3); }
  } else if (code == 21018 || code == 3013) {
    if (present(p1)) {
      if (code == 21018) { fragment(kFragLessThan); name(p1); fragment(kFragGreaterThan); }
      else { name(p1); fragment(kFragOneBlank); }
    }
    if (present(p2)) { fragment(kFragInFile); name(p2); }
    if (present(p3)) { fragment(kFragOneBlank); fragment(kFragLine); name(p3); }
  } else if (code == 21019 || code == 21020) {
    if (present(p1)) { fragment(kFragTwoBlanks); size(p1, true); }
    if (code == 21019 && registered(p2)) {
      fragment(kFragTwoBlanks);
      fragment(kFragInFile);
      name(p2);
      fragment(kFragLineEnd);
    }
  } else if (error_names_first(code)) {
    name_if_present(p1);
    p1 = p2;
    p2 = p3;
    p3 = kAbsent;
  } else if (in(code, 30000, 30018)) {
    for (uint32_t value : {p1, p2, p3}) {
      if (!present(value)) continue;
      fragment(kFragTwoBlanks);
      name(value);
    }
  }
}

void MessageComposer::error_location(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) {
  bool any = false;
  if (error_node_line_file(code)) {
    if (registered(p3)) {
      fragment(kFragFiveBlanks); fragment(kFragLessThan); name(p3); fragment(kFragGreaterThan);
      any = true;
    }
    if (present(p1)) { fragment(kFragFiveBlanks); fragment(kFragLine); digits(p1, 7); any = true; }
    if (registered(p2)) { fragment(kFragInFile); name(p2); any = true; }
  } else if (error_in_file(code) || is_internet_error(static_cast<uint32_t>(code))) {
    if (registered(p1)) {
      fragment(kFragFiveBlanks);
      fragment(error_in_file(code) ? kFragInFile : kFragUrl);
      name(p1);
      fragment(kFragLineEnd);
    }
  } else if (in(code, 27015, 27018)) {
    if (present(p1)) {
      fragment(kFragFiveBlanks);
      if (code != 27018) fragment(kFragInPattern);
      name(p1);
      fragment(kFragLineEnd);
    }
  } else if (in(code, 14000, 14007)) {
    if (registered(p1)) { fragment(kFragLine); name(p1); any = true; }
    if (present(p2)) { fragment(kFragFiveBlanks); digits(p2, 7); any = true; }
  } else if (in(code, 35001, 35004) || in(code, 36001, 36004)) {
    if (present(p3)) { fragment(kFragFiveBlanks); name(p3); any = true; }
    if (present(p2)) { fragment(kFragOneBlank); fragment(kFragLine); digits(p2, 7); any = true; }
    if (present(p1)) { fragment(kFragInFile); name(p1); fragment(kFragDot); any = true; }
  } else if (code == 34001) {
    if (present(p1)) { name(p1); fragment(kFragLineEnd); }
  }
  if (any) fragment(kFragLineEnd);
}

// ---- Warnings ------------------------------------------------------------------
//
// After the text: the inline part, then the tail; no line end between them.

void MessageComposer::warning_layout(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3,
                                     uint32_t p4) {
  warning_inline(code, p1, p2, p3, p4);
  if (code == 8001 && is_internet_error(p2)) {
    // A failed request: the network error's own prefix and text follow.
    fragment(kFragOneBlank);
    const MessageRecord* record =
        catalogue_ != nullptr ? catalogue_->error_record(static_cast<int32_t>(p2)) : nullptr;
    if (record != nullptr) {
      push(catalogue_->error_prefix(record->category));
      push(record->text);
    }
    fragment(kFragLineEnd);
    return;
  }
  warning_tail(code, p1, p2, p3);
}

void MessageComposer::warning_inline(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3,
                                     uint32_t p4) {
  auto quoted = [this](uint32_t id) {
    fragment(kFragApostrophe);
    name(id);
    fragment(kFragApostrophe);
  };
  if (warning_quotes_name(code)) {
    if (present(p1)) { fragment(kFragOneBlank); quoted(p1); }
    if (present(p2)) { fragment(kFragInFile); name(p2); }
  } else if (code == 27003) {
    if (present(p1)) { fragment(kFragOneBlank); quoted(p1); }
    if (present(p2)) { fragment(kFragWith); quoted(p2); }
    if (present(p3)) { fragment(kFragInFile); name(p3); }
  } else if (code == 28003) {
    if (present(p1) && present(p2)) {
      fragment(kFragOneBlank); fragment(kFragApostrophe); name(p1); fragment(kFragColon);
      fragment(kFragOneBlank); name(p2); fragment(kFragApostrophe);
    }
    if (present(p3)) { fragment(kFragInFile); name(p3); }
  } else if (code == 24004 || code == 24005) {
    auto page = [&](uint32_t symbol, uint32_t ref) {
      fragment(kFragPageSymbol); quoted(symbol); fragment(kFragOneBlank);
      fragment(kFragPageHtmlRef); quoted(ref);
    };
    if (present(p1) && present(p2)) { fragment(kFragOneBlank); page(p1, p2); }
    if (present(p3) && present(p4)) { fragment(kFragDuplicateOf); page(p3, p4); }
  }
}

void MessageComposer::warning_tail(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) {
  if (code == 1002 || code == 3004 || code == 3005) {
    if (registered(p1)) { fragment(kFragSevenBlanks); fragment(kFragInFile); name(p1); }
    fragment(kFragLineEnd);
  } else if (in(code, 8000, 8004)) {
    if (registered(p1)) {
      fragment(kFragSevenBlanks); fragment(kFragUrl); name(p1); fragment(kFragLineEnd);
    }
  } else if (warning_node_line_file(code)) {
    bool any = false;
    if (registered(p3)) {
      if (in(code, 4000, 4003)) {
        fragment(kFragFiveBlanks); fragment(kFragLessThan); name(p3); fragment(kFragGreaterThan);
      } else {
        fragment(kFragLineEnd); name(p3);
      }
      any = true;
    }
    if (present(p1)) { fragment(kFragSevenBlanks); fragment(kFragLine); digits(p1, 7); any = true; }
    if (registered(p2)) { fragment(kFragInFile); name(p2); any = true; }
    if (any) fragment(kFragLineEnd);
  } else if (code == 14220) {
    if (registered(p2)) { name(p2); fragment(kFragLineEnd); }
    if (registered(p1)) { fragment(kFragInFile); name(p1); fragment(kFragLineEnd); }
  } else if (warning_spaced_name(code)) {
    if (registered(p1)) { fragment(kFragTwoBlanks); name(p1); }
    fragment(kFragLineEnd);
  } else if (!warning_tail_places(code, p1, p2, p3) && !warning_tail_names(code, p1, p2, p3)) {
    fragment(kFragLineEnd);
  }
}

// Tails of sizes, limited warnings and source places; false when the code
// has none of them.
bool MessageComposer::warning_tail_places(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) {
  if (code == 2002) {
    if (present(p1)) size(p1, true);
    fragment(kFragTwoBlanks);
    if (present(p2)) { fragment(kFragPercent); digits(p2, 3); }
    fragment(kFragLineEnd);
  } else if (f_is_limited_warning(code)) {
    name_if_present(p1);
    if (present(p2)) {
      fragment(kFragLineEnd); fragment(kFragFiveBlanks); fragment(kFragInFile); name(p2);
    }
    if (present(p3)) { fragment(kFragFiveBlanks); fragment(kFragLine); digits(p3, 7); }
    fragment(kFragLineEnd);
  } else if (in(code, 30003, 30015)) {
    if (present(p1)) {
      if (code != 30004 && code != 30006 && code != 30012) fragment(kFragInFile);
      name(p1);
    }
    if (present(p2)) { fragment(kFragOneBlank); fragment(kFragLine); name(p2); }
    fragment(kFragLineEnd);
  } else if (code == 31001 || code == 31004 || in(code, 32001, 32003)) {
    if (present(p3)) { fragment(kFragFiveBlanks); name(p3); }
    if (present(p2)) { fragment(kFragOneBlank); fragment(kFragLine); digits(p2, 7); }
    if (present(p1)) { fragment(kFragInFile); name(p1); fragment(kFragDot); }
    fragment(kFragLineEnd);
  } else if (code == 31002 || code == 31003 || code == 31005) {
    if (present(p2)) {
      name(p2);
      if (present(p3)) { fragment(kFragAttributeOf); name(p3); }
    }
    if (present(p1)) {
      fragment(kFragInFile); name(p1); fragment(kFragDot); fragment(kFragLineEnd);
    } else if (present(p2)) {
      fragment(kFragLineEnd);
    }
  } else {
    return false;
  }
  return true;
}

// Tails made of names on their own lines; false when the code has none.
bool MessageComposer::warning_tail_names(int32_t code, uint32_t p1, uint32_t p2, uint32_t) {
  if (code == 17001) {
    name_if_present(p1);
    fragment(kFragLineEnd);
    if (present(p2)) { fragment(kFragFiveBlanks); name(p2); fragment(kFragLineEnd); }
  } else if (code == 19001) {
    if (present(p1)) {
      fragment(kFragSevenBlanks); fragment(kFragSevenBlanks); fragment(kFragFiveBlanks); name(p1);
    }
    fragment(kFragLineEnd);
  } else if (code == 29002) {
    name_if_present(p1);
    fragment(kFragLineEnd);
  } else if (code == 30001) {
    if (present(p1)) {
      fragment(kFragDoubleQuote); name(p1); fragment(kFragDoubleQuote); fragment(kFragLineEnd);
    }
  } else {
    return false;
  }
  return true;
}

// ---- Information ---------------------------------------------------------------

void MessageComposer::info_layout(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) {
  if (info_url(code)) {
    if (registered(p1)) { fragment(kFragFiveBlanks); fragment(kFragUrl); name(p1); }
    fragment(kFragLineEnd);
  } else if (info_count(code)) {
    fragment(kFragTwoBlanks);
    digits(p1, 7);
    fragment(kFragLineEnd);
  } else if (info_quoted(code)) {
    fragment(kFragOneBlank);
    fragment(kFragDoubleQuote);
    name_if_present(p1);
    fragment(kFragDoubleQuote);
    fragment(kFragLineEnd);
  } else if (!info_numbers(code, p1, p2)) {
    info_names(code, p1, p2, p3);
  }
}

// Layouts of counts, sizes and percentages; false when the code has none.
bool MessageComposer::info_numbers(int32_t code, uint32_t p1, uint32_t p2) {
  if (code == 1019 || code == 1022) {
    fragment(kFragTwoBlanks);
    if (present(p1)) digits(p1, 7);
    if (registered(p2)) {
      fragment(code == 1019 ? kFragIndexName : kFragKeyType);
      name(p2);
      fragment(kFragLineEnd);
    } else if (present(p1)) {
      fragment(kFragLineEnd);
    }
  } else if (code == 1039 || code == 4006) {
    fragment(kFragTwoBlanks);
    short_number(p1);
    fragment(kFragDot);
    digits(p2, 2);
    fragment(kFragPercent);
    fragment(kFragLineEnd);
  } else if (code == 1041) {
    if (p1 <= 9) fragment(kFragDigit0 + static_cast<int32_t>(p1));
    fragment(kFragLineEnd);
  } else if (in(code, 2000, 2008) || code == 4007) {
    fragment(kFragTwoBlanks);
    digits(p1, 9);
    fragment(kFragBytes);
    digits(p2, 9);
    fragment(code == 4007 ? kFragEntries : kFragRecords);
    fragment(kFragLineEnd);
  } else if (code == 15000 || code == 15001) {
    fragment(kFragTwoBlanks);
    size(p1, false);
    fragment(kFragLineEnd);
  } else {
    return false;
  }
  return true;
}

void MessageComposer::info_names(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) {
  if (code == 1046 || code == 1047 || code == 8003) {
    name_if_present(p1);
    fragment(kFragLineEnd);
  } else if (code == 7001) {
    if (registered(p1)) name(p1);
    if (registered(p2)) { fragment(kFragPlugin); name(p2); fragment(kFragLineEnd); }
  } else if (code == 7002) {
    name_if_present(p1);
    fragment(kFragLineEnd);
    if (present(p2)) { fragment(kFragFiveBlanks); name(p2); fragment(kFragLineEnd); }
  } else if (code == 13001) {
    name_if_present(p1);
    if (present(p2)) {
      fragment(kFragLineEnd); fragment(kFragFiveBlanks); fragment(kFragInFile); name(p2);
    }
    if (present(p3)) { fragment(kFragFiveBlanks); fragment(kFragLine); digits(p3, 7); }
    fragment(kFragLineEnd);
  } else if (code == 16001 || code == 16002) {
    if (present(p3)) { fragment(kFragFiveBlanks); name(p3); }
    if (present(p2)) { fragment(kFragOneBlank); fragment(kFragLine); digits(p2, 7); }
    if (present(p1)) { fragment(kFragInFile); name(p1); fragment(kFragDot); }
    fragment(kFragLineEnd);
  } else {
    fragment(kFragLineEnd);
  }
}

// clang-format on
