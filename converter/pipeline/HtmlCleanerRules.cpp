// The structure rules of the cleaner's balanced reading: each record is
// checked when the next tag arrives (its text is then complete), then
// linked into the chain of open elements; the head and the body are
// finished by closing what is still open.
#include <utility>

#include "converter/pipeline/HtmlCleaner.h"
#include "converter/pipeline/HtmlTagTable.h"

namespace {

bool in_list(const uint16_t* ids, uint32_t count, int32_t id) {
  for (uint32_t i = 0; i < count; ++i) {
    if (ids[i] == id) return true;
  }
  return false;
}

bool is_head_tag(int32_t id) {
  return in_list(kHtmlHeadTags, kHtmlHeadTagCount, id);
}

bool is_block_tag(int32_t id) {
  return in_list(kHtmlBlockTags, kHtmlBlockTagCount, id);
}

// A negative id turns into a huge unsigned value, which lies outside the table and so gives class
// 0.
uint32_t tag_class(int32_t id) {
  return f_html_tag_class(static_cast<uint32_t>(id));
}

bool has_flag(int32_t id, uint16_t flag) {
  return f_html_tag_has(static_cast<uint32_t>(id), flag);
}

bool may_contain(int32_t open_id, uint32_t cls) {
  return (kHtmlMayContain[tag_class(open_id)] >> cls) & 1u;
}

// All of the source's bytes, whatever its selection.
void copy_bytes(String& target, const String& source) {
  target.copy(source.get_buffer(), source.nb_bytes(), source.get_encoding());
  target.select_all();
}

// Self-closed tags have closes set as well, so closes alone does not tell an end tag.
bool end_tag(const HtmlTag& r) {
  return r.closes && !r.self_closed;
}

}  // namespace

void HtmlCleaner::warn(EWarningCode code, const HtmlTag& record) {
  // The tag text as the writer writes it, even for a record the rules
  // have just rejected.
  String text;
  write_tag_text(record, text);
  text.select_all();
  set_warning(code, static_cast<uint32_t>(register_name(text, PERSIST_SHORT)), document_name_,
              parser_.get_line());
}

// The list must not be empty, since the count minus one would wrap. Callers use this to lift the
// record under check off the end, append generated end tags, and put the record back behind them.
HtmlTag HtmlCleaner::take_last(TagList& list) {
  const uint32_t last = list.get_count() - 1;
  HtmlTag record = std::move(list[last]);
  list[last].clear();
  list.truncate(last);
  return record;
}

// The record's index usually changes on the way back, so callers must go on with the returned one.
// When no slot can be had, the error is set, the record is not stored and the index is that of the
// last record left.
uint32_t HtmlCleaner::put_last(TagList& list, HtmlTag&& record) {
  HtmlTag* top = list.new_top();
  if (top == nullptr) {
    set_error(Error::kErrContainerMemory);
    return list.get_count() - 1;
  }
  *top = std::move(record);
  return list.get_count() - 1;
}

// Leaves current_open_ alone: the caller must move it to the element's parent or link the new
// record.
uint32_t HtmlCleaner::append_end_tag(TagList& list, uint32_t element) {
  HtmlTag* top = list.new_top();
  if (top == nullptr) {
    set_error(Error::kErrContainerMemory);
    return list.get_count() - 1;
  }
  top->clear();
  const HtmlTag& open = list[element];
  top->closes = true;
  top->id = open.id;
  copy_bytes(top->raw_name, open.raw_name);
  if (!open.prefix_folded) copy_bytes(top->prefix, open.prefix);
  top->prefix_folded = open.prefix_folded;
  top->unknown = open.unknown;
  top->parent = static_cast<int32_t>(element);
  // An end tag takes the level outside its element, as in link_tag: closing an element of depth 2
  // gives 1, closing an outermost one gives 0.
  top->depth = open.depth > 0 ? open.depth - 1 : 0;
  // The flags follow the start tag, so that a dropped element does not leave a lone end tag in the
  // output.
  top->deleted = open.deleted;
  top->rejected = open.rejected;
  top->implicitly_empty = open.implicitly_empty;
  return list.get_count() - 1;
}

