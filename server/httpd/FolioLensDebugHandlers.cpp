// The inspection pages of the server: the view as PNG, the current page's
// element list, the content viewer, the log level, the book's markup, the
// render tree, a table's markup, the request history and the index page.
#include <cairo.h>
#include <glib.h>

#include <climits>
#include <cstring>
#include <string>

#include "server/fragloader/FragAssemble.h"
#include "server/httpd/FolioLensCommands.h"
#include "server/httpd/FolioLensHttpd.h"
#include "server/httpd/FolioLensParams.h"
#include "server/messages/FolioLensMessage.h"
#include "server/reader/FolioLens.h"

using Tavo8SDK::IContentProvider;
using Tavo8SDK::IFragment;
using Tavo8SDK::ISkeleton;
using Tavo8SDK::ManagedPtr;

namespace {

constexpr char kBookClosed[] =
    "<html><head><meta charset=\"UTF-8\"/></head><body style=\"background-color: black; color: "
    "white; font-size: 4em;\">Book Closed</body></html>";
constexpr char kHtmlType[] = "text/html;charset=UTF-8";
constexpr char kTextType[] = "text/plain;charset=UTF-8";
constexpr char kOptionHelp[] = "Available Options:\n  loglevel=[debug|info|warn|err]\n";

bool isGet(SoupMessage* message) {
  if (message->method == SOUP_METHOD_GET) return true;
  soup_message_set_status(message, SOUP_STATUS_NOT_IMPLEMENTED);
  return false;
}

void allowAnyOrigin(SoupMessage* message) {
  soup_message_headers_append(message->response_headers, "Access-Control-Allow-Origin", "*");
}

bool bookShown() {
  return s_folioLens && s_folioLens->isBookShown();
}

void setBookClosedPage(SoupMessage* message) {
  soup_message_set_response(message, kHtmlType, SOUP_MEMORY_STATIC, kBookClosed,
                            sizeof kBookClosed - 1);
  soup_message_set_status(message, SOUP_STATUS_OK);
}

void constructBookClosedMessage(SoupMessage* message) {
  setBookClosedPage(message);
  allowAnyOrigin(message);
}

void takeText(SoupMessage* message, const char* type, char* text) {
  soup_message_set_response(message, type, SOUP_MEMORY_TAKE, text, std::strlen(text));
  soup_message_set_status(message, SOUP_STATUS_OK);
}

cairo_status_t write_png_func(void* closure, const unsigned char* data, unsigned int length) {
  g_byte_array_append(static_cast<GByteArray*>(closure), data, length);
  return CAIRO_STATUS_SUCCESS;
}

// The fragments of the reader's window, in list order.
FragmentList windowFragments(FolioLens& reader) {
  FragmentList fragments;
  for (const auto& info : reader.getFragDOMList()->window) fragments.push_back(info->fragment);
  return fragments;
}

// The markup that the "/dom" path names, as a new string.
char* domSource(FolioLens& reader, const char* rest, GHashTable* query) {
  ManagedPtr<IContentProvider> provider = reader.getFragProvider();
  const FragmentList fragments = windowFragments(reader);
  if (g_str_has_prefix(rest, "/skeleton")) {
    ManagedPtr<ISkeleton> skeleton;
    if (fragments.empty() || !provider.get() ||
        provider->getSkeleton(skeleton, fragments.front()->getSkeletonId()) != 0 ||
        !skeleton.get() || !skeleton->getContent())
      return g_strdup("No Skeleton");
    return g_strndup(skeleton->getContent(), skeleton->getContentLength());
  }
  if (g_str_has_prefix(rest, "/fragment")) {
    int index = 0;
    const char* text = folioLensParam_text(query, "index");
    if (!text || !folioLensParam_parseInt(text, 1, INT_MAX, index) ||
        static_cast<size_t>(index) > fragments.size() || !fragments[index - 1]->getContent())
      return g_strdup("No Fragment for the given index");
    const ManagedPtr<IFragment>& fragment = fragments[index - 1];
    return g_strndup(fragment->getContent(), fragment->getContentLength());
  }
  if (g_str_has_prefix(rest, "/assemble"))
    return fragLoader_getAssembleHTML(fragments, provider,
                                      folioLensParam_text(query, "mark") != nullptr, false);
  return webkit_web_view_get_dom_html(reader.webKitWebView());
}

int logLevelOf(const char* name) {
  if (g_strcmp0(name, "debug") == 0) return MSG_DEBUG;
  if (g_strcmp0(name, "warn") == 0) return MSG_WARNING;
  if (g_strcmp0(name, "err") == 0) return MSG_ERROR;
  return MSG_INFO;
}

constexpr char kIndexHead[] =
    "<html><head><meta charset=\"UTF-8\"/><title>FolioLens Index</title><style>\n"
    "* { font-family: Arial; }\n"
    ".catagory { font-size: 15px; background-color: lightgray; width: 500px; }\n"
    "li { font-size: 12px; list-style-type: square; line-height: 150%; }\n"
    "</style></head><body>\n"
    "<div class=\"catagory\">OPTION</div><ul>\n"
    "<li><a href=\"/option?loglevel=debug\">/option?loglevel=debug</a></li>\n"
    "<li><a href=\"/option?loglevel=info\">/option?loglevel=info</a> (default)</li>\n"
    "<li><a href=\"/option?loglevel=warn\">/option?loglevel=warn</a></li>\n"
    "<li><a href=\"/option?loglevel=err\">/option?loglevel=err</a></li>\n"
    "</ul>\n"
    "<div class=\"catagory\">DEBUG</div><ul>\n"
    "<li><a href=\"/page\">/page</a></li>\n"
    "<li><a href=\"/element\">/element</a></li>\n";
constexpr char kIndexTail[] =
    "<li><a href=\"/rendertree\">/rendertree</a></li>\n"
    "<li>Current fragments:<ul>\n%s</ul></li>\n"
    "</ul>\n"
    "<div class=\"catagory\">FIXED LAYOUT</div><ul>\n"
    "<li><a href=\"/fixed/dom\">/fixed/dom</a></li>\n"
    "<li><a href=\"/fixed/dom?type=assemble\">/fixed/dom?type=assemble</a></li>\n"
    "</ul></body></html>\n";

// The links of one "/dom" source in its three forms.
std::string domLinks(const char* path, const char* firstQuery) {
  const char* sep = firstQuery[0] ? "&" : "?";
  std::string out;
  const std::string base = std::string(path) + firstQuery;
  for (const char* type : {"", "type=htmlrsrc", "type=text"}) {
    const std::string link = type[0] ? base + sep + type : base;
    out += "<li><a href=\"" + link + "\">" + link + "</a></li>\n";
  }
  return out;
}

// The fragment items of the index page, at most 2047 characters.
std::string fragmentItems() {
  char items[2048] = "<li>NONE</li>";
  if (bookShown()) {
    size_t used = 0;
    items[0] = '\0';
    int number = 0;
    for (size_t i = 0; i < s_folioLens->getFragDOMList()->window.size(); ++i) {
      ++number;
      char item[512];
      const int n = std::snprintf(item, sizeof item,
                                  "<li>%d: <a href=\"/dom/fragment?index=%d\">html</a> / <a "
                                  "href=\"/dom/fragment?index=%d&type=htmlrsrc\">html+rsrc</a> / "
                                  "<a href=\"/dom/fragment?index=%d&type=text\">text</a></li>",
                                  number, number, number, number);
      if (n < 0 || used + n >= sizeof items) break;
      std::memcpy(items + used, item, n + 1);
      used += n;
    }
    if (used == 0) std::strcpy(items, "<li>NONE</li>");
  }
  return items;
}

}  // namespace

