// Work documents: an item's steps built from its process chain, with star
// patterns substituted and "xmm:prev" resolved.
#include <algorithm>

#include "Foundation/XmlParser.h"
#include "Unicode/Escaping.h"
#include "converter/driver/XmlMake.h"
#include "converter/driver/XmlMakeText.h"

using xmlmake_text::from_utf8;
using xmlmake_text::lower;
using xmlmake_text::same;
using xmlmake_text::utf8;

namespace {

String attribute_of(const XmlParser& document, uint32_t node, const char* name) {
  String value;
  document.find_attribute(node, String(name, String::ENC_UTF8), value, true);
  value.select_all();
  return value;
}

// Tells an absent attribute from an empty one, which get_star_value treats differently.
bool has_attribute(const XmlParser& document, uint32_t node, const char* name) {
  return document.find_attribute_node(node, String(name, String::ENC_UTF8)) != XmlParser::kNoNode;
}

size_t count_stars(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '*'));
}

bool is_step_file_element(const XmlNode& node) {
  return node.is_element() && (same(node.text, "input") || same(node.text, "product") ||
                               same(node.text, "dependency") || same(node.text, "output"));
}

}  // namespace

// An item without any process gives true and an empty list. A failure may leave the list partly
// filled.
bool XmlMake::get_process_chain(uint32_t node, std::vector<uint32_t>& list, bool first_only) {
  list.clear();
  return chain(node, list, first_only, 0);
}

// Replaces references by the steps they lead to, depth first and in order: a step A followed by a
// reference to a description holding B and C gives A, B, C.
bool XmlMake::chain(uint32_t node, std::vector<uint32_t>& list, bool first_only, uint32_t depth) {
  Storage_s<unsigned int> matches;
  run_request(kReqProcess, node, matches);
  for (uint32_t i = 0; i < matches.nb_elem(); ++i) {
    const uint32_t match = matches[i];
    const XmlNode& m = package_->get_node(match);
    // The request may match a reference attribute itself or an element that can carry an "idref";
    // an empty reference means the process is written in place.
    String reference = m.is_attribute() ? m.text : attribute_of(*package_, match, "idref");
    reference.select_all();
    uint32_t target = match;
    if (!reference.is_empty()) {
      const int32_t found = find_node_by_id(reference);
      // A description that refers to itself, directly or not, would never
      // end: the depth limit refuses it like a bad reference.
      if (found < 0 ||
          !same(package_->get_node(static_cast<uint32_t>(found)).text, "process-description") ||
          depth >= kMaxChainDepth) {
        report(kErrBadProcessId, reference);
        return false;
      }
      target = static_cast<uint32_t>(found);
    }
    // Only the first match counts here: a process written in place ends the search, and a
    // reference is followed into its description.
    if (first_only) {
      if (reference.is_empty()) {
        list.push_back(match);
        return true;
      }
      return chain(target, list, true, depth + 1);
    }
    std::vector<uint32_t> sub;
    if (!chain(target, sub, false, depth + 1)) return false;
    // A match with nothing nested below it is a step itself; otherwise its nested steps stand for
    // it.
    if (sub.empty())
      list.push_back(match);
    else
      list.insert(list.end(), sub.begin(), sub.end());
  }
  return true;
}

