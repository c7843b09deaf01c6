// The viewer library's set-up of the web engine, run by every new reader
// view and every SVG image page before it builds a page.
#pragma once

// Installs the library's resource hook (every call), registers the layout
// hooks once per process, prepares scripting on this thread and switches
// the engine's memory cache off (every call).
void initWebCore();

// Registers the three layout hooks in the engine's extension registry when
// made, and releases the registry when destroyed. Exactly one exists: made
// by the first initWebCore, destroyed at process exit.
class StaticExtensionRegistryInitializer {
 public:
  StaticExtensionRegistryInitializer();
  ~StaticExtensionRegistryInitializer();
  StaticExtensionRegistryInitializer(const StaticExtensionRegistryInitializer&) = delete;
  StaticExtensionRegistryInitializer& operator=(const StaticExtensionRegistryInitializer&) = delete;
};
