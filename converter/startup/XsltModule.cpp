/*
 * Finds the XSLT module beside the running executable, loads it and asks its entry function for
 * the table. The handle is not kept, so a module that gave a table stays loaded until the process
 * ends.
 */
#include "converter/startup/XsltModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

#include "Foundation/Error.h"

namespace {

constexpr const char* kEntryName = "tomeforge_xslt_entries";

}  // namespace

std::string f_xslt_module_path() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return kXsltModuleName;
  // readlink writes no terminating zero, so the length it returned bounds the text.
  std::string path(self, static_cast<std::size_t>(n));
  // Keeps the slash: "/opt/bin/app" is cut to "/opt/bin/".
  path.resize(path.find_last_of('/') + 1);
  return path + kXsltModuleName;
}

const XsltEntries* f_load_xslt_module(const std::string& path) {
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  using EntryFunction = const XsltEntries* (*)();
  EntryFunction entry =
      module == nullptr ? nullptr : reinterpret_cast<EntryFunction>(dlsym(module, kEntryName));
  const XsltEntries* entries = entry == nullptr ? nullptr : entry();
  if (entries != nullptr) return entries;
  // Read before dlclose, which could replace the loader's message.
  const char* reason = dlerror();
  std::fprintf(stderr, "%s: %s\n", path.c_str(), reason != nullptr ? reason : "no entries");
  if (module != nullptr) dlclose(module);
  Error report;
  report.set_error(kErrXsltStart);
  return nullptr;
}
