/*
 * Describes an audio step to the make engine as one needed file and one made file, both worked out
 * from the step's "href" and "id" attributes. The attributes are read afresh from the input's
 * document on each call, so the sink pointer is the only state kept between calls.
 */
#include "converter/driver/XmlMakeAudioConvertPlugin.h"

#include "Foundation/XmlParser.h"
#include "SystemUnix/FileSystem.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"

namespace {

String step_attribute(const XmlMakePluginInput& input, const char* name) {
  String value;
  if (input.document != nullptr)
    input.document->find_attribute(input.process, String(name, String::ENC_UTF8), value, true);
  value.select_all();
  return value;
}

// The %-decoded text; the text itself when it holds a bad escape.
String url_decoded(const String& text) {
  String out;
  if (!f_url_string_code(text, out, false)) out = text;
  out.select_all();
  return out;
}

String source_of(const XmlMakePluginInput& input) {
  return url_decoded(step_attribute(input, "href"));
}

// Swaps the suffix only: "sounds/a.wav" becomes "sounds/a.ogg", in the same folder.
String target_of(const String& source) {
  FilenameString target(source);
  target.replace_suffix(String("ogg", String::ENC_UTF8));
  return url_decoded(target);
}

}  // namespace

bool XmlMakeAudioConvertPlugin::collect_products(const XmlMakePluginInput& input,
                                                 CombStorage<SXMProductDependency>& list) {
  const String source = source_of(input);
  const String id = step_attribute(input, "id");
  // A missing attribute, or an input without a document, reads as empty and ends here before
  // anything is appended.
  if (source.is_empty() || id.is_empty()) return false;
  SXMProductDependency dependency;
  dependency.kind = SXMProductDependency::kDependency;
  dependency.href = source;
  dependency.id = id;
  SXMProductDependency product;
  product.kind = SXMProductDependency::kProduct;
  product.href = target_of(source);
  product.id = id;
  product.media_type = String("audio/mpeg", String::ENC_UTF8);
  // The dependency goes first; if appending the product then fails, the dependency stays in the
  // list although the result is false.
  return list.push(dependency) != CombStorage<SXMProductDependency>::kNoIndex &&
         list.push(product) != CombStorage<SXMProductDependency>::kNoIndex;
}

void XmlMakeAudioConvertPlugin::before_build(const XmlMakePluginInput& input) {
  String source = source_of(input);
  // Works on a local copy made absolute so that the file can be measured; collect_products lists
  // the path as the step gives it.
  FilenameString::absolutize(source, input.package_path, true);
  source.select_all();
  uint32_t size = 0;
  if (!f_get_file_size(source, size)) size = 0;
  if (sink_ != nullptr) sink_->set_progress_range(this, &input, size, size);
}

bool XmlMakeAudioConvertPlugin::build(const XmlMakePluginInput& input) {
  (void)input;
  return true;
}
