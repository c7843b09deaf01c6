// What the command handler and its completion share: the busy guard and
// the answer given to a message that a newer request pushes out.
#pragma once

#include <libsoup/soup.h>

struct http_request_info;

// The command handler's busy guard: a try-lock of one mutex. Releasing a
// guard that is not held does nothing.
void* folioLensCommand_busyGuard();
bool folioLensCommand_tryBusy();
void folioLensCommand_releaseBusy(void* guard);

// Answers a paused message 503 "Superseded by a newer request" and resumes
// it, so that no message stays paused for ever.
void folioLensCommand_supersede(SoupServer* server, SoupMessage* message);

// The cached reply of a reopened book: element list and image from the
// slot (given up to the message), timings, status headers, 200; its end
// starts the background rendering of the same page.
void folioLensCommand_sendCachedReply(http_request_info& request, SoupMessage* message);

// The canned reply of the test book: a grey page of width x height with two
// random white squares and a fixed element list.
void folioLensCommand_sendCannedReply(SoupMessage* message, int width, int height, bool fourBit,
                                      double startTime);

// One-shot timeout: replays the delayed request of the record.
gboolean delayDoneFunc(gpointer record);
