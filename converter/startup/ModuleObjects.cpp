// Built in declaration order before main; torn down in reverse at exit.
// Nothing here reads another start-up object, so the order between modules
// does not matter.
#include "converter/startup/ModuleObjects.h"

const String SCHEMA_SEPARATOR(":");
const String BREVEL_SCHEMA("brevel");
const String EMBED_SCHEMA("embed");
const String FLOW_SCHEMA("flow");
const String POSITION_SCHEMA("pos");
const String FRAGMENT_SCHEMA("fid");
const String OFFSET_SCHEMA("off");
const String MIME_ATTRIBUTE("mime");
const String URI_ATTRIBUTE_SEPARATOR("&");
const String URI_ATTRIBUTE_START("?");
const String URI_ATTRIBUTE_KEY_VALUE_SEPARATOR("=");
const String PLACE_HOLDER("X");

const String containerSeparator("|");
const String resSeparator("x");
const String dashSeparator("-");
const String colonSeparator(":");
const String resourceStringSeparator("|");
const String containerTypeImage("application/image");
const String containerTypeFont("application/font");
const String containerTypeAudio("application/audio");
const String containerTypeVideo("application/video");
const String containerTypeUnknown("application/unknown");

const String ZIP_EXTENSION("zip");
const String EPUB_EXTENSION("epub");
const String NAV_ELEMENT("nav");
const String EPUB_NAMESPACE_PREFIX("epub");
const String TYPE_ATTRIBUTE("type");
const String TABLE_ELEMENT("table");
const String RUBY_ELEMENT("ruby");
// Load-time data: no start-up code runs for it.
const char* const DIV_ELEMENT = "div";
const String SVG_ELEMENT("svg");
const String SVG_NAMESPACE_PREFIX("svg");
const String AUDIO_ELEMENT("audio");
const String VIDEO_ELEMENT("video");

std::recursive_mutex gHeaderCollectionLock;
std::recursive_mutex gMediaCollectionLock;
std::recursive_mutex gCssCacheLock;
std::mutex gGenerationMutex;

String gImageTempBase;
