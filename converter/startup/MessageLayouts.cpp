/*
 * Lays out a message's values as a list of fragment pointers, in an order chosen by the message's
 * layout. The writers in ErrorHandler push prefix, tag and text, then call error_layout,
 * warning_layout or info_layout, whose helpers add labels, names, digits and line ends through
 * push. No number is formatted into a buffer: it becomes a run of single-digit fragments from the
 * catalogue. Helpers that return bool report whether they knew the layout, and the caller ends the
 * line itself when none did. The list must be used before a name slot it points to is recycled.
 */
#include "converter/startup/MessageLayouts.h"

#include "messages/LanguageErrorMessages.h"

namespace {

// Lies above every slot id, so get_name gives null for it as well.
constexpr uint32_t kAbsent = 0xFFFFFFFFu;

// A value that is an internet error code: a failed request's warning then
// carries that error's own text.
bool is_internet_error(uint32_t code) {
  // Both ends belong to the range: 15000 and 15014 count, 15015 does not.
  return code >= 15000 && code <= 15014;
}

}  // namespace

bool f_is_limited_warning(int32_t code) {
  // 29002 lies between the limited codes but is not one of them, hence the separate test for
  // 29001.
  return code == 29001 || (code >= 29003 && code <= 29011);
}

// Keeps a pointer and a reference and owns neither: catalogue and handler must outlive the
// composer. The catalogue may be null.
MessageComposer::MessageComposer(const LanguageErrorMessages* catalogue, const ErrorHandler& names)
    : catalogue_(catalogue), names_(names) {}

void MessageComposer::push(const char* fragment) {
  // Once 100 fragments are held, further ones are dropped silently and the message ends early. A
  // null fragment takes a place too.
  if (count_ < ErrorHandler::kMaxFragments) items_[count_++] = fragment;
}

void MessageComposer::fragment(int32_t position) {
  // Without a catalogue a null is pushed, which write_stuff passes over.
  push(catalogue_ != nullptr ? catalogue_->fragment(position) : nullptr);
}

void MessageComposer::name(uint32_t id) {
  push(names_.get_name(id));
}

// Asks the name table itself, so a value whose slot is free or out of range leaves out the label
// along with the name. After a test with present alone, the label would be written and name would
// push null behind it.
bool MessageComposer::registered(uint32_t value) const {
  return names_.get_name(value) != nullptr;
}

void MessageComposer::name_if_present(uint32_t id) {
  if (present(id)) name(id);
}

// Writes exactly count digits with leading zeros, so 42 in seven places becomes 0000042. A value
// that is too large loses its high digits: 12345678 becomes 2345678. count may not exceed 10, the
// size of the array.
void MessageComposer::digits(uint32_t value, int count) {
  int digit[10];
  // Division yields the last digit first, so the array is filled from the right and then pushed
  // from the left.
  for (int i = count - 1; i >= 0; --i) {
    digit[i] = static_cast<int>(value % 10);
    value /= 10;
  }
  // Relies on the ten digit fragments lying at consecutive positions from kFragDigit0 on.
  for (int i = 0; i < count; ++i) fragment(kFragDigit0 + digit[i]);
}

void MessageComposer::short_number(uint32_t value) {
  // Only the last three digits survive: 1234 is written as 234 and 1007 as 7. Smaller values get
  // no leading zeros, unlike in digits.
  value %= 1000;
  if (value >= 100)
    digits(value, 3);
  else if (value >= 10)
    digits(value, 2);
  else
    digits(value, 1);
}

// Units change only above 1024, and the shift rounds down: 1024 stays 0001024 bytes, while 1025
// becomes 0000001 kilobytes. With megabytes allowed, 1049599 is still 1024 kilobytes and 1049600
// becomes 1 megabyte. Even the largest 32-bit value, 4194303 kilobytes, fits seven digits.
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

// The places shared by the kinds: a source place (p3, line p2, in file p1)
// and a limited message's name with its file and line.
void MessageComposer::source_place(uint32_t p1, uint32_t p2, uint32_t p3) {
  // The values appear in reverse order: name p3, line p2, file p1. The line end below is
  // unconditional, so with all three absent the message is still finished.
  if (present(p3)) {
    fragment(kFragFiveBlanks);
    name(p3);
  }
  if (present(p2)) {
    fragment(kFragOneBlank);
    fragment(kFragLine);
    digits(p2, 7);
  }
  if (present(p1)) {
    fragment(kFragInFile);
    name(p1);
    fragment(kFragDot);
  }
  fragment(kFragLineEnd);
}

