// The one file of a data URI: an inline resource ("data:...;base64,...")
// that a book names as an image source or a CSS url() becomes a file, one
// per distinct data URI in a conversion, found again through the media
// collection's data-URI tree (DataUriHashNode) by the MD5 digest of the
// URI's text.
//
// Thread safety: the lookup, the decoding, the file's creation and the
// insertion into the tree happen under one hold of the media-collection
// lock (gMediaCollectionLock), so that parse threads meeting the same URI
// at once make one file between them.
// Ownership: the file is registered with the collection as a temporary
// file (deleted when the collection is destroyed).
#pragma once

#include <string_view>

#include "Foundation/Error.h"
#include "Unicode/String.h"
#include "converter/startup/DataUri.h"  // f_is_image_data_uri, f_decode_data_uri

class MediaCollection;

// True when the extension can end a data URI's file name: 1 to 8 ASCII
// letters or digits.
bool f_is_data_uri_extension(std::string_view extension);

// Sets path to the file holding the decoded data of uri (UTF-8 path) and
// returns true. A URI met before gives the file made then. Otherwise the
// URI is decoded (f_decode_data_uri, messages on report with resource_name
// as their parameter) and its bytes written to a new file, created
// exclusively under its final name (f_get_temporary_folder,
// "wqt-", six random characters, ".", the extension); an extension that is
// not 1 to 8 letters or digits fails the decoding with warning 14224.
// False, path emptied, when media is null, the URI does not decode or the
// file cannot be written (nothing is left behind then).
[[nodiscard]] bool f_data_uri_file(MediaCollection* media, Error& report, const String& uri,
                                   const String& resource_name, String& path);
