// libFuzzer target for the book markup parser. The first input byte picks
// the buffer size (1 to 64 bytes, 0: whole) and the second the options
// (bit 0 keep the open-tag stack, bit 1 report CDATA, bit 2 read the XML
// declaration, bit 3 tables need inline, bit 4 start at position 64 with
// recovery, bits 5-7 how often to save and reload the state: at every
// n-th tag). The rest is the text, read as an in-memory book cut into
// buffers of that size; every entity, text and attribute (also coded) is
// read. Bytes after a 0xFF 0xFE marker in the text are also handed to
// load_state as a state record. Any crash, leak, hang or sanitizer report
// is a fault.
//
// Run with a memory cap, e.g.
//   v7markup_fuzzer -malloc_limit_mb=512 -rss_limit_mb=2048 -timeout=20 fuzz/corpus/v7markup
#include <algorithm>
#include <cstdint>
#include <memory>

#include "Foundation/CombStorage.h"
#include "Foundation/QLVStream.h"
#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/HTMLEBookParser.h"

namespace {

constexpr int kMaxEntities = 200000;

void read_entity(HTMLEBookParser& parser, int32_t kind) {
  int32_t position = 0;
  parser.get_position(position);
  if (kind != ENTITY_TAG) {
    (void)parser.get_text().get_length();
    return;
  }
  bool closing = false, empty = false;
  parser.get_tag(closing, empty);
  for (uint32_t i = 0; i < parser.attributes_count(); ++i) {
    const STagAttribute* attribute = parser.get_attribute(i);
    uint32_t value = 0;
    parser.get_attr_value(attribute->code, value);
  }
}

std::unique_ptr<HTMLEBookParser> make_parser(EBookBase& book, uint8_t options) {
  auto parser = std::make_unique<HTMLEBookParser>((options & 1) != 0, (options & 2) != 0);
  parser->try_to_get_xml_encoding((options & 4) != 0);
  parser->set_legacy_version((options & 8) != 0);
  parser->attach(&book, 0);
  return parser;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t piece = data[0] % 65;
  const uint8_t options = data[1];
  const uint8_t* text = data + 2;
  const size_t length = size - 2;
  CombStorage<StrDescriptor> pieces;
  const size_t step = piece ? piece : std::max<size_t>(length, 1);
  for (size_t at = 0; at < length; at += step)
    pieces.push(StrDescriptor(text + at, static_cast<uint32_t>(std::min(step, length - at))));
  EBookInMemory book;
  if (pieces.get_count() > 0) book.open(pieces);

  // A state record from the text, loaded as it stands.
  for (size_t i = 0; i + 1 < length; ++i) {
    if (text[i] == 0xFF && text[i + 1] == 0xFE) {
      QLVStream record;
      record.write(text + i + 2, static_cast<uint32_t>(length - i - 2));
      auto loaded = make_parser(book, options);
      if (loaded->load_state(record))
        for (int n = 0; n < kMaxEntities && loaded->get_next_entity() != ENTITY_NONE; ++n) {
        }
      break;
    }
  }

  auto parser = make_parser(book, options);
  (void)parser->init((options & 16) ? 64 : 0, (options & 16) != 0);  // a failed recovery reads on
  const uint32_t every = options >> 5;
  uint32_t tags = 0;
  for (int n = 0; n < kMaxEntities; ++n) {
    const int32_t kind = parser->get_next_entity();
    if (kind == ENTITY_NONE) break;
    read_entity(*parser, kind);
    if (kind == ENTITY_TAG && every && ++tags % every == 0) {
      QLVStream state;
      if (!parser->save_state(state)) break;
      parser = make_parser(book, options);
      if (!parser->load_state(state)) break;
    }
    if (n == 100) parser->tweak_position(0);
  }
  return 0;
}