void MessageComposer::limited_place(uint32_t p1, uint32_t p2, uint32_t p3) {
  name_if_present(p1);
  // The file starts a line of its own below the name. A line number without a file stays on the
  // name's line, since the break belongs to p2.
  if (present(p2)) {
    fragment(kFragLineEnd);
    fragment(kFragFiveBlanks);
    fragment(kFragInFile);
    name(p2);
  }
  if (present(p3)) {
    fragment(kFragFiveBlanks);
    fragment(kFragLine);
    digits(p3, 7);
  }
  fragment(kFragLineEnd);
}

void MessageComposer::name_and_detail(uint32_t p1, uint32_t p2) {
  name_if_present(p1);
  // This line end finishes the text's line even when p1 is absent; p2 adds a second, indented line
  // with its own end.
  fragment(kFragLineEnd);
  if (present(p2)) {
    fragment(kFragFiveBlanks);
    name(p2);
    fragment(kFragLineEnd);
  }
}

// The layouts below keep one bracketed group of their table per line.
// clang-format off

// ---- Errors --------------------------------------------------------------------
//
// After the text: the inline part, one line end, then the location part,
// which forms a second line.

void MessageComposer::error_layout(MessageLayout layout, uint32_t p1, uint32_t p2, uint32_t p3) {
  // Must run before error_location: it takes the values by reference and may move them, and
  // error_location reads them where it left them.
  error_inline(layout, p1, p2, p3);
  fragment(kFragLineEnd);
  error_location(layout, p1, p2, p3);
}

void MessageComposer::error_inline(MessageLayout layout, uint32_t& p1, uint32_t& p2, uint32_t& p3) {
  switch (layout) {
    case kErrorNameInFile:
      if (present(p2)) { fragment(kFragTwoBlanks); name(p2); }
      if (present(p3)) { fragment(kFragInFile); name(p3); }
      break;
    case kErrorTagInFileLine:
    case kErrorNameInFileLine:
      if (present(p1)) {
        // The two layouts differ in how p1 is shown, in brackets or plain with a blank behind it,
        // and below in whether p3 is a name id or a number.
        if (layout == kErrorTagInFileLine) { fragment(kFragLessThan); name(p1); fragment(kFragGreaterThan); }
        else { name(p1); fragment(kFragOneBlank); }
      }
      if (present(p2)) { fragment(kFragInFile); name(p2); }
      if (present(p3)) {
        fragment(kFragOneBlank);
        fragment(kFragLine);
        // The content error names its line; the hidden-text error (3013)
        // gives the line's number.
        if (layout == kErrorTagInFileLine) name(p3);
        else digits(p3, 7);
      }
      break;
    case kErrorSizeInFile:
    case kErrorSizeFile:
      if (present(p1)) { fragment(kFragTwoBlanks); size(p1, true); }
      if (layout == kErrorSizeInFile && registered(p2)) {
        fragment(kFragTwoBlanks);
        fragment(kFragInFile);
        name(p2);
        fragment(kFragLineEnd);
      }
      break;
    case kErrorNameFirst:
    case kErrorNameInPattern:
    case kErrorNamePattern:
      // The first value is used up on the text's line and the others move down one place, because
      // error_location looks for the pattern in p1. With kErrorNamePattern, p1 = 7 and p2 = 9,
      // name 7 follows the text and name 9 stands on the second line.
      name_if_present(p1);
      p1 = p2;
      p2 = p3;
      p3 = kAbsent;
      break;
    case kErrorNames:
      for (uint32_t value : {p1, p2, p3}) {
        if (!present(value)) continue;
        fragment(kFragTwoBlanks);
        name(value);
      }
      break;
    default:
      break;
  }
}

