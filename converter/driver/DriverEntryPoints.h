// Entry points of the conversion driver: each builds the output book named
// by options->output_path from one kind of input.
//
// Each returns 0 (built), 1 (built with warnings) or 2 after an error, which
// it has already reported through the converter's messages. options is read
// and may be changed during the build; it and the source packer it points to
// belong to the caller and outlive the call. Called on the main thread; the
// worker threads a build starts are joined before it returns.
//
// The EPUB, zip and folder entries unpack their source into a work folder,
// turn an XMDF or FB2 source into a package document there, and hand that
// package to the package build with options->book_folder set to the work
// folder. An EPUB's work folder is always removed before the entry returns.
// A zip's or folder's work folder is removed too, unless -intermediate_only
// or the debug dump asks to keep it (the folder is then the source path
// with "_dump" appended).
#pragma once

class OCFImport;
class String;
struct ConversionOptions;

// From a package document (.opf).
[[nodiscard]] int f_build_from_opf(const String& package_path, ConversionOptions* options);
// From an EPUB file: unpacks it and builds from the package found inside.
// With options->message_path_flag, file names in later messages are shown
// relative to the unpack folder.
[[nodiscard]] int f_build_from_epub(const String& epub_path, ConversionOptions* options);
// From a zip file or a folder holding an XMDF or FB2 source; with
// options->intermediate_only the unpacked folder is kept, an XMDF source is
// only converted and an FB2 source only turned into its package (0 then).
[[nodiscard]] int f_build_from_archive(const String& path, ConversionOptions* options);
// The two kinds of source the archive entry finds, unpacked by importer
// (not owned). The XMDF build points options->file_resolver at a resolver
// that converts each text object as the build loads it, for the length of
// the call only.
[[nodiscard]] int f_build_from_xmdf(const String& source_path, ConversionOptions* options,
                                    OCFImport* importer);
[[nodiscard]] int f_build_from_fb2(const String& source_path, ConversionOptions* options,
                                   OCFImport* importer);

// The package build the entries above hand their package document to. A
// test puts its own in place; null puts f_build_from_opf back. Returns the
// one replaced. Main thread only, never while an entry runs.
using PackageBuildFunction = int (*)(const String& package_path, ConversionOptions* options);
PackageBuildFunction f_set_entry_package_build(PackageBuildFunction build);
