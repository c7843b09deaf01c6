// Event-script checks and the onclick rewriting of media links.
#include <string>
#include <string_view>

#include "Foundation/StrDescriptor.h"
#include "TavoFormat/QLVInterpretText.h"
#include "TavoFormat/QLVJavaScript.h"
#include "Unicode/Escaping.h"
#include "converter/pipeline/MediaText.h"
#include "converter/v7builder/HtmlParser.h"
#include "converter/v7builder/ScriptChecks.h"

namespace {

using media_internal::equals_nocase;
using media_internal::from_utf8;
using media_internal::utf8;

// Two separate jobs on script attributes. check_event_attribute compiles the listed handlers and
// turns a syntax error into a warning, leaving the attribute unchanged. rewrite_media_onclicks
// redirects the onclick of an element that carries a media data attribute to the media element
// with that id, using JavascriptFunctionsAnalyser to find the name of the called method. Both work
// on decoded text, because attribute values are kept in markup form.
constexpr int32_t kWarnScriptSyntax = 14210;

// The event attributes whose scripts are compiled.
constexpr std::string_view kCheckedEvents[] = {"onclick", "onchange", "onload", "onreset",
                                               "onsubmit"};

// The attribute value (kept in markup form) with its character references
// decoded, in UTF-8.
std::string decoded_value(const String& value) {
  String copy(value);
  copy.select_all();
  String decoded;
  f_html_entities_code(copy, decoded, false);
  decoded.select_all();
  // When decoding yields nothing, the text is used as it was written.
  return decoded.is_empty() ? utf8(copy) : utf8(decoded);
}

}  // namespace

void HtmlParser::check_event_attribute(uint32_t node) {
  const XmlNode& attribute = get_node(node);
  if (attribute.type != XmlNode::NODE_ATTRIBUTE) return;
  const std::string name = utf8(local_name(attribute.attr_name.get()));
  for (const std::string_view event : kCheckedEvents) {
    if (equals_nocase(name, event)) {
      const int64_t line = attribute.line == 0xFFFFFFFFu ? 0 : int64_t{attribute.line} - 1;
      check_event_script(static_cast<int32_t>(line), node, true);
      return;
    }
  }
}

void HtmlParser::check_event_script(int32_t line_offset, uint32_t node, bool with_parameter) {
  const XmlNode& attribute = get_node(node);
  const std::string source = decoded_value(attribute.text);
  const std::string function_name = utf8(attribute.attr_name.get());
  const StrDescriptor text(source);
  // The script is parsed as the body of a function named after the attribute, or "handler" if that
  // name is empty. The parameter "event" is declared so that the body can refer to it.
  const StrDescriptor function(function_name.empty() ? std::string("handler") : function_name);
  const StrDescriptor parameter(std::string("event"));
  QLVJavaScript engine;
  QLVInterpretText compiled;
  ParseError error;
  if (engine.parse_text(text, compiled, error, &function, with_parameter ? &parameter : nullptr,
                        with_parameter ? 1 : 0))
    return;
  StrDescriptor message;
  // The engine's message travels as a registered name. If there is no message or it cannot be
  // registered, the warning goes out without it.
  int32_t name_id = -1;
  if (QLVJavaScript::parse_error_message(error, message)) {
    String message_text;
    if (message.store_to(message_text)) name_id = register_name(message_text, PERSIST_SHORT);
  }
  const int64_t line = int64_t{error.line} + line_offset;
  set_warning(kWarnScriptSyntax, line < 0 ? 0u : static_cast<uint32_t>(line), source_parameter(),
              name_id < 0 ? kNoValue : static_cast<uint32_t>(name_id));
}

void HtmlParser::rewrite_media_onclick(uint32_t data_attribute, uint32_t element) {
  // The handler is rewritten, never made up: without one there is no call
  // to redirect.
  const uint32_t onclick = find_attribute_node(element, String("onclick"));
  if (onclick == kNoNode) return;
  String onclick_value(get_node(onclick).text);
  onclick_value.select_all();
  const std::string onclick_text = decoded_value(onclick_value);
  // Remembered now, because the work below is done in UTF-8 and the new value has to go back in
  // the encoding the attribute had.
  const String::EEncoding encoding = onclick_value.get_encoding();

  // The provisional name: everything before the first "(".
  String name = from_utf8(std::string_view(onclick_text).substr(0, onclick_text.find('(')));
  const XmlNode& node = get_node(element);
  const int32_t line = node.line == 0xFFFFFFFFu ? 0 : static_cast<int32_t>(node.line);
  // analyse must come first, since extract_call reads the cleaned script it keeps. For
  // "media.play(3)" the provisional name "media.play" is replaced by "play"; if no call can be
  // read, the provisional name remains.
  JavascriptFunctionsAnalyser analyser;
  String script = from_utf8(onclick_text);
  // Gives errors found in the script the name of the source being parsed.
  script.set_name_id(static_cast<int32_t>(source_parameter()));
  analyser.analyse(script, line, *this);
  analyser.extract_call(name, line);

  // The media element's id goes into a quoted script string: escaped, so
  // that no id can end the string or add to the script.
  const std::string id = decoded_value(get_node(data_attribute).text);
  const StrDescriptor raw_id(id);
  StrDescriptor escaped;
  std::string safe_id = id;
  if (QLVJavaScript::escape(raw_id, escaped)) {
    String escaped_text;
    if (escaped.store_to(escaped_text)) safe_id = utf8(escaped_text);
  } else {
    safe_id.clear();
  }
  // The call is rebuilt with empty parentheses, so arguments of the old handler are dropped:
  // "media.play(3)" with id "clip1" becomes "document.getElementById('clip1').play()".
  const std::string rewritten = "document.getElementById('" + safe_id + "')." + utf8(name) + "()";
  String value = from_utf8(rewritten);
  if (encoding != String::ENC_NONE && encoding != String::ENC_UTF8 &&
      encoding != String::ENC_SYSTEM)
    value.convert(encoding);
  value.select_all();
  set_attribute(element, String("onclick"), value, true);
}

void HtmlParser::rewrite_media_onclicks(RawFile* out, uint32_t element) {
  for (const char* data : {"data-NrvnAudioTag", "data-NrvnVideoTag"}) {
    const uint32_t attribute = find_attribute_node(element, String(data));
    if (attribute == kNoNode) continue;
    rewrite_media_onclick(attribute, element);
    String onclick;
    // Looked up again after the rewriting, so that the observer gets the new text. An element
    // without an onclick is not reported.
    if (media_observer != nullptr && find_attribute(element, String("onclick"), onclick, true))
      media_observer->on_onclick(stream_offset(out), onclick);
  }
}