void MessageComposer::error_location(MessageLayout layout, uint32_t p1, uint32_t p2, uint32_t p3) {
  // Set by groups that leave their line open, so that one line end closes it at the bottom. Groups
  // that push their own line end do not set it, and a location without values adds no empty line.
  bool any = false;
  switch (layout) {
    case kErrorNodeLineFile:
      // Name, line and file come from p3, p1 and p2 in that order. The names are tested with
      // registered, the line number with present, since a number has no slot.
      if (registered(p3)) {
        fragment(kFragFiveBlanks); fragment(kFragLessThan); name(p3); fragment(kFragGreaterThan);
        any = true;
      }
      if (present(p1)) { fragment(kFragFiveBlanks); fragment(kFragLine); digits(p1, 7); any = true; }
      if (registered(p2)) { fragment(kFragInFile); name(p2); any = true; }
      break;
    case kErrorInFile:
    case kErrorSizeFile:
    case kErrorInternet:
      if (registered(p1)) {
        fragment(kFragFiveBlanks);
        fragment(layout == kErrorInternet ? kFragUrl : kFragInFile);
        name(p1);
        fragment(kFragLineEnd);
      }
      break;
    case kErrorNameInPattern:
    case kErrorNamePattern:
      if (present(p1)) {
        fragment(kFragFiveBlanks);
        if (layout == kErrorNameInPattern) fragment(kFragInPattern);
        name(p1);
        fragment(kFragLineEnd);
      }
      break;
    case kErrorLineNumber:
      if (registered(p1)) { fragment(kFragLine); name(p1); any = true; }
      if (present(p2)) { fragment(kFragFiveBlanks); digits(p2, 7); any = true; }
      break;
    case kErrorSourcePlace:
      // The same order as source_place, but without its unconditional line end: error_layout has
      // already ended the text's line, so absent values need nothing more.
      if (present(p3)) { fragment(kFragFiveBlanks); name(p3); any = true; }
      if (present(p2)) { fragment(kFragOneBlank); fragment(kFragLine); digits(p2, 7); any = true; }
      if (present(p1)) { fragment(kFragInFile); name(p1); fragment(kFragDot); any = true; }
      break;
    case kErrorNameLine:
      if (present(p1)) { name(p1); fragment(kFragLineEnd); }
      break;
    default:
      break;
  }
  if (any) fragment(kFragLineEnd);
}

// ---- Warnings ------------------------------------------------------------------
//
// After the text: the quoted values on the text's line, or the tail.

void MessageComposer::warning_layout(MessageLayout layout, uint32_t p1, uint32_t p2, uint32_t p3,
                                     uint32_t p4) {
  // A request whose p2 lies outside the internet range falls through to warning_places and shows
  // its URL. With p2 = 15003, the prefix and text of error 15003 are shown instead and p1 is not
  // written.
  if (layout == kWarningRequest && is_internet_error(p2)) {
    // A failed request: the network error's own prefix and text follow.
    fragment(kFragOneBlank);
    const MessageRecord* record =
        catalogue_ != nullptr ? catalogue_->error_record(static_cast<int32_t>(p2)) : nullptr;
    // Without a record for the network error, only the blank and the line end follow the warning's
    // text.
    if (record != nullptr) {
      push(catalogue_->error_prefix(record->category));
      push(record->text);
    }
    fragment(kFragLineEnd);
  } else if (!warning_quoted(layout, p1, p2, p3, p4) && !warning_places(layout, p1, p2, p3) &&
             !warning_names(layout, p1, p2, p3)) {
    fragment(kFragLineEnd);
  }
}

// Quoted values and pages; false for the other layouts.
bool MessageComposer::warning_quoted(MessageLayout layout, uint32_t p1, uint32_t p2, uint32_t p3,
                                     uint32_t p4) {
  // The apostrophes are pushed whatever the name gives, so an id whose slot is free shows as an
  // empty pair.
  auto quoted = [this](uint32_t id) {
    fragment(kFragApostrophe);
    name(id);
    fragment(kFragApostrophe);
  };
  if (layout == kWarningQuotedName) {
    if (present(p1)) { fragment(kFragOneBlank); quoted(p1); }
    if (present(p2)) { fragment(kFragInFile); name(p2); }
  } else if (layout == kWarningQuotedPair) {
    if (present(p1)) { fragment(kFragOneBlank); quoted(p1); }
    if (present(p2)) { fragment(kFragWith); quoted(p2); }
    if (present(p3)) { fragment(kFragInFile); name(p3); }
  } else if (layout == kWarningQuotedKeyValue) {
    // Key and value share one pair of apostrophes, so both must be present or neither is shown.
    if (present(p1) && present(p2)) {
      fragment(kFragOneBlank); fragment(kFragApostrophe); name(p1); fragment(kFragColon);
      fragment(kFragOneBlank); name(p2); fragment(kFragApostrophe);
    }
    if (present(p3)) { fragment(kFragInFile); name(p3); }
  } else if (layout == kWarningPages) {
    // Writes one page as its symbol and its reference, both quoted. p1 and p2 form the first page,
    // p3 and p4 the one it duplicates; no other warning layout uses p4.
    auto page = [&](uint32_t symbol, uint32_t ref) {
      fragment(kFragPageSymbol); quoted(symbol); fragment(kFragOneBlank);
      fragment(kFragPageHtmlRef); quoted(ref);
    };
    if (present(p1) && present(p2)) { fragment(kFragOneBlank); page(p1, p2); }
    if (present(p3) && present(p4)) { fragment(kFragDuplicateOf); page(p3, p4); }
  } else {
    // Leaves before the line end below, so nothing has been pushed when warning_layout tries the
    // next helper.
    return false;
  }
  fragment(kFragLineEnd);
  return true;
}

