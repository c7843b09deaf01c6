// The fixed-layout reader's place in the server: it shares the reflowable
// reader's HTTP interface and answers everything under "/fixed". Fixed
// layout books are not rendered yet, so every request gets 503.
#pragma once

#include <libsoup/soup.h>

class FixedLayoutReader {
 public:
  // httpd: the HTTP interface's port, as the reflowable reader made it.
  explicit FixedLayoutReader(int httpd);
  ~FixedLayoutReader();
  FixedLayoutReader(const FixedLayoutReader&) = delete;
  FixedLayoutReader& operator=(const FixedLayoutReader&) = delete;

  // Registers the "/fixed" handler.
  void startup();

 private:
  int m_httpd;
  bool m_started = false;
};

// The libsoup callback of "/fixed": 503 "Fixed layout is not available".
void fixedHandlerFunc(SoupServer* server, SoupMessage* message, const char* path, GHashTable* query,
                      SoupClientContext* client, gpointer data);
