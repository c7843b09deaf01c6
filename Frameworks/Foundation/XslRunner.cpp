// Running compiled XSL requests against a data tree.
#include <cstdlib>

#include "Foundation/ParsedString.h"
#include "Foundation/XslRequest.h"

using NodeList = Storage_s<unsigned int>;

// One run with its nested runs. Nested runs go no deeper than the request
// nesting the compiler allows (a request tree made otherwise is cut off
// with the run error).
class XslRunner {
 public:
  XslRunner(const XslParser& tpl, const XmlParser& data, Error& err, uint32_t b, uint32_t c)
      : t_(tpl), data_(data), err_(err), b_(b), c_(c) {}

  // counter is the counter index already resolved to a request.
  void run(uint32_t request, uint32_t context, NodeList& out, uint32_t counter,
           XslReqNode::ESubnodeSelect select, uint32_t depth);
  static void append(NodeList& list, uint32_t value) { list[list.nb_elem()] = value; }

 private:
  void fail() { err_.set_error(XslParser::kErrXslRun, c_, b_); }
  // Appends the candidates of x for the step.
  void candidates(const XslReqNode& step, uint32_t x, NodeList& out, uint32_t counter,
                  XslReqNode::ESubnodeSelect select, uint32_t depth);
  void walk(const XslReqNode& step, uint32_t x, NodeList& out, XslReqNode::ESubnodeSelect select);
  void compare(const XslReqNode& step, const NodeList& left, NodeList& out);
  // Appends to out what the step's predicate keeps of the candidates.
  void choose(const XslReqNode& step, const NodeList& cands, NodeList& out, uint32_t counter,
              uint32_t depth);
  static uint32_t nested(int32_t link) {
    return link < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(link);
  }

  const XslParser& t_;
  const XmlParser& data_;
  Error& err_;
  uint32_t b_;
  uint32_t c_;
};

void XslRunner::run(uint32_t request, uint32_t context, NodeList& out, uint32_t counter,
                    XslReqNode::ESubnodeSelect select, uint32_t depth) {
  XslParser::clear_list(out);
  if (request > 0xFFFFFFFDu || (!data_.is_ok() && !t_.read_data_in_error_) || !out.is_ok()) return;
  if (request >= t_.requests_.nb_elem() || depth > 2 * XslParser::kMaxNesting + 2) {
    fail();
    return;
  }
  NodeList contexts;
  if (context != XmlParser::kNoNode) append(contexts, context);
  uint32_t steps = 0;
  for (uint32_t r = request;; ++steps) {
    const XslReqNode& step = t_.requests_[r];
    XslParser::clear_list(out);
    if (step.test == XslReqNode::TEST_ROOT) {
      append(out, 0);
    } else {
      NodeList cands;
      for (uint32_t i = 0; i < contexts.nb_elem(); ++i) {
        XslParser::clear_list(cands);
        candidates(step, contexts[i], cands, counter, select, depth);
        choose(step, cands, out, counter, depth);
      }
    }
    select = step.subnode_select;
    if (step.next < 0) break;
    r = static_cast<uint32_t>(step.next);
    if (r >= t_.requests_.nb_elem() || steps > t_.requests_.nb_elem()) {
      fail();
      break;
    }
    XslParser::clear_list(contexts);
    for (uint32_t i = 0; i < out.nb_elem(); ++i) append(contexts, out[i]);
  }
  (void)out.sort_and_clean();  // a failure is recorded in out's memory error
}

void XslRunner::walk(const XslReqNode& step, uint32_t x, NodeList& out,
                     XslReqNode::ESubnodeSelect select) {
  if (select == XslReqNode::SELECT_NONE || x >= data_.nb_nodes()) return;
  const bool attributes =
      step.test == XslReqNode::TEST_ANY_ATTRIBUTE || step.test == XslReqNode::TEST_ATTRIBUTE;
  const XmlNode::ENodeType type = attributes ? XmlNode::NODE_ATTRIBUTE : XmlNode::NODE_ELEMENT;
  const bool deep = select == XslReqNode::SELECT_DESCENDANTS;
  XmlParser::Iterator it;
  for (uint32_t n = data_.first_subnode(it, deep, x, type); n != XmlParser::kNoNode;
       n = it.get_next_node(deep, type)) {
    const XmlNode& node = data_.get_node(n);
    if (step.test == XslReqNode::TEST_NAME && !XmlParser::name_answers(node.text, step.name))
      continue;
    if (step.test == XslReqNode::TEST_ATTRIBUTE &&
        !XmlParser::name_answers(node.attr_name, step.name))
      continue;
    append(out, n);
  }
}

void XslRunner::compare(const XslReqNode& step, const NodeList& left, NodeList& out) {
  const bool equal_test = step.test == XslReqNode::TEST_EQUAL;
  for (uint32_t i = 0; i < left.nb_elem(); ++i) {
    const uint32_t n = left[i];
    // Every text piece of n joined; equality is exact and case-sensitive.
    String joined;
    NodeList pieces;
    data_.harvest_text_nodes(pieces, n);
    if (pieces.nb_elem() > 0) joined.set_encoding(data_.get_node(pieces[0]).text.get_encoding());
    for (uint32_t k = 0; k < pieces.nb_elem(); ++k) joined.concatc(data_.get_node(pieces[k]).text);
    joined.select_all();
    bool same;
    if (joined.is_empty() || step.name.is_empty())
      same = joined.is_empty() && step.name.is_empty();
    else
      same = joined.compare(step.name, false, true);
    if (same == equal_test) append(out, n);
  }
}