char* folioLensHttpd_htmlWithResources(const char* html) {
  std::string out;
  for (const char* p = html; *p;) {
    const char* hit = std::strstr(p, "brevel:");
    if (!hit) {
      out += p;
      break;
    }
    out.append(p, hit);
    out += "/resource/brevel:";
    p = hit + 7;
  }
  return g_strdup(out.c_str());
}

void pageHandlerFunc(SoupServer*, SoupMessage* message, const char*, GHashTable*,
                     SoupClientContext*, gpointer) {
  if (!isGet(message)) return;
  if (!bookShown()) return constructBookClosedMessage(message);
  GtkWidget* view = s_folioLens->getWebView();
  const int width = view->allocation.width, height = view->allocation.height;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    soup_message_set_status(message, SOUP_STATUS_INTERNAL_SERVER_ERROR);
    return;
  }
  folioSetRenderHint(surface, kFolioHintRenderQuality, kFolioRenderFull);
  webkit_web_view_render_to_cairo_surface_full(s_folioLens->webKitWebView(), surface);
  GByteArray* png = g_byte_array_sized_new(static_cast<guint>(width) * height);
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, write_png_func, png);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    g_byte_array_unref(png);
    soup_message_set_status(message, SOUP_STATUS_INTERNAL_SERVER_ERROR);
    return;
  }
  const guint length = png->len;
  soup_message_set_response(message, "image/png", SOUP_MEMORY_TAKE,
                            reinterpret_cast<char*>(g_byte_array_free(png, FALSE)), length);
  soup_message_set_status(message, SOUP_STATUS_OK);
  allowAnyOrigin(message);
}