// Tails of files, URLs, nodes, lines and sizes; false for the other layouts.
bool MessageComposer::warning_places(MessageLayout layout, uint32_t p1, uint32_t p2, uint32_t p3) {
  switch (layout) {
    case kWarningInFile:
      if (registered(p1)) { fragment(kFragSevenBlanks); fragment(kFragInFile); name(p1); }
      fragment(kFragLineEnd);
      return true;
    case kWarningUrl:
    case kWarningRequest:
      if (registered(p1)) {
        fragment(kFragSevenBlanks); fragment(kFragUrl); name(p1); fragment(kFragLineEnd);
      }
      return true;
    case kWarningNodeLineFile:
    case kWarningTagLineFile: {
      // Here warning_layout adds no line end of its own, as this case returns true; any makes sure
      // the line is closed once if something was written.
      bool any = false;
      if (registered(p3)) {
        if (layout == kWarningTagLineFile) {
          fragment(kFragFiveBlanks); fragment(kFragLessThan); name(p3); fragment(kFragGreaterThan);
        } else {
          // The node's name begins a new line, whereas the tag form above stays on the text's line
          // in brackets.
          fragment(kFragLineEnd); name(p3);
        }
        any = true;
      }
      if (present(p1)) { fragment(kFragSevenBlanks); fragment(kFragLine); digits(p1, 7); any = true; }
      if (registered(p2)) { fragment(kFragInFile); name(p2); any = true; }
      if (any) fragment(kFragLineEnd);
      return true;
    }
    case kWarningAnchorInFile:
      if (registered(p2)) { name(p2); fragment(kFragLineEnd); }
      if (registered(p1)) { fragment(kFragInFile); name(p1); fragment(kFragLineEnd); }
      return true;
    case kWarningSpacedName:
      if (registered(p1)) { fragment(kFragTwoBlanks); name(p1); }
      fragment(kFragLineEnd);
      return true;
    case kWarningSize:
      if (present(p1)) size(p1, true);
      fragment(kFragTwoBlanks);
      // Always three digits, placed after the percent fragment: a p2 of 45 is written as 045.
      if (present(p2)) { fragment(kFragPercent); digits(p2, 3); }
      fragment(kFragLineEnd);
      return true;
    case kWarningFileLine:
    case kWarningBareFileLine:
      if (present(p1)) {
        if (layout == kWarningFileLine) fragment(kFragInFile);
        name(p1);
      }
      // p2 is the line of the element at fault: a number, not a name id.
      if (present(p2)) { fragment(kFragOneBlank); fragment(kFragLine); digits(p2, 7); }
      fragment(kFragLineEnd);
      return true;
    default:
      return false;
  }
}

// Tails made of names and source places; false for the other layouts.
bool MessageComposer::warning_names(MessageLayout layout, uint32_t p1, uint32_t p2, uint32_t p3) {
  switch (layout) {
    // The same places as for kInfoLimited, written by the shared helper, which ends the line
    // itself.
    case kWarningLimited:
      limited_place(p1, p2, p3);
      return true;
    case kWarningSourcePlace:
      source_place(p1, p2, p3);
      return true;
    case kWarningAttribute:
      if (present(p2)) {
        name(p2);
        // p3 qualifies the name in p2, so it is looked at only when p2 is present.
        if (present(p3)) { fragment(kFragAttributeOf); name(p3); }
      }
      if (present(p1)) {
        fragment(kFragInFile); name(p1); fragment(kFragDot); fragment(kFragLineEnd);
      } else if (present(p2)) {
        fragment(kFragLineEnd);
      }
      return true;
    case kWarningNameDetail:
      name_and_detail(p1, p2);
      return true;
    case kWarningRange:
      if (present(p1)) {
        fragment(kFragSevenBlanks); fragment(kFragSevenBlanks); fragment(kFragFiveBlanks); name(p1);
      }
      fragment(kFragLineEnd);
      return true;
    case kWarningName:
      name_if_present(p1);
      fragment(kFragLineEnd);
      return true;
    case kWarningDoubleQuoted:
      if (present(p1)) {
        fragment(kFragDoubleQuote); name(p1); fragment(kFragDoubleQuote); fragment(kFragLineEnd);
      }
      return true;
    default:
      return false;
  }
}

