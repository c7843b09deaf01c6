// The "/fixed" HTTP interface. "/fixed/resource/...": everything the
// fixed-layout reader's web view loads comes from here: the template page
// and its script, the markup of each book page, and the book's resources.
// While serving page markup the reader notes each page's element ids and
// pictures; a book's shared stylesheet may be cut down to the rules of one
// page. The primitives of "/fixed/NAME" are in FixedLayoutReaderCommand.cpp.
#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "server/fixed/FixedLayoutReader.h"
#include "server/fixed/FixedSvgImage.h"
#include "server/httpd/FolioLensHttpd.h"
#include "server/messages/FolioLensMessage.h"
#include "server/settings/FolioLensSettings.h"

using Tavo8SDK::IResource;
using Tavo8SDK::ManagedPtr;

namespace {

constexpr char kResourcePath[] = "/fixed/resource";

// The last component of the path, %-escapes decoded.
std::string fixedResourceName(const char* path) {
  const char* slash = path ? std::strrchr(path, '/') : nullptr;
  if (!slash) return std::string();
  gchar* name = g_uri_unescape_string(slash + 1, nullptr);
  std::string out = name ? name : "";
  g_free(name);
  return out;
}

const char* queryValue(GHashTable* query, const char* key) {
  return query ? static_cast<const char*>(g_hash_table_lookup(query, key)) : nullptr;
}

// A page's skeleton id from the digits after "brevel:": -1 unless they are
// all digits and fit an int.
int pageSkeletonId(const std::string& name) {
  if (name.size() <= 7) return -1;
  const char* digits = name.c_str() + 7;
  for (const char* c = digits; *c; ++c)
    if (!g_ascii_isdigit(*c)) return -1;
  errno = 0;
  const guint64 value = g_ascii_strtoull(digits, nullptr, 10);
  if (errno != 0 || value > static_cast<guint64>(INT_MAX)) return -1;
  return static_cast<int>(value);
}

std::string shareFile(const char* name) {
  return folioLensSettings().shareFolder + "/" + name;
}

// Every "brevel:" in the markup under the server's own path, for a browser
// outside the server.
char* remoteMarkup(char* markup) {
  gchar** pieces = g_strsplit(markup, "brevel:", -1);
  gchar* joined = g_strjoinv("/fixed/resource/brevel:", pieces);
  g_strfreev(pieces);
  g_free(markup);
  return joined;
}

// A NUL-terminated g_malloc'd copy of length bytes.
char* copyBytes(const char* bytes, size_t length) {
  char* out = static_cast<char*>(g_malloc(length + 1));
  if (length) std::memcpy(out, bytes, length);
  out[length] = '\0';
  return out;
}

struct FixedReply {
  char* text = nullptr;  // g_malloc'd body, handed to libsoup
  size_t length = 0;
  std::string mimeType;
  bool cacheable = true;
};

void pageMarkup(FixedLayoutReader* reader, const std::string& name, bool remote,
                FixedReply& reply) {
  const int skeleton = pageSkeletonId(name);
  auto found = skeleton < 0 ? reader->skeletonMap().end() : reader->skeletonMap().find(skeleton);
  if (found == reader->skeletonMap().end()) {
    foliolens_message(MSG_ERROR, __func__, "ERROR: no such skeleton");
    return;
  }
  char* markup = reader->assembleHTMLForPage(found->second);
  if (!markup) return;
  reader->maintainPageData();
  reader->extractPageData(markup, skeleton);
  if (remote) markup = remoteMarkup(markup);
  reply.text = markup;
  reply.length = std::strlen(markup);
}

// The resource of the book; for an SVG that wraps one raster picture, the
// picture. False when there is no resource to answer with.
bool bookResource(FixedLayoutReader* reader, const std::string& name, FixedReply& reply,
                  guint& status) {
  ManagedPtr<Tavo8SDK::IContentProvider> provider = reader->contentProvider();
  if (!provider.get()) {
    foliolens_message(MSG_ERROR, __func__, "ERROR: Invalid fragment Provider for resource request");
    status = SOUP_STATUS_SERVICE_UNAVAILABLE;
    return false;
  }
  ManagedPtr<IResource> resource;
  const int result = provider->getResource(resource, name.c_str());
  foliolens_message(MSG_DEBUG, __func__,
                    "Resource fetch from book. uriPath is %s, resourcePath is %s, mimeType is %s, "
                    "result is %u",
                    reader->getMainBookPath() ? reader->getMainBookPath() : "", name.c_str(),
                    reply.mimeType.c_str(), static_cast<unsigned>(result));
  if (result != 0 || !resource.get()) {
    status = SOUP_STATUS_NOT_FOUND;
    return false;
  }
  const char* content = reinterpret_cast<const char*>(resource->getContent());
  const size_t length = content ? resource->getContentLength() : 0;
  std::string address;
  if (reply.mimeType == "image/svg+xml" && svgSingleRasterImageURI(content, length, address)) {
    const size_t mime = address.find("?mime=");
    ManagedPtr<IResource> picture;
    if (mime != std::string::npos &&
        provider->getResource(picture, address.substr(0, mime).c_str()) == 0 && picture.get()) {
      foliolens_message(MSG_DEBUG, __func__, "Actual Raster Image Obtained [%s -> %s]",
                        name.c_str(), address.c_str());
      const char* bytes = reinterpret_cast<const char*>(picture->getContent());
      reply.length = bytes ? picture->getContentLength() : 0;
      reply.text = copyBytes(bytes, reply.length);
      reply.mimeType = address.substr(mime + 6);
      return true;
    }
  }
  reply.length = length;
  reply.text = copyBytes(content, length);
  return true;
}

void filterStylesheet(FixedLayoutReader* reader, const std::string& name, GHashTable* query,
                      FixedReply& reply) {
  FixedCssRules& css = reader->cssRules();
  if (!css.filteredName.empty() && !css.switched && name != css.filteredName) css.switched = true;
  if (reader->isChildrensBook() || !reader->hasPanels() ||
      std::strcmp(reader->lock(), "unlocked") == 0 || css.switched || !reply.text)
    return;
  const double start = folioLensHttpd_now();
  int skeleton = reader->getActivePage();
  if (const char* sid = queryValue(query, "sid")) skeleton = std::atoi(sid);
  char* filtered = reader->parseRules(reply.text, reply.length, skeleton);
  g_free(reply.text);
  reply.text = filtered;
  reply.length = std::strlen(filtered);
  reply.cacheable = false;
  css.filteredName = name;
  foliolens_message(MSG_DEBUG, __func__, "filter css time %f", folioLensHttpd_now() - start);
}

}  // namespace

