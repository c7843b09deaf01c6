// The web view's load status (a GObject property, announced through
// "notify::load-status") and its console: scripts the view runs find a
// console object whose calls reach the "console-message" signal.
#include <cstring>
#include <string>

#include "platform/webengine/Document.h"
#include "platform/webengine/ScriptController.h"
#include "server/engine/FolioWebViewPrivate.h"

using namespace WebCore;

namespace {

// GObject keeps id 0 for itself, so property ids begin at 1.
enum { kPropLoadStatus = 1 };

void folioStatusGetProperty(GObject* object, guint id, GValue* value, GParamSpec* property) {
  if (id == kPropLoadStatus)
    g_value_set_int(value, webkit_web_view_get_load_status(WEBKIT_WEB_VIEW(object)));
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property);
}

// Gives every script heap of the view a console whose methods join their
// arguments with spaces and hand the text to the host.
constexpr const char kConsoleScript[] =
    "(function(g){if(typeof g.console==='object'&&g.console&&g.console.folioHost)return;"
    "var send=function(){var parts=[];for(var i=0;i<arguments.length;++i)"
    "parts.push(String(arguments[i]));folioWebViewConsoleMessage(parts.join(' '));};"
    "g.console={folioHost:true,log:send,info:send,warn:send,error:send,debug:send};})(this);";

}  // namespace

void folio_web_view_install_status(GObjectClass* objectClass) {
  // GObject refuses a readable property while the class has no get_property, so the getter has to
  // be in place before the install call below.
  objectClass->get_property = folioStatusGetProperty;
  g_object_class_install_property(
      objectClass, kPropLoadStatus,
      g_param_spec_int("load-status", "Load status", "Where the view's document load stands",
                       WEBKIT_LOAD_PROVISIONAL, WEBKIT_LOAD_FAILED, WEBKIT_LOAD_FINISHED,
                       G_PARAM_READABLE));
  // With this accumulator the emission stops at the first handler that returns TRUE. Handlers get
  // the message, an integer and the source address.
  folio_web_view_signals[kConsoleMessage] =
      g_signal_new("console-message", G_TYPE_FROM_CLASS(objectClass), G_SIGNAL_RUN_LAST, 0,
                   g_signal_accumulator_true_handled, nullptr, g_cclosure_marshal_generic,
                   G_TYPE_BOOLEAN, 3, G_TYPE_STRING, G_TYPE_INT, G_TYPE_STRING);
}

void folio_web_view_set_load_status(FolioWebView* view, WebKitLoadStatus status) {
  // Setting the status it already has is silent, so a "notify::load-status" handler runs only on a
  // real change, and it already reads the new value.
  if (!view || !view->priv || view->priv->loadStatus == status) return;
  view->priv->loadStatus = status;
  g_object_notify(G_OBJECT(view), "load-status");
}

WebKitLoadStatus webkit_web_view_get_load_status(WebKitWebView* view) {
  // A view without private data reads as finished, the same value a new view starts with.
  return view && view->priv ? view->priv->loadStatus : WEBKIT_LOAD_FINISHED;
}

void folio_web_view_prepare_console(FolioWebView* view, ScriptController* controller) {
  // The host function is registered once per view, but the script below runs on every call: a
  // global without the console gets one, and the folioHost test makes a repeat harmless.
  if (!view->priv->consoleRegistered) {
    view->priv->consoleRegistered = true;
    // The lambda holds view as a bare pointer, so the view must outlive the registered function.
    controller->registerNativeFunction(
        "folioWebViewConsoleMessage",
        [view](const std::vector<String>& args) -> std::optional<String> {
          // The script has already joined its arguments, so args[0] is the whole text: log('a', 1)
          // arrives as "a 1".
          const std::string message = args.empty() ? std::string() : toUTF8(args[0]);
          // Looked up at each call, so the source is the address of the document current at that
          // moment.
          Document* document = webkit_web_view_get_dom_document(view);
          const std::string source = document ? document->url().string() : std::string();
          gboolean handled = FALSE;
          g_signal_emit(view, folio_web_view_signals[kConsoleMessage], 0, message.c_str(), 0,
                        source.c_str(), &handled);
          return std::nullopt;
        });
  }
  (void)controller->executeScript(fromUTF8(kConsoleScript));
}
