/*
 * Runs the XMDF stylesheets through Xalan and supplies what they call for meanwhile: embedded
 * texts by name, and extension functions that act on the transformer's own state. Text that a
 * stylesheet appends gathers in one write buffer, which flush writes to a working file and
 * empties. The holder brackets all this by starting the XML libraries, owning the transformer and
 * resetting the stylesheet parameters before each run. Its base directory is set before the
 * transformations, because that call also sets the transformer up.
 */
#include "converter/importers/XMDFTransformer.h"

#include <fcntl.h>
#include <unistd.h>

#include <xalanc/XPath/XObjectFactory.hpp>
#include <xalanc/XPath/XPathExecutionContext.hpp>

#include "converter/importers/ImportText.h"
#include "converter/importers/XMDFEmbeddedTexts.h"
#include "converter/pipeline/ImageUtils.h"

namespace {

using xalanc::XalanDOMString;

// Writes bytes to path, created or emptied first; a symbolic link there is
// not followed.
bool write_file(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // A short write is normal, so p and left move on by what was taken; zero or a negative result
    // ends the attempt and leaves a partial file.
    const ssize_t n = ::write(fd, p, left);
    if (n <= 0) {
      close(fd);
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return close(fd) == 0;
}

}  // namespace

int32_t XMDFMessaging::codeFor(int32_t kind) const {
  if (kind == kKindWarning) return 31001;
  if (kind == kKindError) return 35002;
  return 16001;
}

const char* XMDF_EntityResolver::findText(const std::string& name, std::size_t& length) const {
  const char* text = findInTable(kXMDFStylesheets, kXMDFStylesheetCount, name, length);
  if (text != nullptr) return text;
  // Only what follows the last dot counts: "a.dtd" and "b.DTD" both get the one embedded
  // definition, while a bare "dtd" gets nothing. The stylesheet table was searched first, so a
  // name found there wins.
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && import_text::equals_nocase(name.substr(dot + 1), "dtd")) {
    length = kXMDFDocumentTypeLength;
    return kXMDFDocumentType;
  }
  length = 0;
  return nullptr;
}

// ---- append and flush ---------------------------------------------------------

void FunctionAppend::append(VXMWriteBuffer& buffer, const std::string& text) {
  std::string joined = import_text::utf8(buffer.buffer);
  joined += text;
  // The line end follows each text, including the last: with "\n", appending "a" and then "b"
  // leaves "a\nb\n".
  joined += import_text::utf8(buffer.line_end);
  buffer.buffer = import_text::from_utf8(joined);
}

xalanc::XObjectPtr FunctionAppend::execute(xalanc::XPathExecutionContext& context,
                                           xalanc::XalanNode*, const XObjectArgVectorType& args,
                                           const LocatorType*) const {
  // A wrong argument count gives the stylesheet a false value instead of stopping the
  // transformation.
  if (args.size() != 1 || buffer_ == nullptr)
    return context.getXObjectFactory().createBoolean(false);
  append(*buffer_, f_vxm_utf8(args[0]->str(context)));
  return context.getXObjectFactory().createBoolean(true);
}

// Xalan keeps a clone of an installed function, not the object passed in. The copy holds the same
// buffer pointer, so the write buffer must outlive the installed functions.
FunctionAppend* FunctionAppend::clone(xalanc::MemoryManager& manager) const {
  return xalanc::XalanCopyConstruct(manager, *this);
}

const XalanDOMString& FunctionAppend::getError(XalanDOMString& buffer) const {
  buffer.assign("The append() function accepts one argument!");
  return buffer;
}

