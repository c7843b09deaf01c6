// Entry points of the conversion driver: each builds the output book named
// by options->output_path from one kind of input.
//
// Each returns 0 on success and 2 after an error, which it has already
// reported through the converter's messages. options is read and may be
// changed during the build; it and the source packer it points to belong to
// the caller and outlive the call. Called on the main thread; the worker
// threads a build starts are joined before it returns.
#pragma once

class String;
struct ConversionOptions;

// From a package document (.opf).
int f_build_from_opf(const String& package_path, ConversionOptions* options);
// From an EPUB file: unpacks it and builds from the package found inside.
int f_build_from_epub(const String& epub_path, ConversionOptions* options);
// From a zip file or a folder holding an XMDF or FB2 source; with
// options->intermediate_only the unpacked folder is kept and an XMDF source
// is only converted.
int f_build_from_archive(const String& path, ConversionOptions* options);