void elementHandlerFunc(SoupServer*, SoupMessage* message, const char*, GHashTable*,
                        SoupClientContext*, gpointer) {
  if (!isGet(message)) return;
  FolioLens* reader = s_folioLens;
  if (!reader) return soup_message_set_status(message, SOUP_STATUS_SERVICE_UNAVAILABLE);
  reader->getElementsForPage(reader->getPageElementWriter(),
                             reader->getCurrentSideScrollPosition());
  const std::string& text = reader->getElementContent();
  foliolens_message(MSG_DEBUG, __func__, "return page element \n %s", text.c_str());
  soup_message_set_response(message, "text/plain", SOUP_MEMORY_COPY, text.data(), text.size());
  soup_message_set_status(message, SOUP_STATUS_OK);
  allowAnyOrigin(message);
}

void viewerHandlerFunc(SoupServer*, SoupMessage* message, const char* path, GHashTable* query,
                       SoupClientContext*, gpointer) {
  const double start = folioLensHttpd_now();
  foliolens_message(MSG_DEBUG, __func__, ">>> RECEIVED HTTP VIEWER REQUEST <<<");
  folioLensHttpd_urlHistoryFunc(message);
  if (!isGet(message)) return;
  const char* primitive = path && std::strlen(path) >= 8 ? path + 8 : "";
  FolioLens* reader = s_folioLens;
  const char* type = folioLensParam_text(query, "viewer_type");
  const char* argument = folioLensParam_text(query, "viewer_argument");
  int result = 0;
  bool known = false;
  if (std::strcmp(primitive, "open_viewer") == 0) {
    if (type && argument && reader) {
      foliolens_message(MSG_DEBUG, __func__, "[V] Open Viewer: type=%s, arg=%s", type, argument);
      result = reader->openViewer(type, argument);
      known = true;
    } else {
      foliolens_message(MSG_ERROR, __func__,
                        "Skipping 'open_viewer' for lack of 'viewer_type' and/or "
                        "'viewer_argument'");
    }
  } else if (std::strcmp(primitive, "close_viewer") == 0) {
    foliolens_message(MSG_DEBUG, __func__, "[V] Close Viewer");
    result = FolioLens::closeViewer();
    known = true;
  }
  if (!known) {
    folioLensHttpd_badRequest(message, "Unknown viewer primitive", start);
  } else {
    if (result != 0 && reader) reader->prepareResponseOnError(result);
    folioLensHttpd_addStatusHeaders(message, start, true);
    soup_message_set_response(message, "text/plain", SOUP_MEMORY_STATIC, "", 0);
    soup_message_set_status(message, SOUP_STATUS_OK);
  }
  foliolens_message(MSG_DEBUG, __func__, ">>> DONE HTTP VIEWER REQUEST <<<");
}

void optionHanlderFunc(SoupServer*, SoupMessage* message, const char*, GHashTable* query,
                       SoupClientContext*, gpointer) {
  if (!isGet(message)) return;
  if (!query) {
    soup_message_set_response(message, "text/plain", SOUP_MEMORY_STATIC, kOptionHelp,
                              sizeof kOptionHelp - 1);
    soup_message_set_status(message, SOUP_STATUS_OK);
    return;
  }
  if (const char* name = folioLensParam_text(query, "loglevel")) {
    const int level = logLevelOf(name);
    foliolens_message_set_level(level);
    if (s_folioLens) s_folioLens->setTavo8SDKLoggerLogLevel(level);
  }
  takeText(message, "text/plain", g_strdup_printf("OK: %f", folioLensHttpd_now()));
}

