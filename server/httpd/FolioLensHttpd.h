// The server's HTTP interface: one libsoup 2.4 server on the GTK main
// loop, listening on the settings' listen address (loopback) at a port the
// system picks, with its table of paths, the port file and the base
// address under which the engine fetches book resources. This module also
// answers "/resource" (FolioLensResource.cpp); the other paths come with
// their handlers (folioLensHttpd_setHandler).
//
// Single-threaded: every call and handler runs on the GTK main loop.
#pragma once

#include <libsoup/soup.h>

#include <string>

#include "tavo8sdk/BookMetadata.h"
#include "tavo8sdk/ContentProvider.h"

struct WebKitNetworkRequest;
struct profile_info;

// Creates the server once (later calls reuse it and return its port),
// registers the paths, logs "folioLens listening on port: %d", formats the
// resource base URI and writes the port as "%d\n" to the port file. The
// port, or -1 when the server cannot listen (logged at level 1).
int folioLensHttpd_create();
// Stops and releases the server, drops the content provider and closes the
// history file.
void folioLensHttpd_destroy();
// The one server, or null before folioLensHttpd_create.
SoupServer* folioLensHttpd_server();

// "http://127.0.0.1:PORT/resource/", or "" before the server exists.
const char* folioLensHttpd_getResourceBaseURI();
// Keeps a reference to the open book's content provider (an empty pointer
// drops it).
void folioLensHttpd_resourceSetProvider(Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> provider);
Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> folioLensHttpd_getResourceProvider();
// Hook called with the book's metadata when a book opens; does nothing.
void folioLensHttpd_bookInfoFunc(const char* path,
                                 Tavo8SDK::ManagedPtr<Tavo8SDK::IBookMetadata> metadata);
// Sets the request's URI to the resource base URI followed by name escaped
// as a URI component ("?", "=" and UTF-8 characters left as they are).
void folioLensHttpd_resourceRedirect(WebKitNetworkRequest* request, const char* name);
// The request record's timings that the "/resource" handler adds its time
// to (tResource); null for none.
void folioLensHttpd_setProfile(profile_info* profile);

// The handler of a registered path ("/page", "/command", "/viewer",
// "/option", "/element", "/dom", "/rendertree", "/table", "/history",
// "/fixed", or null for every other path). Paths of the table get their
// handler when the server is created, or at once when it exists already.
void folioLensHttpd_setHandler(const char* path, SoupServerCallback handler, gpointer data);

// Prints "[REQUEST URL]:PATH?QUERY" and appends "delay=MS\nPATH?QUERY\n"
// to the history file (opened on first use; MS is the time since the
// previous recorded request, 0 for the first one).
void folioLensHttpd_urlHistoryFunc(SoupMessage* message);
// The history file's whole text; false when it cannot be read.
bool folioLensHttpd_readHistory(std::string& out);

// Seconds on the process timer (0 without one).
double folioLensHttpd_now();
// "FolioLens_Status" (ok ? "OK" : "Error"), "FolioLens_Duration" (seconds
// since startTime, "%f") and "Access-Control-Allow-Origin" "*", appended in
// this order.
void folioLensHttpd_addStatusHeaders(SoupMessage* message, double startTime, bool ok);
// A 400 reply: the reason logged at level 1, the body "[SECONDS]: Bad
// Request (REASON)" and the error status headers.
void folioLensHttpd_badRequest(SoupMessage* message, const char* reason, double startTime);

// The "/resource" handler: the named resource of the open book, 503
// without a book, 404 for an unknown name, 501 for a method other than GET.
void resourceServiceHandlerFunc(SoupServer* server, SoupMessage* message, const char* path,
                                GHashTable* query, SoupClientContext* client, gpointer data);
// An SVG document with its content wrapped in the group
// "folioLens_svgBox" and the first "viewbox=" of its opening tag spelt
// "viewBox="; false (out untouched) when "<svg", the end of its opening
// tag or "</svg>" is missing.
bool folioLensHttpd_rewriteSVG(const char* content, size_t length, std::string& out);
