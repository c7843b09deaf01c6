// bookdump: prints what the system reads and writes.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Subcommands.h"

namespace {

// The whole command line, for the subcommands that run in the companion.
char** g_argv = nullptr;
// Declared ahead of its definition because run_in_companion, and through it the kSubcommands
// table, needs it before the point where its body stands.
int run_companion(char** argv);
// image and imgfit run in bookdump-conv, which links the image libraries:
// bookdump itself starts without them.
int run_in_companion(int /*argc*/, char** /*argv*/) {
  // Ignores its own arguments on purpose. The dispatcher hands a subcommand argv + 2, which has
  // lost the program name and the subcommand name, while the companion needs both. For "bookdump
  // image a.png" the parameter starts at "a.png", but g_argv still holds "bookdump", "image",
  // "a.png" and the closing null. main sets g_argv before it dispatches; until then it is null.
  // This returns only when the companion could not be started.
  return run_companion(g_argv);
}

// One row of the dispatch table: main matches the name and calls the function, print_usage shows
// the help text. Both strings are literals that live as long as the program, so a row owns nothing
// and needs no cleanup.
struct Subcommand {
  // Compared whole and case-sensitively with argv[1], so abbreviations do not match. It must not
  // be null, since strcmp reads it for each row passed on the way to a match.
  const char* name;
  // Help text, starting with the name again. print_usage puts two spaces before it and a line feed
  // after it, so a text that spans lines has to indent its later lines itself, as the jsc row does
  // before its -load form.
  const char* usage;
  // Receives what follows the subcommand name: for "bookdump index book 5", argc is 2 and argv[0]
  // is "book". With nothing after the name argc is 0 and argv[0] is the closing null pointer, so a
  // function must check argc before it reads an argument. The result becomes the exit code of the
  // process.
  int (*run)(int argc, char** argv);
};

// Searched from the top, and printed in this order by the help. Names must be unique here and must
// not recur in kConverterSubcommands, because this table is searched first and would hide the
// other row. A new row is enough to make a subcommand both callable and listed. Three rows, image,
// imgfit and greyimage, go through run_in_companion instead of a function of their own. Adjacent
// literals are joined without a separator, so each piece of a split text must carry its own space
// at the break.
const Subcommand kSubcommands[] = {
    {"errline",
     "errline [--converter] KIND CODE [A [B [C]]]   one error-handler line "
     "(KIND error|warning|info; @text registers a name; --converter: the "
     "converter's handler, whose warnings take a fourth value D)",
     bookdump_errline},
    {"exth",
     "exth FILE                       EXTH items of record 0: TYPE LENGTH VALUE per item "
     "(decimal; VALUE \"TEXT\" when printable UTF-8, else 0x and lower-case hex)",
     bookdump_exth},
    {"datp",
     "datp FILE RECORD                the DATP set (position table) starting at RECORD: records "
     "R shift S width W entries N, then INDEX VALUE SUM per entry",
     bookdump_datp},
    {"md5", "md5                             MD5 digest of standard input, lower-case hex",
     bookdump_md5},
    {"conv",
     "conv FROM TO                    convert standard input between code pages "
     "(numbers: 1252, 65001 UTF-8, 65002 UTF-16, ...)",
     bookdump_conv},
    {"pdb",
     "pdb FILE                        record database: name=NAME type=TYPE creator=CRTR "
     "records=N, then INDEX SIZE ATTR UID per record (decimal; ATTR two lower-case hex "
     "digits; \\xHH for other bytes in texts)",
     bookdump_pdb},
    {"xmltext",
     "xmltext FILE                    text content of a markup file in UTF-8 (references "
     "decoded, CDATA unwrapped, line ends as LF), then a line feed",
     bookdump_xmltext},
    {"text",
     "text FILE                       decoded text of a book's main flow, in the book's "
     "own encoding, byte for byte",
     bookdump_text},
    {"sax",
     "sax FILE                        events of a UTF-8 XML file: start NAME, attr NAME=VALUE, "
     "text TEXT (inside the root element, adjacent runs joined, line ends as LF), "
     "end NAME; \\\\ and \\n for backslash and line feed",
     bookdump_sax},
    {"index",
     "index FILE N                    every entry of the index whose header is record N, in "
     "order: the key (UTF-8), then TAG=v1,v2,... for each tag present (decimal, tags "
     "ascending)",
     bookdump_index},
    {"ncx",
     "ncx FILE                        table-of-contents tree: two spaces of indent per "
     "level, the title, a tab, the position (decimal)",
     bookdump_ncx},
    {"v7parse",
     "v7parse [-buffer N] [-restart] FILE  entities of the book markup parser over a "
     "book's main flow or a .html/.htm file (in N-byte buffers): text|apart|cdata POS "
     "BYTES, space POS, tag POS CODE start|end|empty then attr CODE VALUE; \\\\ \\t "
     "\\n \\r escaped",
     bookdump_v7parse},
    {"jsc",
     "jsc [-name F] [-image OUT] FILE  compile a book script and list the compiled text: "
     "POS MNEMONIC OPERANDS per instruction, then decl, func and str lines; a parse "
     "error prints error CODE LINE COLUMN TOKEN; -image also writes the compiled image\n"
     "  jsc -load [-split N] IMAGE      load a compiled image (in two chunks cut at N) and "
     "list it",
     bookdump_jsc},
    {"query",
     "query FILE N REQUEST [--reverse]  keys matching a postfix request over the index "
     "whose header is record N (tokens: LIKE:p EQU:t ANAGRAM:t ISNULL:tag ISNOTNULL:tag "
     "IN:record KEYLIST:record:key:tag EVERYTHING NOTHING AND OR NOT), in order",
     bookdump_query},
    {"js",
     "js [-pause] [-asp] FILE          run a book script (-asp: a server-page template, its "
     "Response.Write printing) and print value TEXT or error CODE FUNCTION LINE MEMBER; "
     "-pause pauses after every instruction and resumes",
     bookdump_js},
    {"image",
     "image FILE                      an image as the kit decodes it: type T width W height H "
     "bpp B frames F grey G alpha A",
     run_in_companion},
    {"imgfit",
     "imgfit [-gif] [-keep-png] [-keep-jpeg] [-gif-alpha] KB IN OUT   convert IN to fit "
     "a limit of KB as for a book, write OUT: type T bytes N",
     run_in_companion},
    {"greyimage",
     "greyimage IN OUT.bmp [-dither NAME] [-lut N] [-rect X,Y,W,H] [-bands B,R] [-bits 8|4|1] "
     "[-sharpen R,AMOUNT,T]   the server's grey page image of a picture (NAME floyd, "
     "simplest, sierra, sierra4, bayer, bayer4; sharpened, then dithered, then reduced): "
     "bmp WIDTH HEIGHT BITS STRIDE LENGTH",
     run_in_companion},
    {"v7style",
     "v7style FILE                    tag stack with computed styles over a book's main "
     "flow or a .html/.htm file: push POS CODE DEPTH FIELDS..., attr CODE VALUE, "
     "state HEX, pop CODE (fixed style sheet: see the source)",
     bookdump_v7style},
    {"v7search",
     "v7search [-word] [-nocase] [-back] FILE PATTERN  every match in a book's main "
     "flow, a .html/.htm or a .txt file: START END per match from the start, or "
     "START per match from the end with -back",
     bookdump_v7search},
    {"writebook",
     "writebook [-v8] [-c 1|2|17480] [-cp 65001|1252] [-title T] [-dbname N] "
     "[-exth TYPE:TEXT]... [-breaks FILE] [-positions FILE] [-record FILE]... "
     "TEXT OUT   assemble one container version from TEXT's bytes (breaks: lines "
     "POSITION FLAG; positions: START LENGTH INDEX ENTRY; -record: a raw media "
     "record); prints the converter's messages, then result 0|1",
     bookdump_writebook},
    {"mkindex",
     "mkindex [-cp N] [-lang LCID] [-exact] [-spell] [-wild] [-strings] [-name NAME] "
     "LIST OUT   write one index into a new record database (LIST lines: LABEL, then "
     "tab-separated CODE=V1,V2,... with @TEXT a string and #K the label of line K); "
     "prints the converter's messages, then header RECORD and records N",
     bookdump_mkindex},
    {"mkdict",
     "mkdict [-cp N] LIST OUT   build a dictionary's indexes (LIST lines: index NAME, "
     "key NAME, entry LABEL, prop NAME KIND TEXT, keyref KEY WORD, infl FORM NAME, "
     "old FORM, extends ID NAME, default INDEX KEY) and write them into OUT; prints "
     "field OFFSET RECORD per record-0 field, then the converter's messages",
     bookdump_mkdict},
    {"hdcontainer",
     "hdcontainer [-res LIST] [-limit BYTES] [-nodownscale] OUT IMAGE...   build the "
     "resource-container database of the images at resource numbers 0, 1, ... (- skips "
     "one; LIST: WxH[:WxH]..., 600x800 by default) into OUT; prints info STRING, then "
     "result CODE",
     bookdump_hdcontainer},
    {"join",
     "join FRONT V8 [CONTAINER INFO]   join the version-8 container behind FRONT and end "
     "it (with the resource container CONTAINER and its info string, or the end-of-file "
     "record); prints the converter's messages, then result 0|1",
     bookdump_join},
    {"sdkopen",
     "sdkopen [-log LEVEL] FILE       a version-8 book as the content SDK opens it: part "
     "plain|combined BASE, header SIZE ENCODING VERSION FIRSTRES WORDMAP HDSTART, index TOC "
     "FRAG SKEL LOCMAP GUIDE NAMING, detail NAME VALUE per book field, cover INFO INDEX "
     "THUMB, result CODE (tab-separated; \\\\, \\t, \\n; -log: the SDK's messages on "
     "standard error)",
     bookdump_sdkopen},
    {"sdkexth",
     "sdkexth [-log LEVEL] FILE TYPE...  the SDK's five EXTH readers for each item TYPE: string "
     "CODE "
     "TEXT, uint CODE N, strings CODE TEXT..., uints CODE N..., bytes CODE LENGTH MD5",
     bookdump_sdkexth},
    {"sdkmeta",
     "sdkmeta [-log LEVEL] FILE ARG...  values of the book's metadata document: meta ARG "
     "CODE VALUE per ARG (a name, or ID:ATTR for an attribute of skeleton ID's spine entry)",
     bookdump_sdkmeta},
    {"sdkskel",
     "sdkskel [-log LEVEL] FILE       skel ID START LENGTH FRAGMENTS PARENT MD5 per skeleton, "
     "frag ID POSITION SKELETON SCOPESTART LENGTH TYPE MD5 XPATH per fragment walked from "
     "position 0, result CODE",
     bookdump_sdkskel},
    {"sdkfind",
     "sdkfind [-log LEVEL] FILE ARG...  at ARG CODE ID OFFSET: the fragment of a position or "
     "of a position URI",
     bookdump_sdkfind},
    {"sdkloc",
     "sdkloc [-log LEVEL] FILE p:N|l:N...  p N LOCATION, l N POSITION: the user locations",
     bookdump_sdkloc},
    {"sdkres",
     "sdkres [-log LEVEL] [-link PATH]... FILE  link CODE, res INDEX CODE LENGTH MD5 URI, flow N "
     "CODE LENGTH MD5, container ID FIDELITY, cres ID INDEX CODE LENGTH MIME MD5 URI, list ID "
     "URI, result CODE",
     bookdump_sdkres},
    {"sdkresout",
     "sdkresout [-log LEVEL] FILE NAME OUT [NAME OUT]...  writes each resource NAME (a "
     "\"brevel:\" name) to OUT: resource NAME LENGTH MIME, or missing NAME CODE",
     bookdump_sdkresout},
    {"srvcache",
     "srvcache FILE [-settings TEXT] [-element OUT] [-image OUT]  a render cache file of the "
     "server: magic TEXT, settings DIGEST, integrity DIGEST ok|bad|-, element RAW PACKED, "
     "image RAW PACKED, result hit|miss REASON (-settings: the render setting string to "
     "match; -element, -image: write the decompressed parts of a hit)",
     bookdump_srvcache},
    {"srvassemble",
     "srvassemble BOOK POSITION [COUNT] [-markers] [-list]  the server's assembly of COUNT "
     "fragments (0: to the skeleton's end) from the one holding POSITION into its skeleton; "
     "-list: insert ID POSITION INDEX FINAL LENGTH per fragment placed, errors N",
     bookdump_srvassemble},
    {"sdkwords",
     "sdkwords [-log LEVEL] [-map|-lex|-icu] [-same] [-range A B|-exact A B] FILE [POSITION]  "
     "word POSITION END LEADING TEXT per word from POSITION (by the word map, by lexing or by ICU "
     "in the book's language; -range: cut to A-B), exact CODE START END TEXT, result CODE",
     bookdump_sdkwords},
    {"sdkwordmap",
     "sdkwordmap [-log LEVEL] FILE    map N FLAGS MASK, entry START END LAST LEADING per entry of "
     "the word-break map, result CODE",
     bookdump_sdkwordmap},
    {"sdkv7words",
     "sdkv7words FILE                 word START END OFFSETS TEXT per word of a version-7 book "
     "(OFFSETS p:t,...), then back lines from the end, result CODE",
     bookdump_sdkv7words},
    {"sdktoc",
     "sdktoc [-log LEVEL] FILE        toc DEPTH POSITION LENGTH LEVEL CLASS LABEL per entry of the "
     "table of contents (author, description, masthead lines under it), stoc N LABEL CLASS and "
     "its tree per secondary table, loop ROW, result CODE",
     bookdump_sdktoc},
    {"sdkguide", "sdkguide [-log LEVEL] FILE      guide TYPE TITLE URI per guide item, result CODE",
     bookdump_sdkguide},
    {"sdkcover",
     "sdkcover [-log LEVEL] FILE      big HAS CODE URI, cover CODE LENGTH MD5, metares CODE TYPE "
     "VERSION",
     bookdump_sdkcover},
    {"sdkextract",
     "sdkextract [-log LEVEL] FILE A B [-words N|-exact]  content CODE START END TEXT: the words "
     "from A that end by B, N words from A, or the exact text of A-B",
     bookdump_sdkextract},
    {"sdklink", "sdklink [-log LEVEL] FILE LINK...  link LINK TYPE CODE POSITION per link",
     bookdump_sdklink},
};

// Subcommands that read with the converter's build of the framework: they
// run in the companion program bookdump-conv beside this one.
struct ConverterSubcommand {
  // Matched like the names in the first table, then passed on untouched as argv[1]. The companion
  // therefore has to know the subcommand under exactly this spelling; renaming it here alone would
  // break the hand-over.
  const char* name;
  // Used for the help only. Arguments are not checked against it in this program, so bad ones are
  // noticed, if at all, after the companion has taken over.
  const char* usage;
};

// These rows carry no function pointer because main treats them alike: a match hands the whole
// command line to run_companion. The table is consulted only after kSubcommands has given no
// match.
const ConverterSubcommand kConverterSubcommands[] = {
    {"tomeforge8",
     "tomeforge8 ARGUMENTS...         the converter's command line with the package build's "
     "version-8-only option: a plain version-8 container (name it with -o); the "
     "converter's messages and exit code"},
    {"opf",
     "opf FILE                        package document: item ID HREF TYPE PROPS per manifest "
     "item, spine IDREF HREF TYPE LINEAR, guide TYPE TITLE HREF, dc NAME ID VALUE, title "
     "MAIN-TITLE, output ASP KEEP-DIRS CONTENT-TYPE (tab-separated; \\\\, \\t, \\n)"},
    {"exthplan",
     "exthplan FILE.opf [0|1|2]       the package build's metadata and guide steps "
     "over a recorder (versions 7, 8 or both; random id TEST): title TEXT, dbname "
     "TEXT, exth TYPE HEX per text item, set NAME VALUE per write, guide V TYPE TITLE "
     "HREF, message KIND CODE, result 0|2 (tab-separated; \\\\, \\t, \\n)"},
    {"pagemap",
     "pagemap FILE                    PAGE record body: header VERSION MAPS METALEN, meta KEY "
     "VALUE per pair, then per map: map K WIDTH PAGES RANGES and page N OFFSET per page"},
    {"css",
     "css [-v7|-v8] [-fixed] [-edited OUT] FILE  rules the CSS engine reads from a style "
     "sheet under a recording context of that version: rule N SELECTORS, decl N PROPERTY "
     "VALUE ORDER IMPORTANT, class NAME NUMBER, stream N PATH, media N PATH, message KIND "
     "CODE PARAMS, result 0|1 (tab-separated; \\\\, \\t, \\n); -edited saves the "
     "edited text"},
    {"styles",
     "styles [-v7|-v8] [-fixed] [-markup] FILE  computed style of every element of a "
     "document styled with its own sheets: style N NAME ID FIELD=VALUE... (fields that "
     "differ from a new style), with -markup also markup N BS AS BE AE and attrs N "
     "NAME=VALUE...; last hidden 0|1 (tab-separated; \\\\, \\t, \\n)"},
    {"unpack",
     "unpack SOURCE                   what the importer unpacks from an EPUB, zip or folder: "
     "root RELPATH, type N, file RELPATH SIZE per file (sorted), message lines; the "
     "work folder is removed (tab-separated; \\\\, \\t, \\n)"},
    {"nav",
     "nav FILE toc|landmarks          tree of an EPUB 3 navigation document: DEPTH TYPE LABEL "
     "HREF per node in document order, message lines, result 0|1 (tab-separated; \\\\, "
     "\\t, \\n)"},
    {"ncxbuild",
     "ncxbuild FILE                   entries the table-of-contents builder makes of an NCX "
     "file: NAME DEPTH PARENT FIRST LAST LABEL SOURCE per entry in write order, message "
     "lines, result 0|1 (tab-separated; \\\\, \\t, \\n)"},
    {"make",
     "make FILE.opf [--execute]       make of an extended package: entry KIND ITEM-ID K ID "
     "HREF TYPE per make-table entry (K: the step's place among its item's steps, -1 "
     "for none), order ITEM-ID K per step to run; --execute runs them: built ITEM-ID K "
     "per step run, then result ok|failed (tab-separated; \\\\, \\t, \\n)"},
    {"v8cut",
     "v8cut [-size BYTES] [-simple] [-links] [-uncut FILE2] OUT FILE...  cut the files "
     "as version-8 files 0, 1, ... (-simple: pre-cut with qlv:fragment): the text stream "
     "to OUT (the uncut chain output to FILE2); file N PATH per file, frag SEQ INSERT "
     "OFFSET LENGTH FILENUM SELECTOR per fragment, skel LABEL START LENGTH COUNT per "
     "file, media N KIND PLACEHOLDER PATH per media item, regionmag 0|1, message KIND "
     "CODE PARAMS; -links patches OUT and prints anchor SEQ OFFSET "
     "FILE#NAME, link POS FILE#NAME URI, mediaid POS NAME URI; then length A "
     "(tab-separated; \\\\, \\t, \\n)"},
    {"srcpack",
     "srcpack INPUT OUT.zip           the sources archive of an HTML file, OPF package or "
     "folder, copied to OUT.zip: header HEX, file CATEGORY PSEUDONYM PATH per packed file, "
     "ref PSEUDONYM POSITION OLD NEW per rewritten reference, message lines "
     "(tab-separated; \\\\, \\t, \\n)"},
    {"v7build",
     "v7build [-body] [-scripts] [-special] [-cover PAGE IMAGE] [-index DB] OUT FILE...  the "
     "version-7 text stream of the files to OUT (-body writes the body start tag, -scripts "
     "keeps scripts for the hooks, -special writes comments and declarations, -index writes "
     "the build's indexes into the record database DB); file N PATH START END RESULT ERROR "
     "per file, then in stream order anchor OFFSET FILE#NAME ext|-, binding OFFSET LINE "
     "NAME, pagebreak OFFSET FLAG, link, media, onclick, frameset begin|end OFFSET CROSSABLE "
     "ADDITIVE, frame OFFSET NAME FLAGS SOURCE; with -index, index FIELD RECORD "
     "(tab-separated; \\\\, \\t, \\n)"},
    {"spineres",
     "spineres OPF OUT [IDREF=N ...]  the version-8 spine resource of a package with the "
     "skeleton numbers given: the block to OUT, its header text printed"},
    {"svgconv",
     "svgconv OUTDIR FILE...          SVG conversion of each SVG file, or of the inline svg "
     "of each content file through the version-8 chain, under a recording context: every "
     "registered stream to OUTDIR/K; stream K NAME MIME BYTES per registration, ref FILE "
     "OLD NEW per rewritten reference, message KIND CODE PARAMS; exit 1 when a file gave "
     "no stream (tab-separated; \\\\, \\t, \\n)"},
    {"gen",
     "gen [-v8] SCRIPT OUT            one build of one version from a script (one operation "
     "per line: title, file, text, stream, anchor REF KIND VALUE START END, extanchor, "
     "pagebreak, frameset CROSSABLE ADDITIVE, endframeset, frame NAME DISPLAY BREADTH UNIT "
     "TEXT, form, widget, endform, guide TITLE TYPE HREF, start REF, media PATH; "
     "tab-separated) generated into OUT: message KIND CODE PARAMS, result 0|1|2"},
    {"clean",
     "clean [-plain] [-hyphenate LCID] FILE  the document as the HTML cleaner writes it "
     "(tag repair, or kept tags with -plain; soft hyphens for the language LCID) on "
     "standard output, the converter's message lines on standard error"},
    {"assemble",
     "assemble [-v7] [-pagebreak] OUT ITEM...  one content assembler of version 8 (or 7) "
     "over the items (a path, or image:PATH for an image page), its text stream to OUT: "
     "item N KIND START END RESULT per item, anchor PATH KIND RECORD START END per "
     "version-7 anchor record, message KIND CODE PARAMS (tab-separated; \\\\, \\t, \\n)"},
    {"imageonly",
     "imageonly [-tidy] PAGE IMAGE    1 when the page shows nothing but the image (its one "
     "image element, or the one background image of its styles; cleaned by the converter's "
     "loader, or by HTML Tidy with -tidy), else 0"},
};

// Writes the help for both tables and leaves the exit code to the caller. It is built from the
// same rows that main searches, so the list cannot drift from the names that are accepted.
void print_usage(FILE* out) {
  std::fprintf(out, "usage: bookdump SUBCOMMAND ARGS...\n");
  // The text is an argument of the format, not the format itself, so a percent sign in a usage
  // string would be printed as it is.
  for (const Subcommand& s : kSubcommands) std::fprintf(out, "  %s\n", s.usage);
  // Same layout as the rows above: the help does not show which subcommands run in another
  // program.
  for (const ConverterSubcommand& s : kConverterSubcommands) std::fprintf(out, "  %s\n", s.usage);
}

// Replaces this process by bookdump-conv with the same arguments; returns
// only on failure.
int run_companion(char** argv) {
  // readlink cuts a longer path short without reporting an error, so the buffer takes the
  // platform's path limit.
  char self[PATH_MAX];
  // The link names the running executable whatever the current directory, PATH or argv[0] say, and
  // it names the real file when bookdump was started through a symbolic link, so the companion is
  // looked for beside that real file. readlink adds no terminator; asking for one byte less than
  // the buffer keeps a place for it.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  // readlink gives -1 on failure, for instance where /proc is not mounted. The test must come
  // before the terminator is stored, since self[n] would then lie in front of the buffer.
  if (n <= 0) {
    std::fprintf(stderr, "bookdump: cannot find its own program\n");
    return 1;
  }
  // n is at most sizeof(self) - 1, so this index is inside the array. The string built next reads
  // up to this null.
  self[n] = 0;
  std::string companion(self);
  // Keeps the directory with its slash and swaps the file name. For "/opt/x/bookdump" the last
  // slash is at 6, so 7 characters stay and the result is "/opt/x/bookdump-conv". Without a slash
  // rfind gives npos, adding 1 wraps to 0, and the bare name is left.
  companion = companion.substr(0, companion.rfind('/') + 1) + "bookdump-conv";
  // On success this never returns: the companion takes over the process with its open standard
  // streams, and its exit code is what the caller of bookdump sees. Text still held in stdio
  // buffers would be lost, so anything printed to standard output before this point has to be
  // flushed first. execv does not search PATH, and it needs the null that ends argv, which the
  // array given to main has.
  execv(companion.c_str(), argv);
  // Reached only when execv failed, for example because the companion was not built or may not be
  // executed. The full path is shown so that the user can see where it was expected.
  std::fprintf(stderr, "bookdump: cannot start %s\n", companion.c_str());
  // Travels back through main as the exit code: 1 for a failure to run, as against 2 for a wrong
  // command line.
  return 1;
}

}  // namespace