void XslRunner::candidates(const XslReqNode& step, uint32_t x, NodeList& out, uint32_t counter,
                           XslReqNode::ESubnodeSelect select, uint32_t depth) {
  NodeList left;
  switch (step.test) {
    case XslReqNode::TEST_PARENT:
      if (x < data_.nb_nodes() && data_.get_node(x).parent != XmlParser::kNoNode)
        append(out, data_.get_node(x).parent);
      return;
    case XslReqNode::TEST_SELF:
      append(out, x);
      return;
    case XslReqNode::TEST_ANY_ELEMENT:
    case XslReqNode::TEST_NAME:
    case XslReqNode::TEST_ANY_ATTRIBUTE:
    case XslReqNode::TEST_ATTRIBUTE:
      walk(step, x, out, select);
      return;
    case XslReqNode::TEST_UNION:
      run(nested(step.left), x, left, counter, select, depth + 1);
      for (uint32_t i = 0; i < left.nb_elem(); ++i) append(out, left[i]);
      run(nested(step.right), x, left, counter, select, depth + 1);
      for (uint32_t i = 0; i < left.nb_elem(); ++i) append(out, left[i]);
      return;
    case XslReqNode::TEST_GROUP:
      run(nested(step.left), x, out, counter, select, depth + 1);
      return;
    case XslReqNode::TEST_AND:
    case XslReqNode::TEST_OR: {
      const bool is_and = step.test == XslReqNode::TEST_AND;
      run(nested(step.left), x, left, counter, select, depth + 1);
      bool holds = left.nb_elem() > 0;
      if (holds == is_and) {
        run(nested(step.right), x, left, counter, select, depth + 1);
        holds = left.nb_elem() > 0;
      }
      if (holds) append(out, XslParser::kTrue);
      return;
    }
    case XslReqNode::TEST_EQUAL:
    case XslReqNode::TEST_NOT_EQUAL:
      run(nested(step.left), x, left, counter, select, depth + 1);
      compare(step, left, out);
      return;
    default:
      fail();
      return;
  }
}

void XslRunner::choose(const XslReqNode& step, const NodeList& cands, NodeList& out,
                       uint32_t counter, uint32_t depth) {
  const uint32_t n = cands.nb_elem();
  // Position v for predicates 2 and 7, wrapped with braces.
  auto at_position = [&](uint32_t v) {
    if (step.braces ? n > 0 : v < n) append(out, cands[step.braces ? v % n : v]);
  };
  switch (step.predicate) {
    case XslReqNode::PRED_NONE:
      for (uint32_t k = 0; k < n; ++k) append(out, cands[k]);
      return;
    case XslReqNode::PRED_POSITION:
      at_position(step.first);
      return;
    case XslReqNode::PRED_RANGE:
      for (uint64_t k = step.first; k < n && k <= step.last; ++k)
        append(out, cands[static_cast<uint32_t>(k)]);
      return;
    case XslReqNode::PRED_FROM:
      if (!step.braces) {
        for (uint32_t k = step.first; k < n; ++k) append(out, cands[k]);
      } else if (n > 0) {
        const uint32_t start = step.first % n;
        for (uint32_t k = 0; k < n; ++k)
          append(out, cands[static_cast<uint32_t>((uint64_t{k} + start) % n)]);
      }
      return;
    case XslReqNode::PRED_LAST:
      if (n > 0) append(out, cands[n - 1]);
      return;
    case XslReqNode::PRED_RANDOM:
      if (n > 0) append(out, cands[static_cast<uint32_t>(std::rand()) % n]);
      return;
    case XslReqNode::PRED_LOOP:
      at_position(step.loop_slot >= 0 ? t_.loops_[static_cast<uint32_t>(step.loop_slot)]
                                      : 0xFFFFFFFFu);
      return;
    case XslReqNode::PRED_ANY:
      at_position(counter < t_.counters_.nb_elem() ? t_.counters_[counter] : 0);
      return;
    case XslReqNode::PRED_REQUEST: {
      NodeList found;
      for (uint32_t k = 0; k < n; ++k) {
        run(nested(step.predicate_request), cands[k], found, counter, XslReqNode::SELECT_CHILDREN,
            depth + 1);
        if (found.nb_elem() > 0) append(out, cands[k]);
      }
      return;
    }
    default:
      fail();
      return;
  }
}

void XslParser::run_xsl_request(Error& err, uint32_t b, uint32_t c, const XmlParser& data,
                                uint32_t request, uint32_t context,
                                Storage_s<unsigned int>& results, uint32_t counter,
                                XslReqNode::ESubnodeSelect select) const {
  XslRunner runner(*this, data, err, b, c);
  const bool outermost = counter == kNoNode;
  runner.run(request, context, results, outermost ? request : counter, select, 0);
  if (outermost && results.nb_elem() > 0 && results[0] == 0) {
    // Sorted: the root can only be first.
    NodeList kept;
    for (uint32_t k = 1; k < results.nb_elem(); ++k) XslRunner::append(kept, results[k]);
    clear_list(results);
    for (uint32_t k = 0; k < kept.nb_elem(); ++k) results[k] = kept[k];
  }
}

int32_t XslParser::run_xsl_request(const XmlParser& data, const String& text, uint32_t context,
                                   Storage_s<unsigned int>& results) {
  XslParser temp;
  ParsedString request(text);
  request.select_all();
  const int32_t root = temp.parse_xsl_request(0, request, kNoNode);
  if (root == XslReqNode::kFailed) {
    clear_list(results);
  } else if (root >= 0) {
    temp.reset_requests();
    const uint32_t index = static_cast<uint32_t>(root);
    temp.run_xsl_request(temp, kNoNode, 0, data, index, context, results, kNoNode,
                         XslReqNode::SELECT_CHILDREN);
    temp.raise_counter(index);
  }
  return temp.get_error();
}
