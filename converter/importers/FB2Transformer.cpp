/*
 * Runs the FB2 stylesheets and supplies what they call back into: embedded texts found by name,
 * extension functions and selector rules. FB2TransformerHolder drives one FB2XalanTransformer:
 * set_base_directory sets it up, then each run sets fresh parameters, fetches the stylesheet for
 * its kind and transforms one file. While a transform runs, its stylesheet can call write_b64 to
 * store decoded data as a file, or conv_to_html_css to rewrite a style sheet. These functions
 * share the transformer's ok flag, which they clear to signal a failure that the stylesheet itself
 * sees only as a false result.
 */
#include "converter/importers/FB2Transformer.h"

#include <fcntl.h>
#include <unistd.h>

#include <xalanc/XPath/XObjectFactory.hpp>
#include <xalanc/XPath/XPathExecutionContext.hpp>

#include "converter/importers/FB2EmbeddedTexts.h"
#include "converter/importers/ImportText.h"
#include "converter/startup/DataUri.h"

namespace {

using xalanc::XalanDOMString;

constexpr int32_t kErrDataUri = 21028;

// Each row pairs an FB2 element name with the HTML selector that stands for it, so "stanza" goes
// with "div.stanzaType". fill_rules walks the whole array, so a new row needs no count changed
// here.
const char* const kRules[][2] = {
    {"body", "div.bodyType"},
    {"image", "img.imageType"},
    {"title", "div.titleType"},
    {"epigraph", "div.epigraphType"},
    {"section", "section"},
    {"p", "p.pType"},
    {"empty-line", "br"},
    {"annotation", "div.annotationType"},
    {"poem", "div.poemType"},
    {"subtitle", "h4.subtitleType"},
    {"table", "table"},
    {"text-author", "div.authorType"},
    {"stanza", "div.stanzaType"},
    {"v", "div.vType"},
    {"date", "span.dateType"},
    {"cite", "div.citeType"},
    {"strong", "strong"},
    {"emphasis", "em"},
    {"style", "span.styleType"},
    {"a", "a"},
    {"strikethrough", "strike"},
    {"sub", "sub"},
    {"sup", "sup"},
    {"code", "code"},
    {"tr", "tr"},
    {"th", "th"},
    {"td", "td"},
};

// A null sink drops the message, so callers need not check for one.
void report(VXMMessaging* sink, int32_t code) {
  if (sink == nullptr) return;
  VXMMessage message;
  message.kind = VXMMessaging::kKindError;
  message.code = code;
  sink->report(message);
}

// Writes bytes to path, created or emptied first; a symbolic link there is
// not followed.
bool write_file(const std::string& path, const void* bytes, std::size_t count) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const auto* p = static_cast<const char*>(bytes);
  std::size_t left = count;
  // write may take fewer bytes than asked, so the loop moves on by what was taken: 10 bytes with 4
  // taken leaves 6 for the next call. A result of 0 counts as failure, which keeps the loop from
  // spinning. A failure part way leaves the shortened file on disk. A count of 0 skips the loop
  // and yields an empty file.
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n <= 0) {
      close(fd);
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Some file systems report a write error only on close, so its result counts too.
  return close(fd) == 0;
}