// Finds the text that the star stands for, by laying the pattern of the item's first process over
// the item's own attribute. Without a process it returns true and leaves value untouched. If the
// process lacks the attribute or has just "*", the whole attribute is the value.
bool XmlMake::get_star_value(uint32_t item, const String& attribute, String& value) {
  const std::string name = utf8(attribute);
  const std::string v = utf8(attribute_of(*package_, item, name.c_str()));
  std::vector<uint32_t> first;
  if (!get_process_chain(item, first, true)) return false;
  if (first.empty()) return true;
  const uint32_t process = first.front();
  if (!has_attribute(*package_, process, name.c_str())) {
    value = from_utf8(v);
    return true;
  }
  const std::string p = utf8(attribute_of(*package_, process, name.c_str()));
  if (p == "*") {
    value = from_utf8(v);
    return true;
  }
  const String item_id = attribute_of(*package_, item, "id");
  const size_t stars = count_stars(p);
  // With two stars the split of the text would be ambiguous.
  if (stars >= 2) {
    report(kErrPatternStars, item_id, from_utf8(p));
    return false;
  }
  // A pattern without a star gives an empty value and is not compared with the item's attribute.
  if (stars == 0) {
    value = String();
    return true;
  }
  const size_t star = p.find('*');
  const std::string prefix = p.substr(0, star);
  const std::string suffix = p.substr(star + 1);
  // Lowering changes only ASCII letters and never the length, so positions found in lv also hold
  // in v, from which the value is cut in its own case.
  const std::string lv = lower(v);
  if (prefix.size() < v.size() && suffix.size() < v.size() &&
      prefix.size() + suffix.size() <= v.size() &&
      lv.compare(0, prefix.size(), lower(prefix)) == 0 &&
      lv.compare(v.size() - suffix.size(), suffix.size(), lower(suffix)) == 0) {
    value = from_utf8(v.substr(prefix.size(), v.size() - prefix.size() - suffix.size()));
    return true;
  }
  report(kErrPatternMismatch, item_id, from_utf8(p));
  return false;
}

// Adds one expanded copy per step of the item's chain under parent, in chain order. An item
// without a process is copied as it stands.
bool XmlMake::build_work_document(uint32_t item, XmlParser& work, uint32_t parent,
                                  bool resolve_idrefs) {
  std::vector<SPatternMatchParam> params(3);
  const char* const names[3] = {"idref", "id", "href"};
  for (size_t i = 0; i < 3; ++i) {
    params[i].attribute = String(names[i], String::ENC_UTF8);
    if (!get_star_value(item, params[i].attribute, params[i].value)) return false;
  }
  // A star in an idref stands for the same text as in the id, so the value found for "idref" is
  // replaced. This relies on the order of names above.
  params[0].value = params[1].value;
  std::vector<uint32_t> processes;
  if (!get_process_chain(item, processes, false)) return false;
  if (processes.empty()) {
    if (work.insert_external_nodes(parent, item, *package_, false, XmlParser::kNoNode) ==
        XmlParser::kNoNode)
      return false;
  } else {
    for (const uint32_t process : processes)
      if (!expand_process(item, process, parent, work, params)) return false;
  }
  if (resolve_idrefs) {
    // Runs after all steps are in place, over the whole work document and not just the nodes added
    // under parent.
    for (uint32_t n = 0; n < work.nb_nodes(); ++n) {
      const XmlNode& node = work.get_node(n);
      if (!node.is_element() || !(same(node.text, "input") || same(node.text, "dependency")))
        continue;
      String idref;
      if (!work.find_attribute(n, String("idref", String::ENC_UTF8), idref, true)) continue;
      // The map is looked up by lower-case id, so its keys must be lower-case too. An idref
      // without a known file leaves the element's href alone.
      const auto file = id_files_.find(lower(utf8(idref)));
      if (file == id_files_.end()) continue;
      String encoded;
      f_url_string_code(files_[static_cast<size_t>(file->second)], encoded, true);
      work.set_attribute(n, String("href", String::ENC_UTF8), encoded, true);
    }
  }
  return true;
}

