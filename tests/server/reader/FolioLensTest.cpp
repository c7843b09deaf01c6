// The reflowable reader under Xvfb: opening books (URIs, writing modes,
// book hashes, the start reading location), closing, the first fragment on
// draw, the refusal of outside resource URIs, and the HTTP interface's
// "/resource" replies over loopback.
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <cstring>
#include <string>

#include "ReaderHarness.h"
#include "server/engine/FolioWebViewPrivate.h"
#include "server/httpd/FolioLensHttpd.h"
#include "server/messages/FolioLensMessage.h"
#include "server/reader/FolioLensCallbacks.h"
#include "server/settings/FolioLensSettings.h"
#include "tavo8sdk/BookManager.h"

namespace {

using namespace readertest;
using testsupport::quoted;

// The ".qxj3" suffix added here is the five characters that BookUris cuts off again to build its
// refused names. Existence isn't checked; a missing fixture shows up when the book is opened.
std::string book(const char* name) {
  return booksDir() + "/" + name + ".qxj3";
}

// The messages printed while fn runs, at level threshold 4.
template <typename F>
std::string messagesOf(F fn) {
  // The old level is put back before the captured text is returned, so later tests keep their
  // threshold. Capturing stdout can't be nested, so fn must not call messagesOf itself. An ASSERT
  // that fails inside fn returns from fn only, and the calling test goes on.
  const int level = foliolens_message_get_level();
  foliolens_message_set_level(4);
  testing::internal::CaptureStdout();
  fn();
  foliolens_message_set_level(level);
  return testing::internal::GetCapturedStdout();
}

// A copy of a fixture book with tests/Tavo8SDK/edit_book.py's edits.
std::string edited(const char* name, const std::string& edits) {
  // The copy is named after the fixture alone, so a second call for the same book writes to the
  // same path and the earlier copy can't be relied on. The edits go into the command unquoted so
  // that a space separates them: "retype:v8:125:116 exth32:v8:116:1400" reaches the script as two
  // arguments.
  const std::string copy = scratch + "/" + name + "-edited.qxj3";
  const std::string script = std::string(TEST_DATA_DIR) + "/../Tavo8SDK/edit_book.py";
  // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. A failed edit is
  // reported here and the path is returned all the same.
  EXPECT_EQ(testsupport::run_command(quoted(PYTHON3_EXECUTABLE) + " " + quoted(script) + " " +
                                     quoted(book(name)) + " " + quoted(copy) + " " + edits)
                .status,
            0);
  return copy;
}

TEST(ReaderOpen, BookUris) {
  struct Case {
    std::string uri;
    bool opens;
    int code;  // when it does not open: -1 for a refused suffix, else any SDK code
  };
  const std::string hefty = book("hefty-water");
  // The suffix check is case-sensitive: ".QXJ3" is refused just like ".epub", even though the rest
  // of the path names a real book. The missing file has the right suffix, so it gets past that
  // check and fails in the SDK instead.
  const std::vector<Case> cases = {
      {hefty, true, 0},
      {"file://" + hefty, true, 0},
      {hefty.substr(0, hefty.size() - 5) + ".QXJ3", false, -1},
      {hefty.substr(0, hefty.size() - 5) + ".epub", false, -1},
      {scratch + "/missing.qxj3", false, 1},
  };
  for (const Case& c : cases) {
    int code = 0;
    const std::string log = messagesOf([&] {
      reader->closeBook();
      code = reader->openBook(c.uri.c_str(), nullptr, 0, false);
    });
    if (c.opens) {
      EXPECT_EQ(code, 0) << c.uri;
      EXPECT_STREQ(reader->getCurrentBookFilePath(), hefty.c_str()) << c.uri;
      EXPECT_TRUE(reader->getPendingFragment().get()) << c.uri;
      EXPECT_EQ(reader->readerMode(reader->webKitWebView()), 1);
    } else if (c.code == -1) {
      EXPECT_EQ(code, -1) << c.uri;
      EXPECT_NE(log.find("URI MIGHT BE INVALID"), std::string::npos) << c.uri;
    } else {
      EXPECT_NE(code, 0) << c.uri;
      // -1 is kept for a refused suffix. An SDK failure must give some other nonzero code, so that
      // callers can tell the two apart.
      EXPECT_NE(code, -1) << c.uri;
      EXPECT_NE(log.find("ERROR: Can't get the BookManager - Errorcode: "), std::string::npos);
    }
  }
  // readerMode is 1 while a book is open and 0 after closing; a null view gives 3, which neither
  // state of a real view uses.
  reader->closeBook();
  EXPECT_EQ(reader->readerMode(reader->webKitWebView()), 0);
  EXPECT_EQ(reader->readerMode(nullptr), 3);
}

TEST(ReaderOpen, WritingModeFromExth525) {
  struct Case {
    std::string path;
    int topMargin, mode;
    bool missing;
  };
  // The third book is the first with its record 525 renumbered to 9525, so the lookup finds
  // nothing. Both give margin 0 and mode 0, and only the logged message tells a stored horizontal
  // mode from the default.
  const std::vector<Case> cases = {
      {book("hefty-water"), 0, 0, false},
      {book("kusamakura-preview"), 40, 2, false},
      {edited("hefty-water", "retype:v8:525:9525"), 0, 0, true},
  };
  for (const Case& c : cases) {
    const std::string log = messagesOf([&] {
      reader->closeBook();
      ASSERT_EQ(reader->openBook(c.path.c_str(), nullptr, 0, false), 0) << c.path;
    });
    EXPECT_EQ(reader->getPhysicalTopMargin(), c.topMargin) << c.path;
    EXPECT_EQ(reader->getPrimaryWritingMode(), c.mode) << c.path;
    // Compares presence with expectation in both directions: the message must appear for the
    // edited book and must not appear for the other two.
    EXPECT_EQ(log.find("INFO: Can't get book primary writing mode metadata (defaulting to "
                       "horizontal-tb)") != std::string::npos,
              c.missing)
        << c.path;
  }
  // The Japanese book gets Japanese typography in the engine.
  reader->closeBook();
  // Opened again because the loop above ended on the edited hefty-water, not on the Japanese book.
  ASSERT_EQ(reader->openBook(book("kusamakura-preview").c_str(), nullptr, 0, false), 0);
  ASSERT_TRUE(reader->getLanguageOptions());
  EXPECT_TRUE(reader->getLanguageOptions()->isJapanese());
  EXPECT_EQ(WebCore::Frame::languageOptions, reader->getLanguageOptions());
  EXPECT_EQ(WebCore::Frame::language, "ja");
  reader->closeBook();
}

TEST(ReaderOpen, OneBookHashPerUri) {
  const std::string hefty = book("hefty-water");
  // The metadata is read through a manager of the test's own, so the expected hash doesn't depend
  // on what the reader stored.
  Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> manager;
  ASSERT_EQ(Tavo8SDK::BookManagerFactory::getBookManager(manager, hefty.c_str()), 0);
  Tavo8SDK::ManagedPtr<Tavo8SDK::IMetadataProvider> provider;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IBookMetadata> metadata;
  ASSERT_EQ(manager->getMetadataProvider(provider), 0);
  ASSERT_EQ(provider->getBookMetadata(metadata), 0);
  std::vector<std::string> hashes;
  for (const std::string& uri : {hefty, "file://" + hefty}) {
    reader->closeBook();
    ASSERT_EQ(reader->openBook(uri.c_str(), nullptr, 0, false), 0);
    const std::string hash = reader->pendingRequest().cache.bookHash;
    gchar* key = g_strdup_printf("%s:%s:%u:%u", uri.c_str(), metadata->getGUID(),
                                 metadata->getVersion(), metadata->getCreatorBuildNumber());
    gchar* expected = g_compute_checksum_for_string(G_CHECKSUM_MD5, key, -1);
    EXPECT_EQ(hash, expected) << uri;
    // Opening a book also sets the engine's resource GUID, to the first nine characters of the
    // hash.
    EXPECT_EQ(std::string(webkit_get_brevel_resource_guid()), hash.substr(0, 9));
    // Both strings are GLib allocations owned by the test. The checks above are EXPECTs, which
    // carry on after a failure, so the frees are reached.
    g_free(expected);
    g_free(key);
    hashes.push_back(hash);
  }
  EXPECT_NE(hashes[0], hashes[1]);
  reader->closeBook();
}

TEST(ReaderOpen, StartReadingLocationChoosesTheFirstFragment) {
  // trees: skeleton 0 holds position 430, skeleton 1 position 1400.
  const std::string path = edited("trees", "retype:v8:125:116 exth32:v8:116:1400");
  reader->closeBook();
  // With the last argument false the requested position 430 decides, and skeleton 0 is pending,
  // though the book's start location of 1400 is still read. With true, below, 1400 replaces the
  // request: the offset becomes 1400 and skeleton 1 is pending.
  ASSERT_EQ(reader->openBook(path.c_str(), nullptr, 430, false), 0);
  EXPECT_EQ(reader->getStartReadingLocation(), 1400u);
  EXPECT_EQ(reader->getPendingFragment()->getSkeletonId(), 0u);
  reader->closeBook();
  ASSERT_EQ(reader->openBook(path.c_str(), nullptr, 430, true), 0);
  EXPECT_EQ(reader->getOffset(), 1400);
  Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> first = reader->getPendingFragment();
  ASSERT_TRUE(first.get());
  EXPECT_EQ(first->getSkeletonId(), 1u);
  // Together with the next line this is a half-open range check: position <= 1400 < position +
  // length, so the fragment really contains the start location.
  EXPECT_LE(first->getPosition(), 1400u);
  EXPECT_GT(first->getPosition() + first->getContentLength(), 1400u);
  reader->closeBook();
}

TEST(ReaderClose, WhileTheFirstFragmentIsPending) {
  reader->closeBook();
  ASSERT_EQ(reader->openBook(book("hefty-water").c_str(), nullptr, 0, false), 0);
  // The test doesn't turn the main loop between this call and closeBook, so the fragment is still
  // waiting for its draw when the book closes.
  ASSERT_EQ(reader->gotoFragment(), 0);
  ASSERT_TRUE(reader->getPendingFragment().get());
  const std::string log = messagesOf([] { reader->closeBook(); });
  EXPECT_NE(log.find("ERROR: First fragment should always been loaded. Please check."),
            std::string::npos);
  EXPECT_FALSE(reader->getPendingFragment().get());
  EXPECT_FALSE(reader->getFragProvider().get());
  EXPECT_TRUE(onBackground);
  EXPECT_FALSE(reader->isBookOpen());
  EXPECT_EQ(reader->getCurrentBookFilePath(), nullptr);
  // Draws of the closed book change nothing.
  testsupport::spinFor(0.2);
  EXPECT_TRUE(reader->getFragDOMList()->window.empty());
}

TEST(ReaderClose, ClientEventLeavesTheMainLoop) {
  // Static, because the timeout callback must be a plain function pointer and so can't capture a
  // local.
  static bool timedOut = false;
  // The event is sent from an idle callback so that it arrives once gtk_main is running and there
  // is a loop to leave.
  g_idle_add(
      [](gpointer) -> gboolean {
        EXPECT_TRUE(webkit_web_view_emit_client_event(reader->webKitWebView()));
        return G_SOURCE_REMOVE;
      },
      nullptr);
  // If the event doesn't end the loop, this ends it after five seconds, and the test fails instead
  // of hanging.
  const guint guard = g_timeout_add(
      5000,
      [](gpointer) -> gboolean {
        timedOut = true;
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  gtk_main();
  EXPECT_FALSE(timedOut);
  // A timeout that has fired has already removed itself, so its id is no longer valid. One that
  // hasn't must be removed, or it would quit whatever loop runs five seconds later.
  if (!timedOut) g_source_remove(guard);
}

TEST(ReaderDraw, FirstFragmentGoesToItsAnchorOnDraw) {
  const std::string hefty = book("hefty-water");
  // A resource GUID of its own: the book's resources are fetched afresh.
  webkit_set_brevel_resource_guid("ReaderDraw");
  reader->closeBook();
  ASSERT_EQ(reader->openBook(hefty.c_str(), nullptr, 0, false), 0);
  // Cleared so that the times checked at the end belong to this load alone.
  reader->pendingRequest().profile = profile_info();
  // Set again because openBook has replaced the GUID with the start of the book's hash; it has to
  // be in place before gotoFragment starts the load.
  webkit_set_brevel_resource_guid("ReaderDraw");
  ASSERT_EQ(reader->gotoFragment(), 0);
  // The pending fragment is cleared once a draw has inserted it, so an empty pointer is the sign
  // that the window can be inspected.
  ASSERT_TRUE(testsupport::spinUntil([] { return !reader->getPendingFragment().get(); }, 20));
  FRAG_LISTS* lists = reader->getFragDOMList();
  ASSERT_EQ(lists->window.size(), 1u);
  EXPECT_EQ(fragLoader_getFragListSkeletonId(lists), 0);
  EXPECT_EQ(reader->getDOMDocument(), webkit_web_view_get_dom_document(reader->webKitWebView()));
  const std::string verdict = compareWithAssembly(hefty, 0, 1);
  EXPECT_EQ(verdict.compare(0, 5, "same "), 0) << verdict;
  // The skeleton's style sheet came from the server's own "/resource".
  EXPECT_GT(reader->pendingRequest().profile.tResource, 0.0);
  EXPECT_GE(reader->pendingRequest().profile.tSkeletonLoad, 0.0);
  reader->closeBook();
}

TEST(ReaderDraw, DiscardedDocumentsAreNotDrawnOn) {
  reader->closeBook();
  ASSERT_EQ(reader->openBook(book("hefty-water").c_str(), nullptr, 0, false), 0);
  ASSERT_EQ(reader->gotoFragment(), 0);
  WebKitWebView* view = reader->webKitWebView();
  WebKitDOMDocument* document = webkit_web_view_get_dom_document(view);
  // With the mark set, the draw must leave both the pending fragment and the empty window as they
  // are.
  webkit_dom_document_set_data(view, document, "DISCARD_THIS_DOM", 1);
  gtk_widget_queue_draw(reader->getWebView());
  testsupport::spinFor(0.3);
  EXPECT_TRUE(reader->getPendingFragment().get());
  EXPECT_TRUE(reader->getFragDOMList()->window.empty());
  // The skipped draw asked for another, which inserts once the mark goes.
  webkit_dom_document_set_data(view, document, "DISCARD_THIS_DOM", 0);
  EXPECT_TRUE(testsupport::spinUntil([] { return !reader->getPendingFragment().get(); }, 10));
  // A new skeleton load marks the document it replaces.
  ASSERT_EQ(reader->openBook(book("hefty-water").c_str(), nullptr, 0, false), 0);
  // Fetched before gotoFragment, because afterwards the view hands out the new document and the
  // replaced one couldn't be looked up for its mark.
  WebKitDOMDocument* old = webkit_web_view_get_dom_document(view);
  ASSERT_EQ(reader->gotoFragment(), 0);
  EXPECT_EQ(webkit_dom_document_get_data(view, old, "DISCARD_THIS_DOM"), 1);
  EXPECT_NE(webkit_web_view_get_dom_document(view), old);
  reader->closeBook();
}

TEST(ReaderResources, OnlyTheServersOwnResourcesPass) {
  const std::string base = folioLensHttpd_getResourceBaseURI();
  ASSERT_EQ(base.compare(0, 17, "http://127.0.0.1:"), 0) << base;
  SoupURI* parsed = soup_uri_new(base.c_str());
  // The port is read from the running server, so the "/command" case differs from an accepted URI
  // in its path only.
  const std::string port = std::to_string(soup_uri_get_port(parsed));
  soup_uri_free(parsed);
  // A refused request is redirected to about:blank. The "../" and "%2e%2e/" cases begin with the
  // accepted base as text but resolve to "/command/close_uri", so comparing the prefix isn't
  // enough. Other cases have the right host with port 1, and a host that merely starts with
  // "localhost".
  const struct {
    std::string uri, expected;
  } cases[] = {
      {base + "brevel%3Aembed%3A0001?mime=image/png",
       base + "brevel%3Aembed%3A0001?mime=image/png"},
      {"about:blank", "about:blank"},
      {"http://example.com/resource/x.png", "about:blank"},
      {"http://127.0.0.1:" + port + "/command/close_uri", "about:blank"},
      {"http://127.0.0.1:1/resource/x", "about:blank"},
      {base + "../command/close_uri", "about:blank"},
      {base + "%2e%2e/command/close_uri", "about:blank"},
      {"file:///etc/passwd", "about:blank"},
      {"http://localhost.example/resource/", "about:blank"},
  };
  for (const auto& c : cases) {
    WebKitNetworkRequest request;
    request.uri = c.uri;
    before_request_resource(reader->webKitWebView(), nullptr, nullptr, &request, nullptr, nullptr);
    EXPECT_EQ(request.uri, c.expected) << c.uri;
  }
}

// GETs (or sends method to) path on the server, turning the main loop.
struct Reply {
  // Stays 0 when no reply arrives in time, which matches no status the tests expect.
  guint status = 0;
  std::string body, type, cacheControl;
};

Reply fetch(const std::string& path, const char* method = "GET") {
  static SoupSession* session = soup_session_new();
  std::string base = folioLensHttpd_getResourceBaseURI();
  base.resize(base.size() - std::strlen("/resource/"));
  SoupMessage* message = soup_message_new(method, (base + path).c_str());
  Reply reply;
  bool done = false;
  struct Ctx {
    Reply* reply;
    bool* done;
  } ctx{&reply, &done};
  // The session takes over the reference to message, so fetch doesn't release it.
  soup_session_queue_message(
      session, message,
      [](SoupSession*, SoupMessage* m, gpointer data) {
        auto* c = static_cast<Ctx*>(data);
        c->reply->status = m->status_code;
        // Everything is copied out here because the message may be gone after the callback.
        // Passing the length keeps bodies with zero bytes whole.
        c->reply->body.assign(m->response_body->data, m->response_body->length);
        const char* type = soup_message_headers_get_content_type(m->response_headers, nullptr);
        c->reply->type = type ? type : "";
        const char* cache = soup_message_headers_get_one(m->response_headers, "Cache-Control");
        c->reply->cacheControl = cache ? cache : "";
        *c->done = true;
      },
      &ctx);
  testsupport::spinUntil([&] { return done; }, 10);
  return reply;
}

TEST(ReaderHttp, ResourceReplies) {
  reader->closeBook();
  // An empty provider stands for "no book": the server answers 503, not 404. Opening the book
  // below installs a provider again.
  folioLensHttpd_resourceSetProvider({});
  EXPECT_EQ(fetch("/resource/brevel%3Aflow%3A0001").status, 503u);
  ASSERT_EQ(reader->openBook(book("hefty-water").c_str(), nullptr, 0, false), 0);
  Tavo8SDK::ManagedPtr<Tavo8SDK::IResource> css;
  // The expected bytes come straight from the book's provider, bypassing HTTP, and the reply must
  // match them byte for byte.
  ASSERT_EQ(reader->getFragProvider()->getResource(css, "brevel:flow:0001"), 0);
  const std::string cssBytes(reinterpret_cast<const char*>(css->getContent()),
                             css->getContentLength());
  Reply ok = fetch("/resource/brevel%3Aflow%3A0001?mime=text/css");
  EXPECT_EQ(ok.status, 200u);
  EXPECT_EQ(ok.body, cssBytes);
  EXPECT_EQ(ok.type, "text/css");
  // One year in seconds: 365 * 24 * 60 * 60 = 31536000.
  EXPECT_EQ(ok.cacheControl, "max-age=31536000");
  // The type is what the query names, whatever the bytes; without one it
  // is octet-stream.
  EXPECT_EQ(fetch("/resource/brevel%3Aflow%3A0001?mime=image/png").type, "image/png");
  EXPECT_EQ(fetch("/resource/brevel%3Aflow%3A0001").type, "application/octet-stream");
  EXPECT_EQ(fetch("/resource/brevel%3Aembed%3A7777").status, 404u);
  EXPECT_EQ(fetch("/resource/nothing-at-all").status, 404u);
  EXPECT_EQ(fetch("/resource/brevel%3Aflow%3A0001", "POST").status, 501u);
  // The debug key file may answer one resource from a local file.
  const std::string file = writeFile("replacement.css", "p { color: red }");
  // The setting is the resource name, a space, then the file. The name is in its decoded form,
  // with plain colons, although the request spells them "%3A".
  globalTavo8Config().resourceReplace = "brevel:flow:0001 " + file;
  Reply replaced = fetch("/resource/brevel%3Aflow%3A0001?mime=text/css");
  // Cleared right after the fetch, so that later requests get the book's own style sheet again.
  globalTavo8Config().resourceReplace.clear();
  EXPECT_EQ(replaced.status, 200u);
  EXPECT_EQ(replaced.body, "p { color: red }");
  reader->closeBook();
}

TEST(ReaderHttp, ListensOnLoopbackAndWritesThePortFile) {
  SoupServer* server = folioLensHttpd_server();
  ASSERT_TRUE(server);
  GSList* uris = soup_server_get_uris(server);
  ASSERT_TRUE(uris);
  int count = 0;
  for (GSList* u = uris; u; u = u->next, ++count)
    EXPECT_STREQ(static_cast<SoupURI*>(u->data)->host, "127.0.0.1");
  // Exactly one listener, so the port of the first URI is the server's port.
  EXPECT_EQ(count, 1);
  const int port = static_cast<int>(soup_uri_get_port(static_cast<SoupURI*>(uris->data)));
  // The caller owns the list and its URIs; the port has been copied out before they go.
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(soup_uri_free));
  gchar* text = nullptr;
  ASSERT_TRUE(g_file_get_contents(folioLensSettings().portFile.c_str(), &text, nullptr, nullptr));
  EXPECT_EQ(std::string(text), std::to_string(port) + "\n");
  g_free(text);
  EXPECT_EQ(folioLensHttpd_getResourceBaseURI(),
            "http://127.0.0.1:" + std::to_string(port) + "/resource/");
  // Calling create on a running server returns the port already in use, so it is harmless to call
  // twice.
  EXPECT_EQ(folioLensHttpd_create(), port);
}

TEST(ReaderHttp, ResourceRedirectEscapesTheName) {
  const std::string base = folioLensHttpd_getResourceBaseURI();
  // The first "?" stays as the separator, and name and query are escaped on either side of it. An
  // escaped slash keeps the name a single path segment, and an escaped "#" doesn't start a
  // fragment. The UTF-8 bytes E6 97 A5 pass through unchanged.
  const struct {
    const char* name;
    std::string uri;
  } cases[] = {
      {"brevel:embed:0001?mime=image/jpeg", base + "brevel%3Aembed%3A0001?mime=image%2Fjpeg"},
      {"a b/c#d", base + "a%20b%2Fc%23d"},
      {"\xE6\x97\xA5.css", base + "\xE6\x97\xA5.css"},
  };
  for (const auto& c : cases) {
    WebKitNetworkRequest request;
    folioLensHttpd_resourceRedirect(&request, c.name);
    EXPECT_EQ(request.uri, c.uri) << c.name;
    // The engine's function must build the same URI as the redirect, or one resource would have
    // two addresses.
    EXPECT_EQ(webkit_brevel_resource_uri(c.name), c.uri) << c.name;
  }
}

TEST(ReaderHttp, SvgRewrite) {
  struct Case {
    std::string in;
    bool rewritten;
    std::string out;
  };
  // The rewrite corrects "viewbox" to "viewBox", since SVG attribute names are case-sensitive, and
  // wraps the content in a group with a fixed id. Text before and after the svg element is kept,
  // including the final newline. Input without a closing tag, with an unfinished opening tag or
  // with no svg element is refused.
  const std::vector<Case> cases = {
      {"<?xml?><svg viewbox=\"0 0 1 1\"><rect/></svg>\n", true,
       "<?xml?><svg viewBox=\"0 0 1 1\">\n<g id=\"folioLens_svgBox\"><rect/></g>\n</svg>\n"},
      {"<svg width=\"2\"></svg>", true,
       "<svg width=\"2\">\n<g id=\"folioLens_svgBox\"></g>\n</svg>"},
      {"<svg viewbox=\"0 0 1 1\"><rect/>", false, ""},
      {"<svg", false, ""},
      {"<html></html>", false, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(folioLensHttpd_rewriteSVG(c.in.data(), c.in.size(), out), c.rewritten) << c.in;
    if (c.rewritten) {
      EXPECT_EQ(out, c.out) << c.in;
    }
  }
  std::string out;
  // Null data with length zero is refused like any other input without an svg element.
  EXPECT_FALSE(folioLensHttpd_rewriteSVG(nullptr, 0, out));
}

}  // namespace

// No test creates the reader or starts the server; both must exist before the first test runs,
// which is left to runReaderTests.
int main(int argc, char** argv) {
  return readertest::runReaderTests(argc, argv);
}
