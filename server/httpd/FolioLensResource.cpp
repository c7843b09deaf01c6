// "/resource/NAME[?mime=TYPE]": a resource of the open book for the
// engine. SVG documents are answered with their content in one group
// (folioLens_svgBox) and a "viewBox" attribute the engine recognises; the
// debug key file may replace one resource by a local file.
#include <glib.h>

#include <cstring>
#include <string>

#include "server/httpd/FolioLensHttpd.h"
#include "server/messages/FolioLensMessage.h"
#include "server/request/HttpRequestInfo.h"
#include "server/settings/FolioLensSettings.h"

using Tavo8SDK::IContentProvider;
using Tavo8SDK::IResource;
using Tavo8SDK::ManagedPtr;

namespace {

constexpr char kSvgBoxOpen[] = "\n<g id=\"folioLens_svgBox\">";
constexpr char kSvgBoxClose[] = "</g>\n";

profile_info* g_profile = nullptr;

const char* find(const char* from, const char* end, const char* word) {
  const size_t n = std::strlen(word);
  if (from >= end || static_cast<size_t>(end - from) < n) return nullptr;
  return static_cast<const char*>(memmem(from, static_cast<size_t>(end - from), word, n));
}

// The last component of the path, %-escapes decoded.
std::string resourceName(const char* path) {
  const char* slash = path ? std::strrchr(path, '/') : nullptr;
  if (!slash) return std::string();
  gchar* name = g_uri_unescape_string(slash + 1, nullptr);
  std::string out = name ? name : "";
  g_free(name);
  return out;
}

// The replacement file's bytes when the debug setting names this resource.
bool replacement(const std::string& name, std::string& path, gchar*& bytes, gsize& length) {
  const std::string& setting = globalTavo8Config().resourceReplace;
  if (name.empty() || setting.size() <= name.size() + 1 || setting.compare(0, name.size(), name))
    return false;
  path = setting.substr(name.size() + 1);
  return g_file_get_contents(path.c_str(), &bytes, &length, nullptr);
}

}  // namespace

void folioLensHttpd_setProfile(profile_info* profile) {
  g_profile = profile;
}

bool folioLensHttpd_rewriteSVG(const char* content, size_t length, std::string& out) {
  if (!content) return false;
  const char* end = content + length;
  const char* svg = find(content, end, "<svg");
  const char* tagEnd = svg ? static_cast<const char*>(std::memchr(svg, '>', end - svg)) : nullptr;
  const char* close = tagEnd ? find(tagEnd + 1, end, "</svg>") : nullptr;
  if (!close) return false;
  std::string opening(content, tagEnd + 1);
  const size_t viewbox = opening.find("viewbox=");
  if (viewbox != std::string::npos) opening[viewbox + 4] = 'B';
  out.clear();
  out.reserve(length + sizeof kSvgBoxOpen + sizeof kSvgBoxClose);
  out += opening;
  out += kSvgBoxOpen;
  out.append(tagEnd + 1, close);
  out += kSvgBoxClose;
  out.append(close, end);
  return true;
}

void resourceServiceHandlerFunc(SoupServer*, SoupMessage* message, const char* path,
                                GHashTable* query, SoupClientContext*, gpointer) {
  const double start = timer ? g_timer_elapsed(timer, nullptr) : 0;
  if (message->method != SOUP_METHOD_GET) {
    soup_message_set_status(message, SOUP_STATUS_NOT_IMPLEMENTED);
    return;
  }
  ManagedPtr<IContentProvider> provider = folioLensHttpd_getResourceProvider();
  if (!provider.get()) {
    foliolens_message(MSG_ERROR, __func__, "ERROR: Invalid fragment Provider for resource request");
    soup_message_set_status(message, SOUP_STATUS_SERVICE_UNAVAILABLE);
    return;
  }
  const std::string name = resourceName(path);
  const char* asked =
      query ? static_cast<const char*>(g_hash_table_lookup(query, "mime")) : nullptr;
  const std::string mimeType = asked ? asked : "application/octet-stream";

  std::string replacementPath;
  gchar* bytes = nullptr;
  gsize length = 0;
  if (replacement(name, replacementPath, bytes, length)) {
    foliolens_message(MSG_INFO, __func__,
                      "\n\n!!! Resource [%s] has been replaced by the content of file [%s] based "
                      "on debug setting !!!\n",
                      name.c_str(), replacementPath.c_str());
    soup_message_set_response(message, mimeType.c_str(), SOUP_MEMORY_TAKE, bytes, length);
    soup_message_set_status(message, SOUP_STATUS_OK);
    return;
  }

  foliolens_message(MSG_DEBUG, __func__,
                    "Requested resource path is %s mimeType is %s uripath is %s", name.c_str(),
                    mimeType.c_str(), path ? path : "");
  ManagedPtr<IResource> resource;
  const int result = provider->getResource(resource, name.c_str());
  foliolens_message(MSG_DEBUG, __func__,
                    "Resource fetch from book. uriPath is %s, resourcePath is %s, mimeType is %s, "
                    "result is %u",
                    path ? path : "", name.c_str(), mimeType.c_str(),
                    static_cast<unsigned>(result));
  if (result != 0 || !resource.get()) {
    foliolens_message(MSG_WARNING, __func__,
                      "ERROR: Can't get resource for: %s or mimeType is null", path ? path : "");
    soup_message_set_status(message, SOUP_STATUS_NOT_FOUND);
    return;
  }
  const char* content = reinterpret_cast<const char*>(resource->getContent());
  const size_t size = content ? resource->getContentLength() : 0;
  std::string svg;
  if (mimeType == "image/svg+xml" && folioLensHttpd_rewriteSVG(content, size, svg))
    soup_message_set_response(message, mimeType.c_str(), SOUP_MEMORY_COPY, svg.data(), svg.size());
  else
    soup_message_set_response(message, mimeType.c_str(), SOUP_MEMORY_COPY, content ? content : "",
                              size);
  soup_message_headers_replace(message->response_headers, "Cache-Control", "max-age=31536000");
  soup_message_set_status(message, SOUP_STATUS_OK);
  soup_message_body_complete(message->response_body);
  if (g_profile && timer) g_profile->tResource += g_timer_elapsed(timer, nullptr) - start;
}