// The order matters: the process is copied, nested processes are removed, the item's attributes
// are laid over it, and stars are filled in last, so that they are also filled in the attributes
// taken from the item.
bool XmlMake::expand_process(uint32_t item, uint32_t process, uint32_t parent, XmlParser& work,
                             const std::vector<SPatternMatchParam>& params) {
  const uint32_t step =
      work.insert_external_nodes(parent, process, *package_, false, XmlParser::kNoNode);
  if (step == XmlParser::kNoNode) return false;
  Storage_s<unsigned int> nested;
  run_request(kReqProcess, step, nested, &work);
  for (uint32_t i = nested.nb_elem(); i-- > 0;) work.delete_node(nested[i], false);
  // The step takes the item's attributes over its own of the same names.
  Storage_s<unsigned int> attributes;
  run_request(kReqAllAttributes, item, attributes);
  for (uint32_t i = 0; i < attributes.nb_elem(); ++i) {
    const String& name = package_->get_node(attributes[i]).attr_name;
    const XmlNode& step_node = work.get_node(step);
    // Clears the names first so that the adding loop below cannot leave two attributes of one
    // name. Going from the last child down, a removal does not shift those still to be visited.
    for (uint32_t c = step_node.nb_children(); c-- > 0;) {
      const uint32_t child = work.get_node(step).child(c);
      const XmlNode& attr = work.get_node(child);
      if (attr.is_attribute() && same(attr.attr_name, name)) work.delete_node(child, false);
    }
  }
  for (uint32_t i = 0; i < attributes.nb_elem(); ++i) {
    const XmlNode& attr = package_->get_node(attributes[i]);
    XmlNode copy;
    copy.type = XmlNode::NODE_ATTRIBUTE;
    copy.attr_name.copy_from(attr.attr_name);
    copy.text = attr.text;
    if (work.add_child(step, copy, true) == XmlParser::kNoNode) return false;
  }
  const String item_id = attribute_of(*package_, item, "id");
  for (const SPatternMatchParam& param : params) {
    if (!substitute_star(param.attribute, param.value, work, step)) {
      report(kErrStepStars, item_id, param.attribute);
      return false;
    }
  }
  return work.is_ok();
}

// Fills the star in one attribute of the step and of its file elements at any depth. An element
// without the attribute or without a star is left alone.
bool XmlMake::substitute_star(const String& attribute, const String& value, XmlParser& work,
                              uint32_t step) {
  // The nodes are gathered first, so the walk is over before any attribute is changed.
  std::vector<uint32_t> nodes{step};
  XmlParser::Iterator it;
  for (uint32_t n = work.first_subnode(it, true, step, XmlNode::NODE_ELEMENT);
       n != XmlParser::kNoNode; n = it.get_next_node(true, XmlNode::NODE_ELEMENT))
    if (is_step_file_element(work.get_node(n))) nodes.push_back(n);
  const std::string star_value = utf8(value);
  for (const uint32_t n : nodes) {
    String current;
    if (!work.find_attribute(n, attribute, current, true)) continue;
    std::string text = utf8(current);
    const size_t stars = count_stars(text);
    if (stars >= 2) return false;
    if (stars == 0) continue;
    text.replace(text.find('*'), 1, star_value);
    if (!work.set_attribute(n, attribute, from_utf8(text), true)) return false;
  }
  return true;
}

// Puts the previous step's product in place of "xmm:prev", both on the step's inputs and on the
// step itself. A null previous is fine as long as nothing refers to it.
bool XmlMake::replace_previous_product(uint32_t step, XmlParser& work,
                                       const SXMProductDependency* previous) {
  Storage_s<unsigned int> inputs;
  run_request(kReqStepInputs, step, inputs, &work);
  std::vector<uint32_t> nodes;
  for (uint32_t i = 0; i < inputs.nb_elem(); ++i) nodes.push_back(inputs[i]);
  nodes.push_back(step);
  const String href("href", String::ENC_UTF8);
  for (const uint32_t n : nodes) {
    String value;
    // The whole href must equal the word, letter case included.
    if (!work.find_attribute(n, href, value, true) || utf8(value) != "xmm:prev") continue;
    if (previous == nullptr) return false;
    if (!work.set_attribute(n, href, previous->href, true)) return false;
  }
  return true;
}