// Run this after the checks, because rejected and implicitly_empty decide whether the record
// changes the chain of open elements.
void HtmlCleaner::link_tag(TagList& list, uint32_t index) {
  if (index >= list.get_count()) return;
  HtmlTag& r = list[index];
  if (current_open_ < 0) {
    // With nothing open, only an accepted start tag begins a chain; other records keep parent -1
    // and depth 0.
    if (!r.closes && !r.rejected && !r.implicitly_empty) {
      current_open_ = static_cast<int32_t>(index);
      r.depth = 1;
    }
    return;
  }
  const HtmlTag& open = list[current_open_];
  r.parent = current_open_;
  // Deletion passes down from the open element, so everything read inside a deleted element is
  // dropped with it.
  if (open.deleted) r.deleted = true;
  if (r.rejected || r.implicitly_empty) {
    r.depth = open.depth;
  } else if (end_tag(r)) {
    // The innermost element is popped without comparing ids. This relies on search having closed
    // whatever stood inside the matching element and having rejected end tags without a match.
    current_open_ = open.parent;
    if (current_open_ >= 0) r.depth = list[current_open_].depth;
  } else if (r.self_closed) {
    r.depth = open.depth;
  } else {
    r.depth = open.depth + 1;
    current_open_ = static_cast<int32_t>(index);
  }
}

void HtmlCleaner::track_paragraph(uint32_t index) {
  if (index >= body_.get_count()) return;
  const HtmlTag& r = body_[index];
  if (r.id != kHtmlIdP || r.rejected) return;
  // A p that closes itself also resets the mark, as it leaves nothing open for a later block tag
  // to close.
  open_paragraph_ = r.closes ? -1 : static_cast<int32_t>(index);
}

// The count includes end tags: the first head start tag makes it 1 and passes, and a normal head
// end tag makes it 2 and is handled here.
bool HtmlCleaner::check_repeated_head(uint32_t index) {
  HtmlTag& r = head_[index];
  if (r.id != kHtmlIdHead || head_tag_count_ <= 1) return false;
  // Tested before head_end_ is set, so the first end tag gives no warning while a second one does.
  if (!end_tag(r) || head_end_ >= 0) warn(kWarnRepeated, r);
  if (end_tag(r)) {
    head_end_ = static_cast<int32_t>(index);
    // Keeps the chain as it stood at the end tag, for finish_head to return to after dropping what
    // follows.
    saved_open_ = current_open_;
  }
  r.rejected = true;
  return true;
}

// Record 0 is the body start tag itself; any later body tag, start or end, is taken here and not
// written.
bool HtmlCleaner::check_repeated_body(uint32_t index) {
  HtmlTag& r = body_[index];
  if (r.id != kHtmlIdBody || index == 0) return false;
  if (!end_tag(r) || body_end_ >= 0) warn(kWarnRepeated, r);
  if (end_tag(r)) {
    body_end_ = static_cast<int32_t>(index);
    saved_open_ = current_open_;
  }
  r.rejected = true;
  return true;
}

void HtmlCleaner::check_empty_tag(TagList& list, uint32_t index) {
  HtmlTag& r = list[index];
  const uint32_t cls = tag_class(r.id);
  if (end_tag(r)) {
    warn(kWarnImproperUsage, r);
    r.rejected = true;
  } else if (current_open_ >= 0) {
    if (may_contain(list[current_open_].id, cls)) {
      // These flags make the writer close the tag with a slash and make link_tag leave the chain
      // alone, so no end tag is awaited.
      r.closes = true;
      r.self_closed = true;
      r.implicitly_empty = true;
    } else {
      warn(kWarnImproperNesting, r);
      r.rejected = true;
    }
  } else if (cls == 3) {
    r.closes = true;
    r.self_closed = true;
    r.implicitly_empty = true;
  } else {
    warn(kWarnRejected, r);
    r.rejected = true;
  }
}

// The block tag must be the last record of the body. Example: p is open at 1, an element inside it
// at 2, and the block tag is at 3. The block tag is lifted off, end tags for 2 and 1 go to 3 and
// 4, and the block tag returns at 5.
uint32_t HtmlCleaner::close_open_paragraph(uint32_t index) {
  (void)index;
  HtmlTag r = take_last(body_);
  // A child is stored after its parent, so an open index not below the paragraph's is the
  // paragraph or something inside it.
  while (open_paragraph_ >= 0 && current_open_ >= 0 && current_open_ >= open_paragraph_) {
    warn(kWarnForcefullyClosed, body_[current_open_]);
    append_end_tag(body_, static_cast<uint32_t>(current_open_));
    current_open_ = body_[current_open_].parent;
  }
  open_paragraph_ = -1;
  return put_last(body_, std::move(r));
}

