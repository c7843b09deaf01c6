// The process-wide registry of the book resource providers in use, and the
// engine's load hook that answers "brevel:" loads from them.
//
// A load finds its provider textually: each provider is registered under
// its id ("resourceprovider://" and the provider's address in lower-case
// hex), and every document that needs one carries that id as its
// first-party URL, which the engine copies into each sub-resource request.
//
// Ownership: providers are borrowed; one must outlive its registration. The
// registry owns its entries. Threads: none of this is locked; registration,
// removal and loads all run on the thread that drives the engine.
#pragma once

#include <map>
#include <string>

#include "VLX/Reader/IResourceProvider.h"
#include "platform/webengine/EngineString.h"

namespace WebCore {
class ResourceHandle;
}

class ResourceProviderInfo {
 public:
  explicit ResourceProviderInfo(const VLX::Reader::IResourceProvider* provider)
      : provider(provider), useCount(1) {}
  virtual ~ResourceProviderInfo() = default;

  const VLX::Reader::IResourceProvider* provider;  // not owned
  int useCount;                                    // registrations not yet removed
};

using ResourceProviderMap = std::map<std::string, ResourceProviderInfo*>;

// The registry, made on first use and destroyed at process exit.
ResourceProviderMap& getResourceProviderMap();

// "resourceprovider://" followed by the provider's address in lower-case
// hex, without "0x" or leading zeros.
std::string getResourceProviderId(const VLX::Reader::IResourceProvider& provider);

// Registers the provider, or counts one more registration of it; null does
// nothing.
void addResourceProvider(const VLX::Reader::IResourceProvider* provider);
// Drops one registration; the entry goes with the last. Null or an
// unregistered provider does nothing.
void removeResourceProvider(const VLX::Reader::IResourceProvider* provider);
// True, with the provider in out, when id names a registered one; false
// with out untouched otherwise.
bool getResourceProvider(const WebCore::String& id, const VLX::Reader::IResourceProvider*& out);

// The engine's custom URL hook: answers a "brevel:" load from the provider
// registered under the request's first-party URL, synchronously. True when
// the load was answered with data; false for a load it does not take
// (another scheme, no client) and for one it failed (reported to the
// client as "Book not available anymore" or "Resource not available in
// the book", code 1, domain the first-party URL).
bool parseResourceTavo8(WebCore::ResourceHandle* handle);
