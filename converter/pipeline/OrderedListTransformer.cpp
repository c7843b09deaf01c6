/*
 * Collects the indices of list starts, ends and items as nodes pass, then replays them in that
 * order in flush: a start is pushed, an end popped and an item numbered by the stack.
 */
#include "converter/pipeline/OrderedListTransformer.h"

#include "Foundation/XmlParser.h"

bool OrderedListTransformer::on_node(XmlParser& parser, XmlNode&, uint32_t index, bool*) {
  stack_.set_parser(&parser);
  if (stack_.is_list_open(index) || stack_.is_list_close(index) || stack_.is_list_item(index)) {
    if (nodes_.push(index) == CombTable::kNoIndex) {
      parser.set_error(XmlParser::kErrMemory);
      failed_ = true;
      return false;
    }
    pending_ = true;
  }
  return true;
}

// The stack is not emptied here, so a list still open goes on in the next flush.
void OrderedListTransformer::flush(XmlParser& parser) {
  stack_.set_parser(&parser);
  for (uint32_t i = 0; i < nodes_.get_count(); ++i) {
    const uint32_t index = nodes_[i];
    if (stack_.is_list_open(index)) {
      if (!stack_.push(index)) failed_ = true;
    } else if (stack_.is_list_close(index)) {
      stack_.pop(index);
    } else if (stack_.is_list_item(index)) {
      stack_.number_item(index);
    }
  }
  reset();
}