// Whether the request's query names key, with or without a value (a key
// alone does not reach the parsed query table).
bool fixedQueryHasKey(SoupMessage* message, GHashTable* query, const char* key) {
  if (query && g_hash_table_contains(query, key)) return true;
  SoupURI* uri = soup_message_get_uri(message);
  if (!uri || !uri->query) return false;
  gchar** pairs = g_strsplit(uri->query, "&", -1);
  bool found = false;
  for (gchar** pair = pairs; *pair && !found; ++pair) {
    const size_t length = std::strcspn(*pair, "=");
    found = length == std::strlen(key) && std::strncmp(*pair, key, length) == 0;
  }
  g_strfreev(pairs);
  return found;
}

char* getTemplate(const char* path) {
  gchar* text = nullptr;
  if (!path || !g_file_get_contents(path, &text, nullptr, nullptr)) return nullptr;
  return text;
}

void FixedLayoutReader::extractPageData(const char* markup, int skeleton) {
  if (m_pageData.count(skeleton)) return;
  m_pageData.emplace(skeleton, fixedPageData_extract(markup));
}

void FixedLayoutReader::maintainPageData() {
  const int a = getActivePage();
  for (auto it = m_pageData.begin(); it != m_pageData.end();)
    it = it->first > a + 4 || it->first < a - 4 ? m_pageData.erase(it) : std::next(it);
}

char* FixedLayoutReader::parseRules(const char* stylesheet, size_t length, int skeleton) {
  if (m_css.idRules.empty() && m_css.otherRules.empty()) {
    const double start = folioLensHttpd_now();
    splitRules(m_css, stylesheet, length);
    foliolens_message(MSG_DEBUG, __func__, "Splitting rules into id-specific and other rules: %f",
                      folioLensHttpd_now() - start);
    foliolens_message(MSG_DEBUG, __func__, "Number of id rules is %d and other rules %d",
                      static_cast<int>(m_css.idRules.size()),
                      static_cast<int>(m_css.otherRules.size()));
  }
  return getPageSpecificRules(skeleton);
}

