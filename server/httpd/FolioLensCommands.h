// The server's command interface and inspection pages over the reader:
// "/command" with its completion, request delay and replay, and the
// handlers of "/page", "/element", "/viewer", "/option", "/dom",
// "/rendertree", "/table", "/history" and the index page. They reach the
// reader through s_folioLens; all run on the GTK main loop.
#pragma once

#include <libsoup/soup.h>

struct http_request_info;
struct profile_info;

// Gives every path of the table its handler (the server may exist already
// or be created later).
void folioLensHttpd_registerHandlers();

// "/command/PRIMITIVE[?QUERY]": one command for the reader. data is null
// for a request from the network and the message itself for a replay.
void commandHandlerFunc(SoupServer* server, SoupMessage* message, const char* path,
                        GHashTable* query, SoupClientContext* client, gpointer data);
// What libsoup calls for "/command": the message is paused and the command
// runs from an idle callback of the main loop, outside libsoup's socket
// event (the engine's resource fetches need new connections meanwhile).
void folioLensHttpd_commandEntry(SoupServer* server, SoupMessage* message, const char* path,
                                 GHashTable* query, SoupClientContext* client, gpointer data);
// The same for another handler, given as data: it runs from an idle
// callback and the message is resumed after it.
void folioLensHttpd_deferredEntry(SoupServer* server, SoupMessage* message, const char* path,
                                  GHashTable* query, SoupClientContext* client, gpointer data);
// The completion of the reader's request record: assembles the reply once
// the element list and the image (or an error) are ready.
void asyncCommandSentOnLast(http_request_info* request);
// The seven timing headers, "%.6f" seconds each (tSkeletonLoad is added
// into tDomOperation first).
void soupHeaderAddProfileInfo(SoupMessage* message, profile_info* profile);

void pageHandlerFunc(SoupServer* server, SoupMessage* message, const char* path, GHashTable* query,
                     SoupClientContext* client, gpointer data);
void elementHandlerFunc(SoupServer* server, SoupMessage* message, const char* path,
                        GHashTable* query, SoupClientContext* client, gpointer data);
void viewerHandlerFunc(SoupServer* server, SoupMessage* message, const char* path,
                       GHashTable* query, SoupClientContext* client, gpointer data);
void optionHanlderFunc(SoupServer* server, SoupMessage* message, const char* path,
                       GHashTable* query, SoupClientContext* client, gpointer data);
void domHandlerFunc(SoupServer* server, SoupMessage* message, const char* path, GHashTable* query,
                    SoupClientContext* client, gpointer data);
void renderTreeHandlerFunc(SoupServer* server, SoupMessage* message, const char* path,
                           GHashTable* query, SoupClientContext* client, gpointer data);
void tableHandlerFunc(SoupServer* server, SoupMessage* message, const char* path, GHashTable* query,
                      SoupClientContext* client, gpointer data);
void historyHandlerFunc(SoupServer* server, SoupMessage* message, const char* path,
                        GHashTable* query, SoupClientContext* client, gpointer data);
void indexHandlerFunc(SoupServer* server, SoupMessage* message, const char* path, GHashTable* query,
                      SoupClientContext* client, gpointer data);

// Text helpers of the handlers, exposed for tests.
// Every "brevel:" replaced by "/resource/brevel:".
char* folioLensHttpd_htmlWithResources(const char* html);
