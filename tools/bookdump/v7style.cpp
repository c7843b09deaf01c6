// bookdump v7style FILE
//
// Walks the entities of a book's main flow, or of a .html/.htm file, with
// the book markup parser (open-tag stack kept) and keeps a tag stack with
// the computed style of every open element, against a fixed style sheet:
// black text (000000) on white (FFFFFF), size step 0, face 0, style bits 0
// with normal vertical position (48), alignment 0, first-line indent
// 0x50000002 (the default flag with 2 em), other lengths 0, list style 24,
// transparent block and table backgrounds, links blue (0000FF) and
// underlined, forced page breaks kept.
//
// Per pushed start tag, tab-separated lines:
//   push POS CODE DEPTH DISPLAY BREAK BLOCK SIZE STYLE FACE TEXTCOLOUR
//        BACKGROUND LANGUAGE LINK LEFT INDENT RIGHT BEFORE AFTER ALIGN
//        LISTSTYLE LISTSTART SURFACE BLOCKBG BORDERCOLOUR TABLEBG
//   attr CODE VALUE      per stored attribute (coded ones as decimal)
//   state HEX            the tag stack's saved state, lower-case hex
// Numbers are decimal; colours RRGGBB (red first), "-" when transparent;
// LINK is KIND:TEXT (the link's first text) or "-"; POS is the record's
// position, DEPTH the number of open records. Per end tag that pops a
// record: pop CODE. Backslash, tab, LF and CR in texts are written
// \\ \t \n \r. Exit code 0; 1 when the file cannot be read or the stack
// fails (out of memory, too many attributes); 2 on bad usage.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "Foundation/QLVStream.h"
#include "MarkupSource.h"
#include "Subcommands.h"
#include "TavoFormat/CSSDescription.h"
#include "TavoFormat/HTMLEBookParser.h"
#include "TavoFormat/TagStack.h"

namespace {

void put_color(uint32_t color) {
  if (color == CSSDescription::kTransparent)
    std::fputs("\t-", stdout);
  else
    std::printf("\t%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

void print_push(const TagStack& stack) {
  uint32_t index = 0;
  stack.get_tag_index_from_top(index, 0);
  CSSDescription d;
  stack.get_css_description(d, 0);
  std::printf("push\t%d\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u", stack.get_tag_position(index),
              stack.get_tag_name(index), stack.nb_elem(), d.display, d.break_kind, d.block_kind,
              d.character.size_step, d.character.style, d.character.face);
  put_color(d.character.text_color);
  put_color(d.character.background_color);
  std::printf("\t%u\t", d.character.language);
  if (const LinkObj* link = d.get_link()) {
    std::printf("%d:", link->kind);
    f_tool_put_escaped(link->texts[0]);
  } else {
    std::fputc('-', stdout);
  }
  const SParagraphContext& p = d.paragraph;
  std::printf("\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%d\t%u", p.left_margin, p.indent, p.right_margin,
              p.space_before, p.space_after, p.alignment, p.list_style, p.list_start,
              p.surface_flags);
  put_color(p.block_background);
  put_color(p.border_color);
  put_color(d.table_background);
  std::fputc('\n', stdout);
  for (uint32_t cursor = TagStack::kNoIndex; stack.get_next_attr_index(index, cursor);) {
    std::printf("attr\t%u\t", stack.get_attr_name(cursor));
    uint32_t value = 0;
    StrDescriptor text;
    if (stack.get_attr_value(cursor, value))
      std::printf("%u", value);
    else if (stack.get_attr_value(cursor, text))
      f_tool_put_escaped(text);
    std::fputc('\n', stdout);
  }
  QLVStream state;
  if (stack.save_state(state)) {
    std::fputs("state\t", stdout);
    unsigned char byte = 0;
    while (state.get_remaining() > 0 && state.read(&byte, 1)) std::printf("%02x", byte);
    std::fputc('\n', stdout);
  }
}

}  // namespace

int bookdump_v7style(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: bookdump v7style FILE\n");
    return 2;
  }
  MarkupSource source;
  int exit_code = 0;
  if (!source.open("v7style", argv[0], 0, exit_code)) return exit_code;
  const StyleSheet sheet;
  HTMLEBookParser parser(true, false);
  parser.attach(&source.book(), 0);
  if (!parser.init(0, false)) return 1;  // without recovery only an empty book fails
  TagStack stack;
  for (int32_t kind = parser.get_next_entity(); kind != ENTITY_NONE;
       kind = parser.get_next_entity()) {
    parser.refresh_scope();
    if (kind != ENTITY_TAG) continue;
    bool closing = false;
    bool empty = false;
    parser.get_tag(closing, empty);
    if (empty && !closing) continue;
    if (closing) {
      if (stack.is_empty()) continue;
      uint32_t index = 0;
      stack.get_tag_index_from_top(index, 0);
      std::printf("pop\t%u\n", stack.get_tag_name(index));
      stack.pop();
      continue;
    }
    CSSDescription parent = sheet.defaults;
    stack.get_css_description(parent, 0);
    CSSDescription description;
    bool breaks = false, character = false, paragraph = false, table = false;
    f_compute_new_css_description(parser, sheet, parent, description, breaks, character, paragraph,
                                  table);
    if (!stack.add_tag(parser, description)) {
      std::fprintf(stderr, "bookdump v7style: %s: the tag stack cannot take a tag\n", argv[0]);
      return 1;
    }
    print_push(stack);
  }
  return 0;
}