// ---- Information ---------------------------------------------------------------

void MessageComposer::info_layout(MessageLayout layout, uint32_t p1, uint32_t p2, uint32_t p3) {
  switch (layout) {
    case kInfoUrl:
      if (registered(p1)) { fragment(kFragFiveBlanks); fragment(kFragUrl); name(p1); }
      fragment(kFragLineEnd);
      break;
    case kInfoCount:
      fragment(kFragTwoBlanks);
      // Printed without a presence test: a count of 0 shows as 0000000.
      digits(p1, 7);
      fragment(kFragLineEnd);
      break;
    case kInfoQuoted:
      fragment(kFragOneBlank);
      // Both quotes are pushed in any case, so without a name the message shows an empty pair.
      fragment(kFragDoubleQuote);
      name_if_present(p1);
      fragment(kFragDoubleQuote);
      fragment(kFragLineEnd);
      break;
    case kInfoName:
      name_if_present(p1);
      fragment(kFragLineEnd);
      break;
    case kInfoPlugin:
      if (registered(p1)) name(p1);
      if (registered(p2)) { fragment(kFragPlugin); name(p2); fragment(kFragLineEnd); }
      break;
    case kInfoNameDetail:
      name_and_detail(p1, p2);
      break;
    case kInfoLimited:
      limited_place(p1, p2, p3);
      break;
    case kInfoSourcePlace:
      source_place(p1, p2, p3);
      break;
    default:
      // info_numbers ends the line itself when it knows the layout; a bare line end is left for
      // layouts that neither method handles.
      if (!info_numbers(layout, p1, p2)) fragment(kFragLineEnd);
      break;
  }
}

// Layouts of counts, sizes and percentages; false for the other layouts.
bool MessageComposer::info_numbers(MessageLayout layout, uint32_t p1, uint32_t p2) {
  switch (layout) {
    case kInfoIndexName:
    case kInfoKeyType:
      fragment(kFragTwoBlanks);
      if (present(p1)) digits(p1, 7);
      // One line end in either case: after the name if there is one, otherwise after the number
      // alone.
      if (registered(p2)) {
        fragment(layout == kInfoIndexName ? kFragIndexName : kFragKeyType);
        name(p2);
        fragment(kFragLineEnd);
      } else if (present(p1)) {
        fragment(kFragLineEnd);
      }
      return true;
    case kInfoPercent:
      fragment(kFragTwoBlanks);
      // p1 is the whole part and p2 the hundredths, padded to two digits so that they keep their
      // place: 12 and 5 give 12.05, not 12.5.
      short_number(p1);
      fragment(kFragDot);
      digits(p2, 2);
      fragment(kFragPercent);
      fragment(kFragLineEnd);
      return true;
    case kInfoDigit:
      // A larger value would pick a fragment beyond the ten digits, so it is left out and only the
      // line end remains.
      if (p1 <= 9) fragment(kFragDigit0 + static_cast<int32_t>(p1));
      fragment(kFragLineEnd);
      return true;
    case kInfoRecords:
    case kInfoEntries:
      fragment(kFragTwoBlanks);
      // Nine places for both numbers, two more than elsewhere: 1234567 becomes 001234567. From
      // 1000000000 on the leading digit is lost.
      digits(p1, 9);
      fragment(kFragBytes);
      digits(p2, 9);
      fragment(layout == kInfoEntries ? kFragEntries : kFragRecords);
      fragment(kFragLineEnd);
      return true;
    case kInfoSize:
      fragment(kFragTwoBlanks);
      // Without megabytes: 5242880 is shown as 0005120 kilobytes, where kWarningSize would show
      // 0000005 megabytes.
      size(p1, false);
      fragment(kFragLineEnd);
      return true;
    default:
      return false;
  }
}

// clang-format on