void FunctionFlush::flush(VXMWriteBuffer& buffer, VXMMessaging* sink, const std::string& file) {
  const std::string base = import_text::utf8(buffer.base_directory);
  const std::string path = f_xmdf_path_inside(base, file);
  // A refused name and a failed write end the same way, with one message and an emptied buffer.
  if (path.empty() || !write_file(path, import_text::utf8(buffer.buffer))) {
    if (sink != nullptr) {
      VXMMessage message;
      message.kind = VXMMessaging::kKindError;
      message.code = kErrTempFile;
      // Built from the raw name, since path is empty when the name was refused; the message can
      // then still tell which file was meant.
      message.file_name = import_text::from_utf8(base.empty() ? file : base + "/" + file);
      sink->report(message);
    }
  }
  // Emptied after a failure as well, or the lost file's text would turn up at the head of the next
  // one.
  buffer.buffer = String();
}

xalanc::XObjectPtr FunctionFlush::execute(xalanc::XPathExecutionContext& context,
                                          xalanc::XalanNode*, const XObjectArgVectorType& args,
                                          const LocatorType*) const {
  if ((args.size() != 1 && args.size() != 2) || buffer_ == nullptr)
    return context.getXObjectFactory().createBoolean(false);
  // The text is the second argument but has to be appended first, as flush writes the buffer out
  // and clears it.
  if (args.size() == 2) FunctionAppend::append(*buffer_, f_vxm_utf8(args[1]->str(context)));
  flush(*buffer_, sink_, f_vxm_utf8(args[0]->str(context)));
  // True means only that the call was well formed; a failed write is made known through the sink
  // alone.
  return context.getXObjectFactory().createBoolean(true);
}

FunctionFlush* FunctionFlush::clone(xalanc::MemoryManager& manager) const {
  return xalanc::XalanCopyConstruct(manager, *this);
}

const XalanDOMString& FunctionFlush::getError(XalanDOMString& buffer) const {
  buffer.assign("The flush() function accept at least one argument and at most two arguments!");
  return buffer;
}

// ---- test_img_size --------------------------------------------------------------

bool FunctionTestImageSize::test(const std::string& base_dir, const std::string& file,
                                 double min_width, double min_height) {
  const std::string path = f_xmdf_path_inside(base_dir, file);
  if (path.empty()) return false;
  uint32_t width = 0;
  uint32_t height = 0;
  if (!f_get_image_size(import_text::from_utf8(path), width, height)) return false;
  // Both sides must reach their minimum: an image of 20 by 10 against 16 and 16 gives false. An
  // argument that is not a number arrives as NaN, which makes its comparison false.
  return width >= min_width && height >= min_height;
}

xalanc::XObjectPtr FunctionTestImageSize::execute(xalanc::XPathExecutionContext& context,
                                                  xalanc::XalanNode*,
                                                  const XObjectArgVectorType& args,
                                                  const LocatorType*) const {
  if (args.size() != 3) return context.getXObjectFactory().createBoolean(false);
  const bool big_enough = test(import_text::utf8(base_dir_), f_vxm_utf8(args[0]->str(context)),
                               args[1]->num(context), args[2]->num(context));
  return context.getXObjectFactory().createBoolean(big_enough);
}

FunctionTestImageSize* FunctionTestImageSize::clone(xalanc::MemoryManager& manager) const {
  return xalanc::XalanCopyConstruct(manager, *this);
}

const XalanDOMString& FunctionTestImageSize::getError(XalanDOMString& buffer) const {
  buffer.assign("The testgaiji() function accepts 3 argument!");
  return buffer;
}

// ---- Transformer ------------------------------------------------------------------

XMDFXalanTransformer::XMDFXalanTransformer() : VXMXalanTransformer(new XMDFMessaging(), nullptr) {}

const char* XMDFXalanTransformer::stylesheetName(int32_t kind) const {
  switch (kind) {
    case kOpfKind:
      return "opfgenerate.xsl";
    case kNcxKind:
      return "NCXGeneration.xsl";
    case kContentKind:
      return "content_transformer.xsl";
    default:
      // Null stands for a kind that has no stylesheet.
      return nullptr;
  }
}

void XMDFXalanTransformer::registerEntityResolver() {
  auto resolver = std::make_unique<XMDF_EntityResolver>();
  // The directory is read here once, so the transformer's base directory has to be in place before
  // the resolver is registered.
  resolver->set_work_directory(import_text::utf8(base_directory()));
  set_entity_resolver(std::move(resolver));
}