void domHandlerFunc(SoupServer*, SoupMessage* message, const char* path, GHashTable* query,
                    SoupClientContext*, gpointer) {
  if (!isGet(message)) return;
  if (!bookShown()) return setBookClosedPage(message);
  char* text = domSource(*s_folioLens, path + 4, query);
  if (!text) text = g_strdup("");
  const char* type = folioLensParam_text(query, "type");
  if (g_strcmp0(type, "text") == 0) return takeText(message, kTextType, text);
  if (g_strcmp0(type, "htmlrsrc") == 0) {
    char* rewritten = folioLensHttpd_htmlWithResources(text);
    g_free(text);
    text = rewritten;
  }
  takeText(message, kHtmlType, text);
}

void renderTreeHandlerFunc(SoupServer*, SoupMessage* message, const char*, GHashTable*,
                           SoupClientContext*, gpointer) {
  if (!isGet(message)) return;
  if (!bookShown()) return setBookClosedPage(message);
  char* dump = webkit_web_view_dump_render_tree(s_folioLens->webKitWebView());
  if (!dump) {
    foliolens_message(MSG_ERROR, __func__, "Can't allocate memory for rendertree page");
    soup_message_set_status(message, SOUP_STATUS_INTERNAL_SERVER_ERROR);
    return;
  }
  takeText(message, kTextType, dump);
}

void tableHandlerFunc(SoupServer*, SoupMessage* message, const char*, GHashTable* query,
                      SoupClientContext*, gpointer) {
  const double start = folioLensHttpd_now();
  int offset = 0;
  const char* n = folioLensParam_text(query, "n");
  if (!n) return folioLensHttpd_badRequest(message, "Parameter 'n' need to be set", start);
  if (!folioLensParam_parseInt(n, INT_MIN, INT_MAX, offset))
    return folioLensHttpd_badRequest(message, "Invalid parameter value", start);
  char* html =
      bookShown() ? s_folioLens->getTableHTMLForViewerByByteOffset(offset, nullptr) : nullptr;
  if (!html) {
    soup_message_set_status(message, SOUP_STATUS_NOT_FOUND);
    return;
  }
  takeText(message, "text/html", html);
}

void historyHandlerFunc(SoupServer*, SoupMessage* message, const char*, GHashTable*,
                        SoupClientContext*, gpointer) {
  std::string history;
  folioLensHttpd_readHistory(history);
  soup_message_set_response(message, "text/plain", SOUP_MEMORY_COPY, history.data(),
                            history.size());
  soup_message_set_status(message, SOUP_STATUS_OK);
}

void indexHandlerFunc(SoupServer*, SoupMessage* message, const char*, GHashTable*,
                      SoupClientContext*, gpointer) {
  if (!isGet(message)) return;
  std::string page = kIndexHead;
  page += domLinks("/dom", "");
  page += domLinks("/dom/assemble", "");
  page += domLinks("/dom/assemble", "?mark=yes");
  page += domLinks("/dom/skeleton", "");
  char* tail = g_strdup_printf(kIndexTail, fragmentItems().c_str());
  if (!tail) {
    foliolens_message(MSG_ERROR, __func__, "Can't allocate memory for index page");
    soup_message_set_status(message, SOUP_STATUS_INTERNAL_SERVER_ERROR);
    return;
  }
  page += tail;
  g_free(tail);
  soup_message_set_response(message, "text/html", SOUP_MEMORY_COPY, page.data(), page.size());
  soup_message_set_status(message, SOUP_STATUS_OK);
}

void folioLensHttpd_registerHandlers() {
  // Handlers that drive the engine run outside libsoup's socket event.
  auto deferred = [](const char* path, SoupServerCallback handler) {
    folioLensHttpd_setHandler(path, folioLensHttpd_deferredEntry,
                              reinterpret_cast<gpointer>(handler));
  };
  deferred("/page", pageHandlerFunc);
  folioLensHttpd_setHandler("/command", folioLensHttpd_commandEntry, nullptr);
  deferred("/viewer", viewerHandlerFunc);
  folioLensHttpd_setHandler("/option", optionHanlderFunc, nullptr);
  deferred("/element", elementHandlerFunc);
  deferred("/dom", domHandlerFunc);
  deferred("/rendertree", renderTreeHandlerFunc);
  folioLensHttpd_setHandler("/table", tableHandlerFunc, nullptr);
  folioLensHttpd_setHandler("/history", historyHandlerFunc, nullptr);
  folioLensHttpd_setHandler(nullptr, indexHandlerFunc, nullptr);
}
