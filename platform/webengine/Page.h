// A page: one main frame, its settings, and the clients through which the
// engine talks to its host.
//
// Ownership: the page owns its settings, its main frame (a reference) and
// the clients handed over in PageClients, except the chrome client, which
// hears chromeDestroyed when the page goes and deletes itself.
#pragma once

#include <memory>
#include <string>

#include "platform/webengine/IntRect.h"
#include "platform/webengine/RefPtr.h"
#include "platform/webengine/Settings.h"

namespace WebCore {

class Frame;
class Node;

class ChromeClient {
 public:
  virtual ~ChromeClient() = default;
  // The page's content in rect must be painted again (immediately or later).
  virtual void invalidateContentsAndWindow(const IntRect& rect, bool immediate) = 0;
  virtual void invalidateContentsForSlowScroll(const IntRect& rect, bool immediate) = 0;
  // The page is going; the client may delete itself.
  virtual void chromeDestroyed() = 0;
};

// A chrome client that ignores every request.
class EmptyChromeClient : public ChromeClient {
 public:
  void invalidateContentsAndWindow(const IntRect&, bool) override {}
  void invalidateContentsForSlowScroll(const IntRect&, bool) override {}
  void chromeDestroyed() override {}
};

class PluginHalterClient {
 public:
  virtual ~PluginHalterClient() = default;
  virtual bool shouldHaltPlugin(Node*, bool isWindowed, const std::string& pluginName) const = 0;
  virtual bool enabled() const = 0;
};

// Clients the engine consults for menus, editing, dragging and inspection;
// the engine's own empty ones do nothing.
class ContextMenuClient {
 public:
  virtual ~ContextMenuClient() = default;
};
class EditorClient {
 public:
  virtual ~EditorClient() = default;
};
class DragClient {
 public:
  virtual ~DragClient() = default;
};
class InspectorClient {
 public:
  virtual ~InspectorClient() = default;
};
using EmptyContextMenuClient = ContextMenuClient;
using EmptyEditorClient = EditorClient;
using EmptyDragClient = DragClient;
using EmptyInspectorClient = InspectorClient;

struct PageClients {
  ChromeClient* chromeClient = nullptr;
  ContextMenuClient* contextMenuClient = nullptr;
  EditorClient* editorClient = nullptr;
  DragClient* dragClient = nullptr;
  InspectorClient* inspectorClient = nullptr;
  PluginHalterClient* pluginHalterClient = nullptr;
};

class Page {
 public:
  explicit Page(const PageClients& clients);
  ~Page();
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  Settings* settings() { return &settings_; }
  Frame* mainFrame() const { return mainFrame_.get(); }
  void setMainFrame(Frame* frame);
  ChromeClient* chromeClient() const { return clients_.chromeClient; }
  PluginHalterClient* pluginHalterClient() const { return clients_.pluginHalterClient; }
  void setDefersLoading(bool defers) { defersLoading_ = defers; }
  bool defersLoading() const { return defersLoading_; }

 private:
  PageClients clients_;
  Settings settings_;
  RefPtr<Frame> mainFrame_;
  bool defersLoading_ = false;
};

}  // namespace WebCore