// Walks outwards from the innermost open element to the one this tag ends, then closes the
// elements on the way. An end tag without a match is rejected silently; a start tag without one is
// left to containment. A start tag that closed its match takes that element's place with no
// containment check.
uint32_t HtmlCleaner::search(TagList& list, uint32_t index, bool body, bool& decided,
                             bool& restart) {
  decided = false;
  restart = false;
  HtmlTag& r = list[index];
  const uint32_t cls = tag_class(r.id);
  // A start tag without an implied end closes nothing, so only containment has a say.
  if (!r.closes && !has_flag(r.id, kHtmlTagImplicitEnd)) return index;
  // Start tags of these classes end any open element of their class, not just one of the same
  // name: a dt start tag can close an open dd.
  const bool by_class = !r.closes && (cls == 2 || cls == 5 || cls == 7 || cls == 11);
  uint32_t visited = 0;
  bool matched = false;
  // A chain of parents never has more links than the list has records.
  for (int32_t e = current_open_; e >= 0 && visited < list.get_count();) {
    ++visited;
    const HtmlTag& open = list[e];
    if (by_class ? tag_class(open.id) == cls : open.id == r.id) {
      matched = true;
      break;
    }
    if (((kHtmlCloseThrough[cls] >> tag_class(open.id)) & 1u) == 0 || open.parent < 0) break;
    // A dt or dd start tag closes the item of its own list only: passing a
    // nested dl would close the outer item and flatten the nested list.
    if (by_class && cls == kHtmlClassDefinitionItem &&
        tag_class(open.id) == kHtmlClassDefinitionList)
      break;
    e = open.parent;
  }
  if (!matched) {
    if (r.closes) {
      r.rejected = true;
      decided = true;
    }
    return index;
  }
  decided = true;
  // An end tag closes the matched element itself once linked; a start tag needs an end tag
  // generated for it too. If the match is the third element visited, that makes 2 generated end
  // tags or 3.
  const uint32_t count = r.closes ? visited - 1 : visited;
  if (count == 0) return index;
  HtmlTag saved = take_last(list);
  bool closed_anchor = false;
  for (uint32_t k = 0; k < count && current_open_ >= 0; ++k) {
    const HtmlTag& open = list[current_open_];
    warn(kWarnForcefullyClosed, open);
    if (open.id == kHtmlIdA) closed_anchor = true;
    append_end_tag(list, static_cast<uint32_t>(current_open_));
    // A stale mark would let a later block tag close elements that were opened after this
    // paragraph ended.
    if (body && current_open_ == open_paragraph_) open_paragraph_ = -1;
    current_open_ = list[current_open_].parent;
  }
  const uint32_t result = put_last(list, std::move(saved));
  const int32_t id = list[result].id;
  // Closing an anchor changes the surroundings, so the tag is checked again from the start, except
  // for these four ids. Each restart has closed at least one element, so the repetition ends.
  if (closed_anchor && id != kHtmlIdP && id != kHtmlIdDiv && id != kHtmlIdUl && id != kHtmlIdOl)
    restart = true;
  return result;
}

// Needs an open element. Only start tags get here, since search decides every closing tag.
uint32_t HtmlCleaner::containment(TagList& list, uint32_t index, bool body) {
  HtmlTag& r = list[index];
  if (may_contain(list[current_open_].id, tag_class(r.id))) {
    // A block tag ends an open paragraph even where the containment table would allow it inside.
    if (body && is_block_tag(r.id) && open_paragraph_ >= 0) return close_open_paragraph(index);
    return index;
  }
  warn(kWarnUnauthorizedScope, r);
  r.rejected = true;
  return index;
}

uint32_t HtmlCleaner::check_body_tag(uint32_t index) {
  // Kept outside the loop: after a restart self_closed is already cleared, and the need for an end
  // tag would be forgotten.
  bool expand = false;  // a self-closed element turned into a start tag
  for (;;) {
    if (index >= body_.get_count()) return index;
    if (check_repeated_body(index)) return index;
    HtmlTag& r = body_[index];
    if (r.id == kHtmlIdScript) {
      warn(kWarnRejected, r);
      r.rejected = true;
      // Deleted on top of rejected, so the text after the tag goes too; an unknown tag below loses
      // only its markup.
      r.deleted = true;
      return index;
    }
    if (!has_flag(r.id, kHtmlTagIsTag)) {
      r.unknown = true;
      if (r.self_closed) {
        r.rejected = true;
        r.implicitly_empty = true;
        warn(kWarnUnknown, r);
      } else if (r.closes) {
        // No warning here, as an unknown start tag has already given one.
        r.rejected = true;
      } else {
        r.rejected = true;
        warn(kWarnUnknown, r);
      }
      return index;
    }
    if (has_flag(r.id, kHtmlTagEmpty)) {
      check_empty_tag(body_, index);
      return index;
    }
    if (r.self_closed && tag_class(r.id) != 3) {
      // Written as a start tag followed at once by its end tag, and checked
      // as the start tag it becomes (search and containment), so that
      // cleaning the output again accepts what this cleaning wrote.
      r.closes = false;
      r.self_closed = false;
      expand = true;
    }
    if (current_open_ < 0) {
      if (r.closes) {
        warn(kWarnUnauthorizedScope, r);
        r.rejected = true;
      } else if (tag_class(r.id) != 9 && tag_class(r.id) != 4) {
        warn(kWarnUnauthorizedScope, r);
        r.rejected = true;
      }
      return expand ? expand_tag(index) : index;
    }
    bool decided = false;
    bool restart = false;
    index = search(body_, index, true, decided, restart);
    if (restart) continue;
    if (!decided) index = containment(body_, index, true);
    return expand ? expand_tag(index) : index;
  }
}

