/*
 * Checks each magnify element as the parse meets it: class and attribute first, then the JSON
 * description, then its ordinal against those met since begin_file. Errors and the flag go to the
 * generator; without one, the listener's own Error state takes the messages and found_regions
 * still answers.
 */
#include "converter/pipeline/RegionMagnificationListener.h"

#include <json/json.h>

#include <memory>
#include <sstream>
#include <string>

#include "Foundation/XmlParser.h"
#include "converter/generator/TavoGen.h"
#include "converter/pipeline/MediaText.h"

using namespace media_internal;

namespace {

constexpr int32_t kErrDuplicateOrdinal = 34001;
constexpr int32_t kErrEmptyDescription = 34003;
constexpr int32_t kErrBadOrdinal = 34004;

bool blank(const std::string& text) {
  for (const char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  // Searching resumes behind the inserted text, so a replacement that contains the searched text
  // is not replaced again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

RegionMagnificationListener::RegionMagnificationListener(TavoGen* generator)
    : generator_(generator), ordinals_(4) {
  if (generator_ != nullptr) generator_->region_magnification = false;
}

Error& RegionMagnificationListener::target() {
  return generator_ != nullptr ? static_cast<Error&>(*generator_) : *this;
}

void RegionMagnificationListener::begin_file(const String& path) {
  path_ = path;
  ordinals_.empty();
}

bool RegionMagnificationListener::add_ordinal(uint32_t n) {
  for (uint32_t i = 0; i < ordinals_.get_count(); ++i) {
    if (ordinals_[i] != n) continue;
    // A file without a name is reported with kNoValue in place of a name id.
    const uint32_t id =
        path_.is_empty() ? kNoValue : static_cast<uint32_t>(register_name(path_, PERSIST_SHORT));
    target().set_error(kErrDuplicateOrdinal, id);
    return false;
  }
  ordinals_.push(n);
  return true;
}

bool RegionMagnificationListener::on_node(XmlParser& parser, XmlNode& node, uint32_t index, bool*) {
  if (node.type != XmlNode::NODE_ELEMENT || !(node.text == "a")) return true;
  String value;
  if (!parser.find_attribute(index, String("class"), value, false) ||
      !equals_nocase(utf8(value), "app-nrvn-magnify"))
    return true;
  String description;
  if (!parser.find_attribute(index, String("data-app-nrvn-magnify"), description, false))
    return true;
  const std::string text = utf8(description);
  if (blank(text)) {
    target().set_error(kErrEmptyDescription);
    return false;
  }
  found_ = true;
  // Set before the JSON is read, so a description that cannot be parsed or has a bad ordinal still
  // marks the book.
  if (generator_ != nullptr) generator_->region_magnification = true;

  // Quotes may still be entities here: {&quot;ordinal&quot;:3} becomes {"ordinal":3}, which the
  // reader can parse.
  const std::string json = replace_all(text, "&quot;", "\"");
  Json::CharReaderBuilder builder;
  builder["collectComments"] = true;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  // Malformed JSON is let through without a message.
  if (!reader->parse(json.data(), json.data() + json.size(), &root, &errors)) return true;
  // A value that is neither an object nor null has no members: its ordinal
  // reads as null.
  const Json::Value ordinal = root.isObject() ? root["ordinal"] : Json::Value();
  // A missing or null ordinal and an empty array or object count as no ordinal, which is allowed.
  if (ordinal.isNull() || ((ordinal.isArray() || ordinal.isObject()) && ordinal.empty()))
    return true;
  int64_t number = -1;
  if (ordinal.type() == Json::intValue) {
    number = ordinal.asInt64();
  } else if (ordinal.isString()) {
    const std::string digits = ordinal.asString();
    size_t at = 0;
    while (at < digits.size() &&
           (digits[at] == ' ' || digits[at] == '\t' || digits[at] == '\r' || digits[at] == '\n'))
      ++at;
    // Leading blanks are dropped but trailing ones are not: " 12" gives 12, "12 " is error 34004.
    // The limit of nine digits keeps the value at 999999999 or less, which fits uint32_t.
    const std::string rest = digits.substr(at);
    if (!blank(digits) && !rest.empty() && rest.size() <= 9 &&
        rest.find_first_not_of("0123456789") == std::string::npos)
      number = std::stoll(rest);
    if (number == -1) {
      target().set_error(kErrBadOrdinal);
      return false;
    }
  } else {
    target().set_error(kErrBadOrdinal);
    return false;
  }
  const bool added = add_ordinal(static_cast<uint32_t>(number));
  // Set for a duplicate too; the earlier returns leave it alone.
  pending_ = true;
  return added;
}
