// bookview web-script: runs a script in an HTML file's document and shows
// its value, the document it left and, given properties, its styles.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BookFolder.h"
#include "Subcommands.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/ScriptController.h"

namespace {

int web_script_usage() {
  std::fprintf(stderr, "usage: bookview web-script FILE [-root DIR] SCRIPT [PROP...]\n");
  return 2;
}

}  // namespace

// The first free argument is the file, the second the script, and the rest are property names.
// -root is recognised at any position, even after the script.
int bookview_web_script(int argc, char** argv) {
  std::string file, root, script;
  // A separate flag, because an empty script is a valid argument and could not be told from a
  // missing one by looking at the string.
  bool haveScript = false;
  std::vector<char*> styleArgs;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-root") && i + 1 < argc) {
      root = argv[++i];
    } else if (file.empty()) {
      // The dash test covers the file name alone, so a script such as "-1+2" or a property such as
      // "-webkit-hyphens" is accepted.
      if (argv[i][0] == '-') return web_script_usage();
      file = argv[i];
    } else if (!haveScript) {
      script = argv[i];
      haveScript = true;
    } else {
      styleArgs.push_back(argv[i]);
    }
  }
  if (file.empty() || !haveScript) return web_script_usage();
  WebCore::RefPtr<WebCore::Document> document = f_load_web_document("web-script", file, root);
  if (!document) return 1;
  std::string out;
  {
    // The controller works on the document held by the RefPtr above. The block ends it, and the
    // value with it, before the document is written out, so the result is turned into text inside
    // the block.
    WebCore::ScriptController controller(document.get());
    const WebCore::ScriptValue value = controller.executeScript(WebCore::fromUTF8(script));
    out = "result\t" +
          (value.hasNoValue() ? std::string("none") : WebCore::toUTF8(value.toString())) + "\n";
    // A script error is reported but does not stop the command: the document as the script left it
    // is still printed, and the error does not change the exit status.
    if (!controller.lastError().empty())
      std::fprintf(stderr, "bookview web-script: %s\n", controller.lastError().c_str());
  }
  if (WebCore::DocumentType* doctype = document->doctype())
    out += "<!DOCTYPE " + WebCore::toUTF8(doctype->name()) + ">\n";
  if (WebCore::Element* rootElement = document->documentElement())
    out += WebCore::toUTF8(rootElement->outerHTML());
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
  // Pushes the document out before the styles are printed, since an unknown property there writes
  // to stderr, which could otherwise show up ahead of this output.
  std::fflush(stdout);
  // The styles are read after the script ran. An unknown property makes the status 2 even though
  // the result and document are already out.
  if (!styleArgs.empty()) return f_print_web_styles(*document, styleArgs);
  return 0;
}