void XMDFXalanTransformer::registerExternalFunctions(String& base_dir) {
  write_buffer().line_end = import_text::from_utf8("\n");
  write_buffer().base_directory = import_text::from_utf8(import_text::utf8(base_dir));
  const XalanDOMString space = f_vxm_dom_string(kVXMExternalNamespace);
  // flush and append receive the address of the same write buffer, which is how text gathered by
  // one reaches the file written by the other.
  installExternalFunction(space, f_vxm_dom_string("flush"), FunctionFlush(&write_buffer(), sink()));
  installExternalFunction(space, f_vxm_dom_string("append"), FunctionAppend(&write_buffer()));
  // set_error is given the ok flag besides the sink; warnings and information get the sink alone.
  installExternalFunction(space, f_vxm_dom_string("set_error"),
                          FunctionSetError(sink(), ok_flag()));
  installExternalFunction(space, f_vxm_dom_string("set_warning"), FunctionSetWarning(sink()));
  installExternalFunction(space, f_vxm_dom_string("set_info"), FunctionSetInfo(sink()));
  // This function stores the directory in a member of its own, whereas flush reads it from the
  // write buffer at each call. A new base directory therefore needs a new registration for the two
  // to agree.
  installExternalFunction(space, f_vxm_dom_string("test_img_size"),
                          FunctionTestImageSize(sink(), base_dir));
}

// ---- Holder -------------------------------------------------------------------

XMDFTransformerHolder::XMDFTransformerHolder() {
  // If the libraries do not start, transformer_ stays null and the set-up and transformation
  // methods return false.
  if (f_start_xslt()) transformer_ = new XMDFXalanTransformer();
}

XMDFTransformerHolder::~XMDFTransformerHolder() {
  // Noted before the pointer is cleared, so that the stop is matched with a successful start.
  const bool started = transformer_ != nullptr;
  // The transformer has to go first: its destructor still needs the libraries that f_stop_xslt
  // shuts down.
  delete transformer_;
  transformer_ = nullptr;
  if (started) f_stop_xslt();
}

bool XMDFTransformerHolder::set_base_dir(const String& dir) {
  if (transformer_ == nullptr) return false;
  return transformer_->setup(import_text::from_utf8(import_text::utf8(dir)));
}

bool XMDFTransformerHolder::transform_package(const String& source, const String& result,
                                              const std::string& original_file) {
  if (transformer_ == nullptr) return false;
  // Parameters stay with the transformer between runs, so each method clears them before setting
  // its own.
  transformer_->clearStylesheetParams();
  transformer_->set_param("originalfile", original_file);
  return transformer_->transformFile(
      source, transformer_->stylesheetFor(XMDFXalanTransformer::kOpfKind), result);
}

bool XMDFTransformerHolder::transform_ncx(const String& source, const String& result) {
  if (transformer_ == nullptr) return false;
  // This stylesheet is given no parameters; without the clearing it would still see "originalfile"
  // from transform_package.
  transformer_->clearStylesheetParams();
  return transformer_->transformFile(
      source, transformer_->stylesheetFor(XMDFXalanTransformer::kNcxKind), result);
}

bool XMDFTransformerHolder::transform_content(const String& source, String& html) {
  if (transformer_ == nullptr) return false;
  transformer_->clearStylesheetParams();
  // The two parameters split the location: for "/b/t/x.xml" under base "/b", filename is "x.xml"
  // and basedir is "/b", not the text object's own folder.
  transformer_->set_param("filename",
                          std::string(import_text::file_name_of(import_text::utf8(source))));
  transformer_->set_param("basedir", import_text::utf8(transformer_->base_directory()));
  // The result comes back as a string rather than a file; XMDF_FileResolver::load hands it on and
  // writes the ".htm" file itself.
  return transformer_->transformToString(
      source, transformer_->stylesheetFor(XMDFXalanTransformer::kContentKind), html);
}
