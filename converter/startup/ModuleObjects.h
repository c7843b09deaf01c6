// Constants and process-wide locks that the converter's modules share. They
// are made before main, on the main thread, and destroyed at process exit
// in the reverse order; no constant is written after start-up, so any
// thread reads them without a lock.
//
// Every text constant is a String holding exactly the bytes of its ASCII
// literal, labelled with the system code page (UTF-8). Constants with the
// same value ("|", ":", "svg") stay separate objects under their own names.
#pragma once

#include <mutex>

#include "Unicode/String.h"

// ---- Parts of internal URIs (read through the URI generator and parser) ----
extern const String SCHEMA_SEPARATOR;                   // ":" between URI fields
extern const String BREVEL_SCHEMA;                      // "brevel", the scheme word
extern const String EMBED_SCHEMA;                       // "embed", an embedded resource
extern const String FLOW_SCHEMA;                        // "flow", a flow
extern const String POSITION_SCHEMA;                    // "pos", a position
extern const String FRAGMENT_SCHEMA;                    // "fid", before a fragment number
extern const String OFFSET_SCHEMA;                      // "off", before an offset
extern const String MIME_ATTRIBUTE;                     // "mime", the MIME type key
extern const String URI_ATTRIBUTE_SEPARATOR;            // "&" between attributes
extern const String URI_ATTRIBUTE_START;                // "?" before the first attribute
extern const String URI_ATTRIBUTE_KEY_VALUE_SEPARATOR;  // "=" between key and value
extern const String PLACE_HOLDER;                       // "X", reserves a field's width

// ---- Resource containers ----------------------------------------------------
// A containers-info entry: id ":" first "-" last "|".
extern const String containerSeparator;       // "|" after each containers-info entry
extern const String resSeparator;             // "x"
extern const String dashSeparator;            // "-" between first and last record
extern const String colonSeparator;           // ":" between id and record range
extern const String resourceStringSeparator;  // "|" list separator
extern const String containerTypeImage;       // "application/image"
extern const String containerTypeFont;        // "application/font"
extern const String containerTypeAudio;       // "application/audio"
extern const String containerTypeVideo;       // "application/video"
extern const String containerTypeUnknown;     // "application/unknown"

// ---- Names used by single modules -------------------------------------------
extern const String ZIP_EXTENSION;          // "zip": a zip source (or a folder)
extern const String EPUB_EXTENSION;         // "epub": an EPUB source, tested first
extern const String NAV_ELEMENT;            // "nav": carries an EPUB 3 navigation list
extern const String EPUB_NAMESPACE_PREFIX;  // "epub" of epub:type
extern const String TYPE_ATTRIBUTE;         // "type" of epub:type
extern const String TABLE_ELEMENT;          // "table", first kept whole by the fragmentor
extern const String RUBY_ELEMENT;           // "ruby", second kept whole by the fragmentor
// "div": the element the fragmentor tests and page breaks are made of.
extern const char* const DIV_ELEMENT;
extern const String SVG_ELEMENT;           // "svg", registered with the stream parser
extern const String SVG_NAMESPACE_PREFIX;  // "svg", for "svg:svg"
extern const String AUDIO_ELEMENT;         // "audio"
extern const String VIDEO_ELEMENT;         // "video"

// ---- Process-wide locks -------------------------------------------------------
// Taken through a scoped guard (std::lock_guard) around every use.
extern std::recursive_mutex gHeaderCollectionLock;  // every HeaderCollection operation
extern std::recursive_mutex gMediaCollectionLock;   // every MediaCollection operation
extern std::recursive_mutex gCssCacheLock;          // a whole parse of one style sheet
extern std::mutex gGenerationMutex;                 // two sections of one version's generation

// Base of the image cache's temporary names; empty until the first image map
// sets it. Its only writer is the image map's constructor.
extern String gImageTempBase;