// Strips blanks at both ends and keeps those inside. For " image/png" plus a newline, first is 1
// and last is 9, so 9 characters are kept. Text made only of blanks gives an empty string.
std::string trim_mime(const std::string& text) {
  const char* blanks = "\t\n\r ";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  const std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace

// ---- Resolver and rules ------------------------------------------------------------

const char* FB2EntityResolver::findText(const std::string& name, std::size_t& length) const {
  const char* text = findInTable(kFB2EmbeddedTexts, kFB2EmbeddedTextCount, name, length);
  // An entry with no text is treated as not found, so it can still fall through to the schema
  // below.
  if (text != nullptr && length != 0) return text;
  // An unknown "other.xsd" is answered with the FB2 schema, while "other.xsl" gets null. The dot
  // is required, so a name that is just "xsd" gets null as well.
  if (import_text::equals_nocase(import_text::suffix_of(name), "xsd") &&
      name.find('.') != std::string::npos)
    return findInTable(kFB2EmbeddedTexts, kFB2EmbeddedTextCount, "FictionBook2_2.xsd", length);
  // The failed lookup may have changed length, so it is reset to match the null result.
  length = 0;
  return nullptr;
}

void FB2CSSSelectorTransformer::fill_rules() {
  rules().empty();
  for (const auto& rule : kRules) rules().push({String(rule[0]), String(rule[1])});
}

// ---- write_b64 -------------------------------------------------------------------

std::string FunctionWriteB64::write(VXMMessaging* sink, bool* ok, const std::string& base_dir,
                                    const std::string& b64_content, const std::string& mime_type,
                                    const std::string& filename) {
  // Blanks around the type would end up inside the URI, hence the trim: type " image/png " with
  // content "AAAA" gives "data:image/png;base64,AAAA".
  const std::string uri = "data:" + trim_mime(mime_type) + ";base64," + b64_content;
  // Only the import's own messages are reported.
  Error decoding;
  decoding.disable_errors();
  DataUriBytes bytes;
  uint32_t count = 0;
  String extension;
  const int32_t status =
      f_decode_data_uri(decoding, import_text::from_utf8(uri), import_text::from_utf8(filename),
                        bytes, count, extension);
  const std::string ext = status == 0 ? import_text::utf8(extension) : std::string();
  // An empty extension counts as failure even when decoding succeeded, because write returns an
  // empty string to mean failure.
  if (status == 0 && !ext.empty()) {
    // A name that would leave the base folder counts as a file that cannot
    // be opened.
    const bool safe = filename.find('/') == std::string::npos &&
                      filename.find('\\') == std::string::npos && filename != ".." &&
                      filename.find('\0') == std::string::npos;
    // The extension comes from the decoder, not from the caller: filename "cover" with extension
    // "png" is written as "cover.png" in the base folder.
    if (safe && write_file(base_dir + "/" + filename + "." + ext, bytes.get(), count)) return ext;
    report(sink, FB2TransformerHolder::kErrTempFile);
  }
  // A file that could not be written also arrives here, so it is reported twice: first as
  // kErrTempFile, then as kErrDataUri.
  if (ok != nullptr) *ok = false;
  report(sink, kErrDataUri);
  return std::string();
}

xalanc::XObjectPtr FunctionWriteB64::execute(xalanc::XPathExecutionContext& context,
                                             xalanc::XalanNode* node,
                                             const XObjectArgVectorType& args,
                                             const LocatorType* locator) const {
  // generalError takes its text from getError. The ok flag is not touched on this path.
  if (args.size() != 3) {
    generalError(context, node, locator);
    return context.getXObjectFactory().createBoolean(false);
  }
  const std::string ext =
      write(sink_, ok_, import_text::utf8(base_dir_), f_vxm_utf8(args[0]->str(context)),
            f_vxm_utf8(args[1]->str(context)), f_vxm_utf8(args[2]->str(context)));
  // The stylesheet can tell the outcomes apart by type: boolean false for failure, a string with
  // the extension for success.
  if (ext.empty()) return context.getXObjectFactory().createBoolean(false);
  return context.getXObjectFactory().createString(f_vxm_dom_string(ext));
}

// The copy is made with the given memory manager and holds the same sink and flag pointers, so
// both must outlive every clone.
FunctionWriteB64* FunctionWriteB64::clone(xalanc::MemoryManager& manager) const {
  return xalanc::XalanCopyConstruct(manager, *this);
}

const XalanDOMString& FunctionWriteB64::getError(XalanDOMString& buffer) const {
  buffer.assign("The FunctionWriteB64() function accepts three arguments!");
  return buffer;
}

// ---- conv_to_html_css -------------------------------------------------------------

xalanc::XObjectPtr FunctionCSSSelectorTransform::execute(xalanc::XPathExecutionContext& context,
                                                         xalanc::XalanNode* node,
                                                         const XObjectArgVectorType& args,
                                                         const LocatorType* locator) const {
  if (args.size() != 1) {
    generalError(context, node, locator);
    return context.getXObjectFactory().createBoolean(false);
  }
  String text = import_text::from_utf8(f_vxm_utf8(args[0]->str(context)));
  String result;
  // A missing transformer is handled like a failed rewrite: the flag is cleared and the stylesheet
  // gets false. No message is sent from here.
  if (transformer_ == nullptr || !transformer_->transform_text(base_dir_, text, result)) {
    if (ok_ != nullptr) *ok_ = false;
    return context.getXObjectFactory().createBoolean(false);
  }
  return context.getXObjectFactory().createString(f_vxm_dom_string(import_text::utf8(result)));
}

FunctionCSSSelectorTransform* FunctionCSSSelectorTransform::clone(
    xalanc::MemoryManager& manager) const {
  return xalanc::XalanCopyConstruct(manager, *this);
}

const XalanDOMString& FunctionCSSSelectorTransform::getError(XalanDOMString& buffer) const {
  buffer.assign("The FunctionCSSSelectorTransform() function accepts one arguments!");
  return buffer;
}

// ---- Transformer ----------------------------------------------------------------

namespace {

// Fills the rules before the object is handed to the base constructor, so the transformer starts
// with a complete set.
CSSSelectorTransformer* make_rules() {
  auto* rules = new FB2CSSSelectorTransformer();
  rules->fill_rules();
  return rules;
}

}  // namespace

FB2XalanTransformer::FB2XalanTransformer()
    : VXMXalanTransformer(new FB2Messaging(), make_rules()) {}

// An unknown kind gives null instead of falling back to one of the stylesheets.
const char* FB2XalanTransformer::stylesheetName(int32_t kind) const {
  switch (kind) {
    case kOpfKind:
      return "opf_generation_FB.xsl";
    case kNavKind:
      return "nav_generation_FB.xsl";
    case kContentKind:
      return "content_generation_FB.xsl";
    default:
      return nullptr;
  }
}

void FB2XalanTransformer::registerEntityResolver() {
  auto resolver = std::make_unique<FB2EntityResolver>();
  // The folder is read at this moment, so the base directory must be set before the resolver is
  // registered.
  resolver->set_work_directory(import_text::utf8(base_directory()));
  set_entity_resolver(std::move(resolver));
}

void FB2XalanTransformer::registerValidation() {
  // The flag is read when this runs, which is why FB2Processor::convert calls set_no_validation
  // before set_base_directory.
  setUseValidation(!no_validation());
  const std::u16string location = f_vxm_utf16(kFB2SchemaLocation);
  // The location pairs the FB2 namespace with "FictionBook2_2.xsd", a name that
  // FB2EntityResolver::findText looks up among the embedded texts.
  setExternalSchemaLocation(location.c_str());
}

void FB2XalanTransformer::registerExternalFunctions(String& base_dir) {
  const XalanDOMString space = f_vxm_dom_string(kVXMExternalNamespace);
  // Xalan installs a clone of each function, so passing temporaries is fine. set_warning and
  // set_info get no ok flag and so cannot mark the transform as failed. Note that the constructors
  // take the sink and the flag in different orders.
  installExternalFunction(space, f_vxm_dom_string("write_b64"),
                          FunctionWriteB64(sink(), ok_flag(), base_dir));
  installExternalFunction(space, f_vxm_dom_string("set_error"),
                          FunctionSetError(sink(), ok_flag()));
  installExternalFunction(space, f_vxm_dom_string("set_warning"), FunctionSetWarning(sink()));
  installExternalFunction(space, f_vxm_dom_string("set_info"), FunctionSetInfo(sink()));
  installExternalFunction(
      space, f_vxm_dom_string("conv_to_html_css"),
      FunctionCSSSelectorTransform(ok_flag(), base_dir, sink(), selector_transformer()));
}

// ---- Holder -------------------------------------------------------------------

FB2TransformerHolder::FB2TransformerHolder(bool unit_testing) : unit_testing_(unit_testing) {
  // When the libraries do not start, transformer_ stays null, and the methods below check for that
  // before using it.
  if (f_start_xslt()) transformer_ = new FB2XalanTransformer();
}

FB2TransformerHolder::~FB2TransformerHolder() {
  // A non-null transformer is the record that f_start_xslt succeeded, so it is noted before the
  // pointer is cleared. The transformer must be deleted while the XML libraries still run, hence
  // the stop comes last.
  const bool started = transformer_ != nullptr;
  delete transformer_;
  transformer_ = nullptr;
  if (started) f_stop_xslt();
}

void FB2TransformerHolder::set_no_validation(bool value) {
  no_validation_ = value;
  if (transformer_ != nullptr) transformer_->set_no_validation(value);
}

bool FB2TransformerHolder::set_base_directory(const String& folder) {
  // Stored before the set-up is tried, so write_default_css has its folder even if the set-up
  // fails.
  work_directory_ = folder;
  work_directory_.select_all();
  if (transformer_ == nullptr) return false;
  return transformer_->setup(work_directory_);
}

bool FB2TransformerHolder::run(int32_t kind, const String& source, const String& result,
                               const std::string& original_file) {
  if (transformer_ == nullptr) return false;
  // One transformer serves all three kinds, so parameters from the previous step must go first;
  // otherwise "originalfile" from the package step would still be set in the content step.
  transformer_->clearStylesheetParams();
  transformer_->set_param("unit_testing", unit_testing_ ? "true" : "false");
  if (kind == FB2XalanTransformer::kOpfKind) {
    transformer_->set_param("originalfile", original_file);
  } else {
    transformer_->set_param("filename", original_file);
    transformer_->set_param("basedir", import_text::utf8(transformer_->base_directory()));
  }
  // This step reads the generated HTML, not an FB2 document. Nothing in run switches validation
  // back on, so a step that should validate has to come before this one, as it does in
  // FB2Processor::convert.
  if (kind == FB2XalanTransformer::kNavKind) transformer_->setUseValidation(false);
  const xalanc::XalanCompiledStylesheet* sheet = transformer_->stylesheetFor(kind);
  if (sheet == nullptr) return false;
  return transformer_->transformFile(source, sheet, result);
}

bool FB2TransformerHolder::write_default_css() {
  if (transformer_ == nullptr || transformer_->entity_resolver() == nullptr) return false;
  std::size_t length = 0;
  const char* text = transformer_->entity_resolver()->findText("default_fb2.css", length);
  const std::string path = import_text::utf8(work_directory_) + "/default_fb2.css";
  // A text that is missing from the embedded table and a file that cannot be written both end in
  // the same error code.
  if (text == nullptr || !write_file(path, text, length)) {
    report(transformer_->sink(), kErrTempFile);
    return false;
  }
  return true;
}