char* FixedLayoutReader::getPageSpecificRules(int skeleton) {
  auto found = m_pageData.find(skeleton);
  return fixedCss_pageRules(m_css, found == m_pageData.end() ? nullptr : &found->second.ids);
}

void FixedLayoutReader::clearCssInformation() {
  m_css.clear();
}

void fixedResourceHandlerFunc(SoupServer*, SoupMessage* message, const char* path,
                              GHashTable* query, SoupClientContext*, gpointer data) {
  auto* reader = static_cast<FixedLayoutReader*>(data);
  if (message->method != SOUP_METHOD_GET) {
    soup_message_set_status(message, SOUP_STATUS_NOT_IMPLEMENTED);
    return;
  }
  const std::string name = fixedResourceName(path);
  FixedReply reply;
  const char* mime = queryValue(query, "mime");
  reply.mimeType = mime ? mime : "application/octet-stream";
  // The engine escapes "&" in a "brevel:" address, so the parameters after
  // the type arrive inside the "mime" value: read them from there.
  GHashTable* extra = nullptr;
  const size_t amp = reply.mimeType.find('&');
  if (amp != std::string::npos) {
    extra = soup_form_decode(reply.mimeType.c_str() + amp + 1);
    reply.mimeType.resize(amp);
    query = extra;
  }
  // Page markup writes "mime=image/svg+xml" unescaped and the query decoder
  // reads "+" as a space; a media type holds no spaces.
  std::replace(reply.mimeType.begin(), reply.mimeType.end(), ' ', '+');
  foliolens_message(MSG_INFO, __func__,
                    "Requested resource path is %s mimeType is %s uripath is %s", name.c_str(),
                    reply.mimeType.c_str(), path ? path : "");
  guint status = SOUP_STATUS_OK;
  if (name == "template.js" || (reply.mimeType == "text/html" && name == "frameTemplate.html")) {
    reply.text = getTemplate(shareFile(name.c_str()).c_str());
    if (!reply.text) {
      foliolens_message(MSG_ERROR, __func__, "ERROR: can't read %s", name.c_str());
      status = SOUP_STATUS_NOT_FOUND;
    } else {
      reply.length = std::strlen(reply.text);
    }
  } else if (reply.mimeType == "text/html") {
    if (reader) pageMarkup(reader, name, fixedQueryHasKey(message, query, "remote"), reply);
  } else if (!reader || !bookResource(reader, name, reply, status)) {
    if (status == SOUP_STATUS_OK) status = SOUP_STATUS_SERVICE_UNAVAILABLE;
  } else if (reply.mimeType == "text/css") {
    filterStylesheet(reader, name, query, reply);
  }
  if (extra) g_hash_table_unref(extra);
  if (status != SOUP_STATUS_OK) {
    g_free(reply.text);
    soup_message_set_status(message, status);
    return;
  }
  soup_message_set_response(message, reply.mimeType.c_str(), SOUP_MEMORY_TAKE,
                            reply.text ? reply.text : g_strdup(""), reply.length);
  if (reply.cacheable)
    soup_message_headers_replace(message->response_headers, "Cache-Control", "max-age=31536000");
  soup_message_set_status(message, SOUP_STATUS_OK);
  soup_message_body_complete(message->response_body);
}

void fixedHandlerFunc(SoupServer* server, SoupMessage* message, const char* path, GHashTable* query,
                      SoupClientContext* client, gpointer data) {
  foliolens_message(MSG_INFO, __func__, "HTTP REQUEST PATH: %s", path ? path : "");
  // A request without a Host line reaches here with its query still in the
  // path: the path ends before it and the query is read from it.
  std::string ownPath = path ? path : "";
  GHashTable* ownQuery = nullptr;
  const size_t mark = ownPath.find('?');
  if (mark != std::string::npos) {
    if (!query) query = ownQuery = soup_form_decode(ownPath.c_str() + mark + 1);
    ownPath.resize(mark);
    path = ownPath.c_str();
  }
  if (path && g_str_has_prefix(path, kResourcePath)) {
    const double start = folioLensHttpd_now();
    fixedResourceHandlerFunc(server, message, path, query, client, data);
    if (auto* reader = static_cast<FixedLayoutReader*>(data))
      reader->request().profile.tResource += folioLensHttpd_now() - start;
  } else if (!fixedDriverHandlerFunc(server, message, path, query, client, data)) {
    fixedDeferRequest(server, message, path, query, client, data);
  }
  if (ownQuery) g_hash_table_unref(ownQuery);
}