// Picks the subcommand by argv[1] alone, so an option placed before the name is taken for an
// unknown subcommand. The exit code is 2 when no name is given or none matches, otherwise whatever
// the subcommand or the companion returns.
int main(int argc, char** argv) {
  // Large markup files are parsed into trees of many small blocks.
  f_advise_huge_heap();
  // Must come before the dispatch below, because run_in_companion has no other way to reach the
  // first two arguments. Only the pointer is kept; the array lasts until the program ends.
  g_argv = argv;
  // Guards the reads of argv[1] further down: with argc 1 it is the closing null pointer, which
  // strcmp must not be given.
  if (argc < 2) {
    // The help goes to standard error, so a pipe or file that collects standard output stays empty
    // after a wrong call.
    print_usage(stderr);
    return 2;
  }
  // Removes the program name and the subcommand name: for "bookdump exth book", s.run gets argc 1
  // and argv[0] "book". argc is at least 2 here, so the count cannot go below 0.
  for (const Subcommand& s : kSubcommands)
    if (std::strcmp(argv[1], s.name) == 0) return s.run(argc - 2, argv + 2);
  // Unlike the loop above, this passes argv from its start, because the companion begins as a
  // program of its own and expects a full command line.
  for (const ConverterSubcommand& s : kConverterSubcommands)
    if (std::strcmp(argv[1], s.name) == 0) return run_companion(argv);
  // Repeats the name as typed, ahead of the long help text, so that a misspelling can be told from
  // a missing subcommand.
  std::fprintf(stderr, "bookdump: unknown subcommand '%s'\n", argv[1]);
  print_usage(stderr);
  // The same code as for a missing subcommand, and the one that subcommands such as index and js
  // return for bad usage, so a script can tell a wrong call from a failed one.
  return 2;
}
