// Texts the content SDK shares with its hosts (UTF-8): the parts of the
// resource-containers description and the container kinds, and the words
// of the internal URI scheme. They are the container reader's own
// constants (TavoFormat), named here in the SDK's namespace.
#pragma once

#include "TavoFormat/BrevelUri.h"
#include "TavoFormat/ResourceContainer.h"

namespace Tavo8SDK {

// Resource containers: "id:first-last|" entries and the kinds of container.
inline constexpr const char* containerSeparator = ContainerUtils::containerSeparator;
inline constexpr const char* colonSeparator = ContainerUtils::colonSeparator;
inline constexpr const char* dashSeparator = ContainerUtils::dashSeparator;
inline constexpr const char* resSeparator = ContainerUtils::resSeparator;
inline constexpr const char* resourceStringSeparator = ContainerUtils::resourceStringSeparator;
inline constexpr const char* containerTypeImage = ContainerUtils::containerTypeImage;
inline constexpr const char* containerTypeFont = ContainerUtils::containerTypeFont;
inline constexpr const char* containerTypeAudio = ContainerUtils::containerTypeAudio;
inline constexpr const char* containerTypeVideo = ContainerUtils::containerTypeVideo;
inline constexpr const char* containerTypeUnknown = ContainerUtils::containerTypeUnknown;

// Internal URIs ("brevel:embed:NNNN?mime=...").
inline constexpr const char* BREVEL_SCHEMA = BrevelURIFormat::BREVEL_SCHEMA;
inline constexpr const char* SCHEMA_SEPARATOR = BrevelURIFormat::SCHEMA_SEPARATOR;
inline constexpr const char* EMBED_SCHEMA = BrevelURIFormat::EMBED_SCHEMA;
inline constexpr const char* FLOW_SCHEMA = BrevelURIFormat::FLOW_SCHEMA;
inline constexpr const char* POSITION_SCHEMA = BrevelURIFormat::POSITION_SCHEMA;
inline constexpr const char* FRAGMENT_SCHEMA = BrevelURIFormat::FRAGMENT_SCHEMA;
inline constexpr const char* OFFSET_SCHEMA = BrevelURIFormat::OFFSET_SCHEMA;
inline constexpr const char* URI_ATTRIBUTE_START = BrevelURIFormat::URI_ATTRIBUTE_START;
inline constexpr const char* URI_ATTRIBUTE_SEPARATOR = BrevelURIFormat::URI_ATTRIBUTE_SEPARATOR;
inline constexpr const char* URI_ATTRIBUTE_KEY_VALUE_SEPARATOR =
    BrevelURIFormat::URI_ATTRIBUTE_KEY_VALUE_SEPARATOR;
inline constexpr const char* MIME_ATTRIBUTE = BrevelURIFormat::MIME_ATTRIBUTE;
inline constexpr const char* PLACE_HOLDER = BrevelURIFormat::PLACE_HOLDER;

}  // namespace Tavo8SDK
