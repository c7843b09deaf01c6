#include "server/fixed/FixedLayoutReader.h"

#include "server/httpd/FolioLensHttpd.h"
#include "server/messages/FolioLensMessage.h"

FixedLayoutReader::FixedLayoutReader(int httpd) : m_httpd(httpd) {}

FixedLayoutReader::~FixedLayoutReader() {
  if (m_started) folioLensHttpd_setHandler("/fixed", nullptr, nullptr);
}

void FixedLayoutReader::startup() {
  foliolens_message(MSG_DEBUG, __func__, "Fixed layout reader on port %d", m_httpd);
  folioLensHttpd_setHandler("/fixed", fixedHandlerFunc, this);
  m_started = true;
}

void fixedHandlerFunc(SoupServer*, SoupMessage* message, const char*, GHashTable*,
                      SoupClientContext*, gpointer) {
  static const char kText[] = "Fixed layout is not available";
  soup_message_set_response(message, "text/plain", SOUP_MEMORY_STATIC, kText, sizeof kText - 1);
  soup_message_headers_append(message->response_headers, "Access-Control-Allow-Origin", "*");
  soup_message_set_status(message, SOUP_STATUS_SERVICE_UNAVAILABLE);
}
