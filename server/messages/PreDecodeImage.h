// The image pre-decode queue: image identifiers of the page being served,
// decoded by the web engine in an idle callback (priority 300) ahead of
// need. Each entry is the identifier behind a state character: '?'
// waiting, '#' decoded. Every command stops the queue first.
//
// The decode call is the engine's and is injected by the reader
// (preDecodeImage_setDecoder); without one, entries are only marked.
// Single-threaded: the list and its flag belong to the GTK main loop.
#pragma once

#include <glib.h>

#include <string>
#include <vector>

// The engine's decode call for one image identifier.
using PreDecodeImageDecoder = void (*)(const char* id);
void preDecodeImage_setDecoder(PreDecodeImageDecoder decoder);

// Frees every entry; logs "Clear decode image list" when there were any.
void preDecodeImage_clearImages();
// Put "?" + id at the front / the end of the list; nothing for a null id.
void preDecodeImage_prependImageWithId(const char* id);
void preDecodeImage_appendImageWithId(const char* id);
// With a non-empty list: sets the queue active and adds the idle callback.
void preDecodeImage_start();
// Clears the active flag; the idle callback ends at its next run.
void preDecodeImage_stop();
// The idle callback: decodes every waiting entry of an active queue and
// returns TRUE to run again; FALSE (and inactive) once none was waiting.
gboolean predecodeImageFunc(gpointer unused);
// The engine's question whether it may drop the decoded image id: false
// while id is listed (and memory is not short), else true.
bool preDecodeImage_shouldPruneCallBackFunc(const char* id);

// Inspection: the entries with their state characters, in list order, and
// the active flag.
std::vector<std::string> preDecodeImage_entries();
bool preDecodeImage_isActive();