// The end tag is returned unlinked with the element still open, so linking the returned index is
// what closes it.
uint32_t HtmlCleaner::expand_tag(uint32_t index) {
  if (index >= body_.get_count() || body_[index].rejected) return index;
  track_paragraph(index);
  link_tag(body_, index);
  const uint32_t end = append_end_tag(body_, index);
  // The start tag is the last record, so an equal index means that no end tag could be appended.
  if (end != index) {
    // The text followed the self-closed element in the source; left on the start tag, it would be
    // written inside the element.
    body_[end].text = std::move(body_[index].text);
    body_[index].text.reuse();
  }
  return end;
}

uint32_t HtmlCleaner::check_head_tag(uint32_t index) {
  for (;;) {
    if (index >= head_.get_count()) return index;
    if (head_[index].id == kHtmlIdHead) ++head_tag_count_;
    if (check_repeated_head(index)) return index;
    HtmlTag& r = head_[index];
    // Unknown names are not in the head list either, so unlike in the body their text is dropped
    // with them.
    if (!is_head_tag(r.id) || r.id == kHtmlIdScript) {
      warn(kWarnRejected, r);
      r.rejected = true;
      r.deleted = true;
      return index;
    }
    if (has_flag(r.id, kHtmlTagEmpty)) {
      check_empty_tag(head_, index);
      return index;
    }
    if (current_open_ < 0) {
      if (r.closes) {
        warn(kWarnUnauthorizedScope, r);
        r.rejected = true;
      } else if (tag_class(r.id) != 9 && tag_class(r.id) != 4) {
        warn(kWarnUnauthorizedScope, r);
        r.rejected = true;
      }
      return index;
    }
    bool decided = false;
    bool restart = false;
    index = search(head_, index, false, decided, restart);
    if (restart) {
      // Checked again in the new situation; the head tag is counted once.
      if (head_[index].id == kHtmlIdHead) --head_tag_count_;
      continue;
    }
    if (decided) return index;
    return containment(head_, index, false);
  }
}

// Closes from the innermost element outwards, warning for each one except the head or body whose
// own end tag was seen. That one is known by its index when silent_index is not negative,
// otherwise by its id.
void HtmlCleaner::close_all(TagList& list, bool end_seen, uint32_t silent_id,
                            int32_t silent_index) {
  uint32_t guard = list.get_count();
  while (current_open_ >= 0 && guard-- > 0) {
    const uint32_t open = static_cast<uint32_t>(current_open_);
    const bool silent =
        end_seen && (silent_index >= 0 ? current_open_ == silent_index
                                       : list[open].id == static_cast<int32_t>(silent_id));
    if (!silent) warn(kWarnClosedUnclosed, list[open]);
    append_end_tag(list, open);
    current_open_ = list[open].parent;
  }
  // The chain must be empty afterwards, as an index into one list means nothing in the other.
  current_open_ = -1;
}

void HtmlCleaner::finish_head(bool end_seen) {
  if (head_end_ >= 0) {
    // Drops the end tag and all that came after it. This must precede close_all, whose generated
    // end tags are appended behind this range and have to be written.
    for (uint32_t i = static_cast<uint32_t>(head_end_); i < head_.get_count(); ++i)
      head_[i].deleted = true;
    current_open_ = saved_open_;
  }
  close_all(head_, end_seen, kHtmlIdHead, -1);
}

void HtmlCleaner::finish_body(bool end_seen) {
  if (body_end_ >= 0) {
    for (uint32_t i = static_cast<uint32_t>(body_end_); i < body_.get_count(); ++i)
      body_[i].deleted = true;
    // Elements open at the body end tag count as open again, even if a later tag closed them,
    // because that later end tag has just been deleted. For body, div, body end, div end, the div
    // gets a new end tag with a warning, then the body gets one silently.
    current_open_ = saved_open_;
  }
  // Index 0 names the body start tag, so the id argument is not used.
  close_all(body_, end_seen, 0, 0);
  html_end_.clear();
  html_end_.closes = true;
  html_end_.id = kHtmlIdHtml;
}
