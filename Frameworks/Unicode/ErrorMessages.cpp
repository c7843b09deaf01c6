// Message texts of the error handler, as constant data: one text per code
// that has one, indexed by code, null where a code has no text. A message
// line begins with the text of its code and ErrorHandler appends the values
// after it, so texts ending in a blank or ": " expect a value on the same
// line, and a few warning texts carry their own line feed.
#include "Unicode/ErrorMessages.h"

const char* const kgFragmentTexts[kFragmentTextCount] = {
    "\r\n",    // kFragCrlf
    "line: ",  // kFragLine
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",                  // kFragDigit0 + d
    "       ",            // kFragSpaces7
    "     ",              // kFragSpaces5
    "  ",                 // kFragSpaces2
    " ",                  // kFragSpace1
    " in file: ",         // kFragInFile
    " Index name: ",      // kFragIndexName
    " Key type: ",        // kFragKeyType
    "URL: ",              // kFragUrl
    "Error(internet): ",  // kFragInternet
    "%",                  // kFragPercent
    ".",                  // kFragDot
    " bytes ",            // kFragBytes
    " entries ",          // kFragEntries
    " records ",          // kFragRecords
    "\"",                 // kFragQuote
    "KB",                 // kFragKB
    "MB",                 // kFragMB
    " in pattern: ",      // kFragInPattern
    " plugin: ",          // kFragPlugin
    "<",                  // kFragLess
    ">",                  // kFragGreater
};

const char* const kgErrorTexts[306] = {
    /*   0 */ nullptr,
    /*   1 */ "Error(core): User canceled action.",
    /*   2 */ nullptr,
    /*   3 */ "Error(core): Failed memory allocation in class String.",
    /*   4 */ "Error(core): Failed self_check in class String.",
    /*   5 */ "Error(core): Unknown error in class String.",
    /*   6 */ "Error(core): Text encoding not supported.",
    /*   7 */ "Error(core): Could not access file.",
    /*   8 */ "Error(core): Trying to access characters out of a string.",
    /*   9 */
    "Error(core): The text encoding is not set, but the operation needs it (MBCS "
    "string).",
    /*  10 */
    "Error(core): Failed conversion to unicode. The resulting string may contain "
    "wrong characters.",
    /*  11 */ "Error(core): Cannot concatenate strings. Incoherent encodings.",
    /*  12 */ nullptr,
    /*  13 */ nullptr,
    /*  14 */ "Error(core): Failed memory allocation in class Storage.",
    /*  15 */ "Error(core): Failed self_check in class Storage.",
    /*  16 */ "Error(core): Unknown error in class Storage.",
    /*  17 */ nullptr,
    /*  18 */ nullptr,
    /*  19 */ "Error(parsing): Requested XML node does not exist in memory.",
    /*  20 */ "Error(parsing): Invalid or missing XML tag name.",
    /*  21 */ "Error(parsing): Invalid attribute name.",
    /*  22 */ "Error(parsing): Failed self_check in class XmlParser.",
    /*  23 */ "Error(parsing): Could not access file.",
    /*  24 */ "Error(parsing): Unknown error in class XmlParser.",
    /*  25 */ "Error(parsing): Closing an unknown node.",
    /*  26 */ "Error(parsing): End of HTML-style comment not found.",
    /*  27 */ "Error(parsing): End of <![CDATA[ tag not found.",
    /*  28 */ "Error(parsing): The string to parse has errors. Parsing aborted.",
    /*  29 */ "Error(parsing): Could no load template file for parsing.",
    /*  30 */
    "Error(parsing): Error when creating a new XML node, attribute, text or comment "
    "or when filling an attribute value.",
    /*  31 */ nullptr,
    /*  32 */ nullptr,
    /*  33 */ "Error(DTD): Closing an unmatched tag which is not end tag optional in the DTD.",
    /*  34 */ "Error(DTD): Opening an element not defined in the DTD.",
    /*  35 */ "Error(DTD): Opening an element on an invalid parent.",
    /*  36 */ "Error(DTD): Closing node that was not opened.",
    /*  37 */ "Error(DTD): Closing of a node is out of order.",
    /*  38 */ nullptr,
    /*  39 */ nullptr,
    /*  40 */ "Error(rendering): Syntax error in XSL request.",
    /*  41 */ "Error(rendering): Parenthesis or brackets error while parsing XSL request.",
    /*  42 */ "Error(rendering): Expected an identifier after # sign in XSL request sbscript.",
    /*  43 */ "Error(rendering): Unexpected end of string while parsing XSL request.",
    /*  44 */ "Error(rendering): Using undefined loop index an XSL request subscript.",
    /*  45 */
    "Error(rendering): Failed self_check in class XslParser because of faulty XSL "
    "request nodes.",
    /*  46 */ nullptr,
    /*  47 */ nullptr,
    /*  48 */ "Error(rendering): Index attribute has no parent node.",
    /*  49 */ nullptr,
    /*  50 */ nullptr,
    /*  51 */
    "Error(rendering): Using an XSL request feature that is not implemented in the "
    "current version.",
    /*  52 */ "Error(rendering): Unknown error while executing an XSL request.",
    /*  53 */ nullptr,
    /*  54 */ nullptr,
    /*  55 */ "Error(rendering): Could not load XSL rendering template file.",
    /*  56 */
    "Error(rendering): Cannot execute node because it does not exist or is not "
    "executable.",
    /*  57 */ "Error(rendering): Unknown error while executing XSL rendering template.",
    /*  58 */ "Error(rendering): Absolute url composition error.",
    /*  59 */ nullptr,
    /*  60 */ nullptr,
    /*  61 */ "Error(core): Unknown error in class ThreadManager.",
    /*  62 */ "Error(core): The thread manager has been passed a NULL task pointer.",
    /*  63 */ "Error(core): Wait for synchronisation objects failed.",
    /*  64 */ nullptr,
    /*  65 */ nullptr,
    /*  66 */ "Error(extraction): Failed memory allocation in class ExtractionEngine.",
    /*  67 */ "Error(extraction): Could not load XML extraction template file.",
    /*  68 */ "Error(extraction): Unknown error in class ExtractionEngine.",
    /*  69 */ "Error(extraction): Wrong selector in current HTML page.",
    /*  70 */ nullptr,
    /*  71 */ "Error(extraction): URL parameter not found (and needed)",
    /*  72 */ "Error(extraction): Missing mandatory <BEGIN> argument.",
    /*  73 */ "Error(extraction): Missing mandatory <END> argument.",
    /*  74 */
    "Error(extraction): This action cannot be executed before an HTML page has been "
    "loaded with a \"follow\" action.",
    /*  75 */ "Error(extraction): Iteration set not found.",
    /*  76 */ "Error(extraction): Missing mandatory <BLOCKS> argument.",
    /*  77 */ "Error(extraction): wrong \"from\" parameter for an iteration.",
    /*  78 */ "Error(extraction): wrong \"max\" parameter for an iteration.",
    /*  79 */ "Error(extraction): Absolute url composition error.",
    /*  80 */ "Error(extraction): Nodes owning an action=\"section\" cannot be nested.",
    /*  81 */ "Error(extraction): Failed writing data to output XML file.",
    /*  82 */ nullptr,
    /*  83 */ nullptr,
    /*  84 */ "Error(extraction): Failed writing data to output XML file.",
    /*  85 */ "Error(extraction): Failed writing data dowloaded by an action=\"get\".",
    /*  86 */ "Error(extraction): Waiting for a threaded task failed.",
    /*  87 */ "Error(extraction): Error while rescheduling threaded tasks.",
    /*  88 */ "Error(extraction): No active internet connection.",
    /*  89 */ "Error(extraction): Failed memory allocation in class Extractor.",
    /*  90 */
    "Error(extraction): Could not load XML extraction template file because of "
    "errors. Execution aborted.",
    /*  91 */ "Error(extraction): Errors occured while executing XML extraction template.",
    /*  92 */
    "Error(extraction): Fatal errors occured while executing XML extraction "
    "template. Execution aborted.",
    /*  93 */ "Error(extraction): Current HTML page has errors.",
    /*  94 */
    "Error(extraction): No filename specified for picture downloaded with "
    "action=\"get\".",
    /*  95 */
    "Error(extraction): Error(s) occured while parsing external XML included with "
    "action=\"include\".",
    /*  96 */ "Error(extraction): Unknown error in class Extractor",
    /*  97 */ nullptr,
    /*  98 */ nullptr,
    /*  99 */ nullptr,
    /* 100 */
    "Error(rendering): Filename radix not specified when adding a datasource to the "
    "XSL rendering engine.",
    /* 101 */ "Error(rendering): No XML data to render in the XSL rendering engine.",
    /* 102 */ "Error(rendering): Could not load any XML data files.",
    /* 103 */ "Error(rendering): Errors while loading XSL rendering template file.",
    /* 104 */
    "Error(rendering): Could not load XSL rendering template file because of errors. "
    "Execution aborted.",
    /* 105 */ "Error(rendering): Errors occured while executing XSL rendering template.",
    /* 106 */ "Error(rendering): A fatal error occured while executing XSL rendering template.",
    /* 107 */ "Error(rendering): Could not write output HTML file.",
    /* 108 */ nullptr,
    /* 109 */ nullptr,
    /* 110 */
    "Error(numbered block parser): unmatched '{', end of string reached before '{' "
    "was closed.",
    /* 111 */ "Error(numbered block parser): unmatched '{', while skipping path.",
    /* 112 */
    "Error(numbered block parser): unmatched '(', end of string reached before '(' "
    "was closed.",
    /* 113 */ "Error(numbered block parser): '(' expected.",
    /* 114 */ "Error(numbered block parser): identifier expected.",
    /* 115 */ "Error(numbered block parser): inclusion specifier expected.",
    /* 116 */ nullptr,
    /* 117 */ nullptr,
    /* 118 */ "Invalid URL syntax.",
    /* 119 */ "URL syntax is valid but there is some other problem.",
    /* 120 */ "Proxy asking for username/password.",
    /* 121 */ "Insufficient disk space for storing temporary files.",
    /* 122 */ "Invalid HTTP header.",
    /* 123 */ "Unknown error in class WebConnector.",
    /* 124 */ "File not found on server.",
    /* 125 */ "Server needs username/password.",
    /* 126 */ "Server not found.",
    /* 127 */ "HTTP requests are disabled.",
    /* 128 */ "Timeout.",
    /* 129 */ "Server not available (425).",
    /* 130 */ "File not downloaded because it was not modified.",
    /* 131 */ nullptr,
    /* 132 */ nullptr,
    /* 133 */ "Error(configuration): No active internet connection.",
    /* 134 */ "Error(configuration): Invalid configuration file.",
    /* 135 */ "Error(configuration): Could not find configuration file.",
    /* 136 */ "Error(configuration): Failed memory allocation in class WebCompConfiguration.",
    /* 137 */ nullptr,
    /* 138 */ nullptr,
    /* 139 */ nullptr,
    /* 140 */ nullptr,
    /* 141 */ "Error(communication): Directional pipe lost connection.",
    /* 142 */ "Error(communication): Each end of the pipe wants to send or receive.",
    /* 143 */ nullptr,
    /* 144 */ nullptr,
    /* 145 */ "Error(Rez compiler): memory allocation failed.",
    /* 146 */ nullptr,
    /* 147 */ "Error(Rez parser): resource pictures or binaries can be 65635 bytes max.",
    /* 148 */ "Error(Rez parser): resource picture format not supported.",
    /* 149 */ "Error(Rez parser): could not load file.",
    /* 150 */ "Error(Rez compiler): could not create file.",
    /* 151 */ "Error(Rez compiler): could not write to file.",
    /* 152 */ "Error(Rez compiler): could not access output database.",
    /* 153 */ nullptr,
    /* 154 */ nullptr,
    /* 155 */ "Error(Rez parser): expected an equal sign in a resource id declaration.",
    /* 156 */ "Error(Rez parser): \"big\" or \"little\" keyword expected here.",
    /* 157 */ "Error(Rez parser): number expected here.",
    /* 158 */ "Error(Rez parser): resource identifier expected here.",
    /* 159 */ "Error(Rez parser): missing \"end of resource\" marker.",
    /* 160 */ "Error(Rez parser): expected filename in double quotes.",
    /* 161 */
    "Error(Rez parser): text encoding conversion failed. The requested codepage is "
    "probably not installed on your system.",
    /* 162 */ "Error(Rez parser): generated header is not coherent with reference header.",
    /* 163 */ nullptr,
    /* 164 */ nullptr,
    /* 165 */ nullptr,
    /* 166 */ "Error(htmlparser): No BODY tag found in content file.",
    /* 167 */ nullptr,
    /* 168 */ nullptr,
    /* 169 */ "Error(opfparser): No MANIFEST tag found in opf file",
    /* 170 */ "Error(opfparser): No SPINE tag found in opf file",
    /* 171 */ "Error(opfparser): No DC-METADATA tag found in opf file",
    /* 172 */ "Error(opfparser): the id in the spine does not match any item in the manifest: ",
    /* 173 */ nullptr,
    /* 174 */ nullptr,
    /* 175 */ "Error(tavogen): content file not found",
    /* 176 */ "Error(tavogen): tag <BODY> not found in the content file",
    /* 177 */ "Error(tavogen): CSS file not found",
    /* 178 */ "Error(tavogen): audio file not found",
    /* 179 */ "Error(tavogen): the maximum number of unique images has been reached",
    /* 180 */ nullptr,
    /* 181 */ "Error(tavogen): image file is corrupted",
    /* 182 */
    "Error(tavogen): can not write to output file. Check it is not already opened in "
    "the Quillstave Reader Emulator.",
    /* 183 */ "Error(tavogen): could not open file:",
    /* 184 */
    "Error(tavogen): cannot create the temp file. Please check there is enough disk "
    "space.",
    /* 185 */
    "Error(tavogen): The book title was not set. Please call the set_book_title() "
    "function.",
    /* 186 */ "Error(tavogen): unknown error while building index.",
    /* 187 */ "Error(tavogen): Two <idx:entry> tags cannot have the same id.",
    /* 188 */ "Error(tavogen): Failed merging child document:",
    /* 189 */ "Error(tavogen): Text encoding conversion failed.",
    /* 190 */ "Error(tavogen): Source file is not valid UTF8.",
    /* 191 */ "Error(tavogen): Could not unpack ePub file",
    /* 192 */ nullptr,
    /* 193 */ nullptr,
    /* 194 */
    "Error(tavogen): nested entries (<idx:entry> in <idx:entry>) and short entries "
    "(<idx:short>) are incompatible.",
    /* 195 */
    "Error(tavogen): Unnamed subentry: <idx:subentry> taggs must have a \"name\" "
    "attribute.",
    /* 196 */
    "Error(tavogen): Mandatory \"extends\" attribute missing. External subentries "
    "must be linked to an entry.",
    /* 197 */
    "Error(tavogen): The <idx:string> tag must have both \"name\" and \"value\" "
    "attributes.",
    /* 198 */
    "Error(tavogen): Property name error: the name is already used (by idx:key, "
    "idx:subentry or idx:string) or is a reserved word (recordset property).",
    /* 199 */
    "Error(tavogen): property type mismatch. This property was previously defined in "
    "this table with another type.",
    /* 200 */
    "Error(tavogen): Two <idx:ext-subentry> tags with the same name cannot reference "
    "the same entry.",
    /* 201 */
    "Error(tavogen): \"spell\" or \"wild\" attributes are not consistent with the "
    "first entry of this table.",
    /* 202 */ "Error(tavogen): DTD imposes that tag is non empty.",
    /* 203 */ "Error(aspparser): ASP ending tag '%>' is missing, opened at",
    /* 204 */
    "Error(aspparser): ASP first line should be like <%@ Language=JavaScript "
    "Codepage=charset %>",
    /* 205 */ "Error(tavogen): A syntax error has been found in the format label",
    /* 206 */
    "Error(tavogen): Inconsistent exact=\"yes\" usage on <idx:key>. Keys of the same "
    "name must all have the same \"exact\" setting.",
    /* 207 */ nullptr,
    /* 208 */
    "Error(tavogen): key limit reached: a foreign key may be used in at most 16 "
    "different indexes.",
    /* 209 */
    "Error(tavogen): property limit reached: an index entry can contain at most 32 "
    "named properties (<idx:subentry> or <idx:string>).",
    /* 210 */
    "Error(tavogen): external subentry limit reached: an index entry can be "
    "referenced by at most 8 different external subentries <idx:ext-subentry>.",
    /* 211 */
    "Error(tavogen/medic_interact): Failed to build the medical interactions "
    "database. Aborting.",
    /* 212 */
    "Error(tavogen): Language not specified in metadata. The dc:Language field is "
    "mandatory. Aborting.",
    /* 213 */
    "Error(tavogen): Language not recognized in metadata. The dc:Language field is "
    "mandatory. Aborting.",
    /* 214 */ "Error(tavogen): Could not create the child document directory.",
    /* 215 */ "Error(tavogen): Could not open child file (has it been built?).",
    /* 216 */ "Error(tavogen): A child document wth the same ID already encountered previously.",
    /* 217 */ "Error(tavogen): Could not copy child document to the child document directory.",
    /* 218 */ "Error(tavogen): Could not open copied child file for writing.",
    /* 219 */ "Error(tavogen): Child document version must be at least FFV_4.",
    /* 220 */ "Error(tavogen): Error(s) occured while writing the indexes of a child document.",
    /* 221 */ "Error(tavogen): Error(s) occured while merging the indexes of child document.",
    /* 222 */ "Error(tavogen): Not enough memory.",
    /* 223 */ "Error(tavogen): Frameset/frame tag forbidden in sub-frames, headers/footers.",
    /* 224 */
    "Error(tavogen): Too much text in book (limited to 3 993 600 000 uncompressed "
    "bytes).",
    /* 225 */
    "Error(tavogen): global script functions names must be unique among whole "
    "publication. Following function name was already used: ",
    /* 226 */ "Error(tavogen): <script> tag cannot be used in slave-frames.",
    /* 227 */ "Error(tavogen): internal error: could not write trailing bytes.",
    /* 228 */
    "Error(tavogen): index with no name is not the default lookup index. Name all "
    "your indexes and use <DefaultLookupIndex> in the .OPF",
    /* 229 */
    "Error(tavogen): key with no name is not the default lookup key. Name all your "
    "keys and use <DefaultLookupKey> in the .OPF",
    /* 230 */ "Error(tavogen): Fatal indexing errors: aborting.",
    /* 231 */ "Error(tavogen): Not enough contiguous memory.",
    /* 232 */
    "Error(tavogen): Too much metadata. Metadata information (excluding cover) is "
    "limited to 30KB per book.",
    /* 233 */ "Error(tavogen): The table of content could not be built.",
    /* 234 */ "Error(tavogen): Hyperlink not resolved in toc:",
    /* 235 */ "Error(tavogen): TOC section scope is not included in the parent chapter:",
    /* 236 */ nullptr,
    /* 237 */ "Error(index build): master record overflow (max=64k): aborting index build.",
    /* 238 */
    "Error(index build): single entry exceeds record size (max=64k): aborting index "
    "build.",
    /* 239 */ "Error(index build): data value too large (max is 30 bits).",
    /* 240 */ "Error(index build): could not create new record: aborting index build.",
    /* 241 */ "Error(index build): internal error: wrong link in index: cannot resolve it.",
    /* 242 */
    "Error(index build): overflowing character table in UNICODE: in indexes, you can "
    "use a total of 256 different characters from the following unicode ranges: "
    "U+0000-U+02FF(latin), U+3000-U+30FF(kana), U+FF00-U+FF9F(alt. width latin+kana).",
    /* 243 */ "Error(index build): internal error during index build.",
    /* 244 */ nullptr,
    /* 245 */ nullptr,
    /* 246 */
    "Error(tavogen/compress): Huffman code exceeds 32 bits: advanced compression "
    "impossible.",
    /* 247 */
    "Error(tavogen/compress): Dictionary with too many recursions (input too "
    "redundant with \"ab...yz\" patterns with sliding cut probably).",
    /* 248 */ "Error(tavogen/compress): Advanced compression failed consistency test",
    /* 249 */
    "Error(tavogen/compress): Access to temporary file of computed Huffman codes "
    "failed: aborting",
    /* 250 */ nullptr,
    /* 251 */ nullptr,
    /* 252 */ "Error(xmlmake): Failed memory allocation",
    /* 253 */ "Internal Error(xmlmake): bad text request returns several text nodes.",
    /* 254 */ "Error(xmlmake): could not build item ",
    /* 255 */ "Error(xmlmake): could not find dependencies for item ",
    /* 256 */ "Error(xmlmake): Dependencies found but no product for item ",
    /* 257 */ "Error(xmlmake): Product(=output) has no file associated for ",
    /* 258 */ "Error(xmlmake): Dependency should have one exactly of file or id for ",
    /* 259 */ "Error(xmlmake): Same product(=output) for several items, file is ",
    /* 260 */ "Error(xmlmake): Bad dependency on ",
    /* 261 */ "Error(xmlmake): Could not find build order, following product may cycle: ",
    /* 262 */ "Error(xmlmake): Could not load plugin ",
    /* 263 */ "Error(xmlmake): Item or process id already used: ",
    /* 264 */ nullptr,
    /* 265 */ "Error(xmlmake): Bad process id (not a process or not a valid id): ",
    /* 266 */ "Error(xmlmake): Patterns use must contain at most one star: ",
    /* 267 */ "Error(xmlmake): Pattern definition must contain one star: ",
    /* 268 */ "Error(xmlmake): Pattern definition does not match attribute value: ",
    /* 269 */ "Error(xmlmake plugin): ",
    /* 270 */ "Error(xmlmake): plugin id is missing (or bad process) for item ",
    /* 271 */ "Error(xmlmake): xmlmake unsupported on this platform ",
    /* 272 */ nullptr,
    /* 273 */ nullptr,
    /* 274 */ "Error(xmlguigen): failed to load data",
    /* 275 */ "Error(xmlguigen): could not create MSXML document",
    /* 276 */ "Error(xmlguigen): HTML resource was not found",
    /* 277 */ nullptr,
    /* 278 */ nullptr,
    /* 279 */ "Error(javascript): string was not closed correctly (before end of line)",
    /* 280 */ "Error(javascript): closing curly brace missing",
    /* 281 */
    "Error(javascript): function prefix 'f_' is missing function may collide with "
    "Quillstave DOM",
    /* 282 */ "Error(javascript): a javascript comment opened with /* was not closed",
    /* 283 */ "Error(javascript): function argument list is not closed",
    /* 284 */ nullptr,
    /* 285 */ nullptr,
    /* 286 */ nullptr,
    /* 287 */ nullptr,
    /* 288 */ nullptr,
    /* 289 */ nullptr,
    /* 290 */ nullptr,
    /* 291 */ nullptr,
    /* 292 */ nullptr,
    /* 293 */ nullptr,
    /* 294 */ nullptr,
    /* 295 */ nullptr,
    /* 296 */ nullptr,
    /* 297 */ nullptr,
    /* 298 */ nullptr,
    /* 299 */ nullptr,
    /* 300 */ nullptr,
    /* 301 */ nullptr,
    /* 302 */ nullptr,
    /* 303 */ nullptr,
    /* 304 */ nullptr,
    /* 305 */ nullptr,
};

const char* const kgWarningTexts[161] = {
    /*   0 */ nullptr,
    /*   1 */ nullptr,
    /*   2 */ "Warning(core): Cannot read past end of string (or before empty string).",
    /*   3 */ "Warning(core): String conversion was inexact.",
    /*   4 */ nullptr,
    /*   5 */ "Warning(core): Popping empty stack: default object returned.",
    /*   6 */ "Warning(Storage): Storage trying to allocate ",
    /*   7 */ nullptr,
    /*   8 */ "Warning(parsing): Attribute has no value.",
    /*   9 */ "Warning(parsing): Unclosed XML node(s) above.",
    /*  10 */ "Warning(parsing): Closing an unknown node.",
    /*  11 */ "Warning(parsing): No text encoding found.",
    /*  12 */ "Warning(parsing): Found an unsupported text encoding.",
    /*  13 */ "Warning(parsing): Panic while parsing a single HTML node.",
    /*  14 */ "Warning(parsing): Expected > after </name but did not get it.",
    /*  15 */ "Warning(parsing): Invalid attribute name.",
    /*  16 */ nullptr,
    /*  17 */ nullptr,
    /*  18 */ "Warning(DTD): Opening implicit parent.",
    /*  19 */ "Warning(DTD): Closing an unmatched tag which is end tag optional in the DTD.",
    /*  20 */ nullptr,
    /*  21 */ nullptr,
    /*  22 */ "Warning(rendering): XSL instruction has no select attribute (and needs one).",
    /*  23 */
    "Warning(rendering): An XSL request returned a collection of nodes when just one "
    "was needed.",
    /*  24 */ "Warning(rendering): Unknown XSL instruction (ignored).",
    /*  25 */ nullptr,
    /*  26 */ nullptr,
    /*  27 */
    "Warning(core): The thread manager has been asked to wait for some threads but "
    "there was nothing to wait for.",
    /*  28 */ nullptr,
    /*  29 */ nullptr,
    /*  30 */
    "Warning(extraction): action=\"iterate\" did not iterate because there was "
    "nothing to iterate on.",
    /*  31 */ "Warning(extraction): action=\"follow\" downloaded a page that was not used.",
    /*  32 */
    "Warning-serious(extraction): empty section. The part of the eNews corresponding "
    "to this section will not be built.",
    /*  33 */
    "Warning-serious(extraction): section not executed. The part of the eNews "
    "corresponding to this section will not be built.",
    /*  34 */ "Warning(extraction): Ignored action. See action pairing rules.",
    /*  35 */ "Warning(extraction): Ignored action. Previous action aborted the whole set.",
    /*  36 */ "Warning(extraction): Unknown action (ignored).",
    /*  37 */ "Warning(extraction): Unable to find anchor in HTML page. Resetting to top of page.",
    /*  38 */ nullptr,
    /*  39 */ nullptr,
    /*  40 */ "Warning(extraction): Failed HTTP request.",
    /*  41 */
    "Warning(extraction): The text encoding found does not match the encoding of the "
    "template file. Some characters may be lost.",
    /*  42 */ "Warning(extraction): Unknown text encoding. Using encoding of template file.",
    /*  43 */ nullptr,
    /*  44 */ nullptr,
    /*  45 */ "Warning(rendering): Could not load part of XML data.",
    /*  46 */ nullptr,
    /*  47 */ nullptr,
    /*  48 */ "Warning(web): Too many redirections.",
    /*  49 */ nullptr,
    /*  50 */ nullptr,
    /*  51 */ "Warning(communication): Lost connection to device.",
    /*  52 */ "Warning(communication): Canceled.",
    /*  53 */ nullptr,
    /*  54 */ nullptr,
    /*  55 */ "Warning(communication): Could not create file for database loaded from device.",
    /*  56 */ nullptr,
    /*  57 */ nullptr,
    /*  58 */
    "Warning(cssparser): invalid character found when parsing a declaration part of "
    "the CSS",
    /*  59 */ "Warning(cssparser): the at rules (starting with @) are ignored",
    /*  60 */ nullptr,
    /*  61 */ nullptr,
    /*  62 */ nullptr,
    /*  63 */ nullptr,
    /*  64 */ nullptr,
    /*  65 */ nullptr,
    /*  66 */
    "Warning(opfparser): the source media type is unknown, defaulting to "
    "text/x-oeb1-document",
    /*  67 */ nullptr,
    /*  68 */ nullptr,
    /*  69 */ "Warning(tavogen): Hyperlink not resolved:",
    /*  70 */ "Warning(tavogen): Some hyperlinks could not be resolved.",
    /*  71 */ "Warning(tavogen): The start reading location could not be resolved.",
    /*  72 */ "Warning(tavogen): encountered an empty \"idx:key\" tag.",
    /*  73 */ "Warning(tavogen): Missing value attribute on <idx:iform> tag.",
    /*  74 */ "Warning(tavogen): No inflections found in inflections group tag <idx:infl>.",
    /*  75 */
    "Warning(tavogen): encountered an \"idx:entry\" definition without an "
    "\"idx:orth\" parameter.",
    /*  76 */ "Warning(tavogen): Image has been resized:",
    /*  77 */ "Warning(tavogen): image file not specified",
    /*  78 */ "Warning(tavogen): image file not found",
    /*  79 */ "Warning(tavogen): media file not found",
    /*  80 */ "Warning(tavogen): image file format not supported",
    /*  81 */ "Warning(tavogen): Image invalid and was not built with the book : ",
    /*  82 */ "Warning(tavogen): Cover not specified",
    /*  83 */ "Warning(tavogen): Cover file not found : ",
    /*  84 */ "Warning(tavogen): Cover invalid and was not built with the book : ",
    /*  85 */ "Warning(tavogen): Cover is too small : ",
    /*  86 */ "Warning(tavogen): Metadata name is empty. Item is ignored",
    /*  87 */ "Warning(tavogen): Guide title is empty. Item is ignored",
    /*  88 */ nullptr,
    /*  89 */ "Warning(tavogen): Unrecognized language code in dc:Language metadata field.",
    /*  90 */
    "Warning(tavogen): A space has been found between an identifier and the "
    "separator character\n",
    /*  91 */
    "Warning(tavogen): Metadata Review or Description truncated. Metadata "
    "information (excluding cover) is limited to 30KB per book.",
    /*  92 */ nullptr,
    /*  93 */ "Warning(tavogen): breadh attribute not specified in <qvl:slave-frame>",
    /*  94 */ "Warning(tavogen): display attribute not specified in <qvl:slave-frame>",
    /*  95 */
    "Warning(tavogen): bad scrolling attribute, valid values are: "
    "auto,no,yes,(empty); defaults to: no; in <qvl:slave-frame>",
    /*  96 */
    "Warning(tavogen): bad user-selection attribute, valid values are: "
    "yes,no,(empty); defaults to: no; in <qvl:slave-frame>\n",
    /*  97 */
    "Warning(tavogen): only scripts with <script type=\"text/javascript\"> are "
    "supported\n",
    /*  98 */ "Warning(aspparser): ASP first line should contain 'Codepage=charset'",
    /*  99 */
    "Warning(tavogen): could not exactly decode HTML text to native encoding (only "
    "Western supported)\n",
    /* 100 */ "Warning(tavogen): multiple selection in <SELECT> is not yet supported\n",
    /* 101 */
    "Warning(tavogen): bad deviceprofile attribute, valid values are: all, pc, pda; "
    "defaults to: pc; in <qvl:slave-frame>",
    /* 102 */ "Warning(tavogen): Some syntax error happened in a script (script will not execute).",
    /* 103 */
    "Warning(tavogen): Cannot register name in embedding table (file outside of "
    "embedding path, ie., OPF directory)",
    /* 104 */ "Warning(tavogen): Cannot register name in embedding table, name already exists",
    /* 105 */ nullptr,
    /* 106 */
    "Warning(tavogen): The database name (document identifier) should contain latin "
    "alphanumeric characters only, no spaces and be at most 27 characters long. "
    "Altered to:",
    /* 107 */ "Warning(tavogen): nested <FORM> tags are not supported",
    /* 108 */ "Warning(tavogen): <FORM> tag does not have a name attribute : tag will be ignored\n",
    /* 109 */
    "Warning(tavogen): <INPUT>, <SELECT> or <TEXTAREA> tag does not have a name "
    "attribute : tag will be ignored\n",
    /* 110 */
    "Warning(tavogen): <INPUT> or <SELECT> tag does not have any <FORM> parent tag : "
    "tag will be ignored\n",
    /* 111 */ "Warning(tavogen): </FORM> found without any previously opened <FORM> tag\n",
    /* 112 */
    "Warning(tavogen): External anchor redefinition. The second external anchor will "
    "be ignored. External anchor names must be unique across the OPF publication. "
    "Name of the anchor: ",
    /* 113 */
    "Warning(tavogen): forms names must be unique among whole publication. "
    "Generating random name, scripts using old name will probably not work as "
    "expected. Following form name was already used: ",
    /* 114 */ "Warning(tavogen): The default lookup index you specified was not found:",
    /* 115 */ "Warning(tavogen): The default lookup key you specified was not found:",
    /* 116 */ nullptr,
    /* 117 */ nullptr,
    /* 118 */ "Warning(index build): inflection rule or rule group too long (max=255). Discarded.",
    /* 119 */ "Warning(index build): string too long (max=255). Truncated.",
    /* 120 */ "Warning(index build): unicode string too long (max=127). Truncated.",
    /* 121 */ "Warning(index build): string too long (max=64k).",
    /* 122 */
    "Warning(index build): unsupported HTML entity or impossible to map the entity "
    "to the current encoding.",
    /* 123 */
    "Warning(index build): character encoding not supported, only characters lower "
    "than 127 will be handled.",
    /* 124 */
    "Warning(index build): language not supported. Using default collating order: "
    "english.",
    /* 125 */
    "Warning(index build): language not supported. Using default phonetics for "
    "spellchecker: english.",
    /* 126 */
    "Warning(index build): The entry referenced in the \"extends\" attribute does "
    "not exist:",
    /* 127 */ "Warning(index build): This index is empty and has been skipped.",
    /* 128 */
    "Warning(index build): Skipping spell checker info for this entry because it "
    "could not be phonetized:",
    /* 129 */ nullptr,
    /* 130 */ nullptr,
    /* 131 */
    "Warning(tavogen/medic_interact): Added a drug definition that did not exist "
    "previously (this should not happen).",
    /* 132 */
    "Warning(tavogen/medic_interact): Added a class definition that did not exist "
    "previously (this should not happen).",
    /* 133 */ nullptr,
    /* 134 */ nullptr,
    /* 135 */ "Warning(xmlmake plugin): ",
    /* 136 */ nullptr,
    /* 137 */ nullptr,
    /* 138 */
    "Warning(webcompanion): both periodicity/validity and last-update used "
    "(incompatible options, ignoring periodicity/validity)",
    /* 139 */ nullptr,
    /* 140 */ nullptr,
    /* 141 */ "Warning(brevel): Found UNICODE range is not supported on the Brevel: ",
    /* 142 */ "Warning(brevel): Text is using one or more invalid characters",
    /* 143 */ nullptr,
    /* 144 */ "Warning(SA): SA failed",
    /* 145 */ nullptr,
    /* 146 */ nullptr,
    /* 147 */ nullptr,
    /* 148 */ nullptr,
    /* 149 */ "option: -onlydeps & -nodeps conflict, building normally",
    /* 150 */ nullptr,
    /* 151 */ "Warning(pagemap): Could not load the page map input file",
    /* 152 */ nullptr,
    /* 153 */ nullptr,
    /* 154 */ "Warning(pagemap): Page map write failed",
    /* 155 */ nullptr,
    /* 156 */ nullptr,
    /* 157 */ nullptr,
    /* 158 */ "Warning(svgparser): SVG Parser could not find the referenced file",
    /* 159 */ nullptr,
    /* 160 */ nullptr,
};

const char* const kgInfoTexts[118] = {
    /*   0 */ nullptr,
    /*   1 */ nullptr,
    /*   2 */ nullptr,
    /*   3 */ "Info(tavogen): Parsing files",
    /*   4 */ "Info(tavogen): Parsing file",
    /*   5 */ "Info(tavogen): Introduced some entities to avoid character loss",
    /*   6 */ "Info(tavogen): Merging file",
    /*   7 */ "Info(tavogen): Resolving hyperlinks",
    /*   8 */ "Info(tavogen): Resolving start reading location",
    /*   9 */ "Info(tavogen): Resolving guide items",
    /*  10 */ "Info(tavogen): Writing hyperlinks",
    /*  11 */ "Info(tavogen/inflections): Compiling inflections",
    /*  12 */ "Info(tavogen): Converting and merging image file",
    /*  13 */ "Info(tavogen): Converting and merging media file",
    /*  14 */ "Info(tavogen): Building TAVO file, record count: ",
    /*  15 */ "Info(tavogen): Building TAVO file record",
    /*  16 */ "Info(tavogen): Building index into record",
    /*  17 */ "Info(tavogen): Building inflexions into record",
    /*  18 */ "Info(tavogen): Building naming index into record",
    /*  19 */ "Info(tavogen): Building foreign key index into record",
    /*  20 */
    "Info(tavogen/medic_interact): Building medical interactions database part into "
    "record",
    /*  21 */ "Info(tavogen): Unicode index using double-byte utf-16 encoding",
    /*  22 */ "Info(tavogen): Unicode index using optimized single-byte utf-16 encoding",
    /*  23 */ "Info(tavogen): Unicode index using utf-8 encoding",
    /*  24 */ "Info(tavogen): Index uses western (windows-1252) encoding",
    /*  25 */ nullptr,
    /*  26 */ "Info(tavogen): The default lookup index is:",
    /*  27 */ "Info(tavogen): The default lookup key is:",
    /*  28 */ "Info(tavogen): Saving TAVO file",
    /*  29 */ "Info(tavogen): TAVO File successfully generated!",
    /*  30 */ "Info(tavogen): TAVO File generated with WARNINGS!",
    /*  31 */ "Info(tavogen): TAVO File could not be generated because of errors!",
    /*  32 */ "Info(tavogen): Final stats - text compressed to (in % of original size):",
    /*  33 */ "Info(tavogen): The document identifier is:",
    /*  34 */ "Info(tavogen): The file format version is V",
    /*  35 */ "Info(tavogen): Parsing child file for merging",
    /*  36 */ "Info(tavogen): Building independent child file",
    /*  37 */ "Info(tavogen): Uncompressed record size: ",
    /*  38 */ "Info(tavogen): Computing UNICODE ranges used in the book",
    /*  39 */ "Info(tavogen): Found UNICODE range: ",
    /*  40 */ "Info(tavogen): Added metadata ",
    /*  41 */ "Info(tavogen): Unpacking ePub file",
    /*  42 */ "Info(tavogen): Building table of content",
    /*  43 */ nullptr,
    /*  44 */ nullptr,
    /*  45 */ "Info(tavogen): Final stats - TEXT:    ",
    /*  46 */ "Info(tavogen): Final stats - PICTURES:",
    /*  47 */ "Info(tavogen): Final stats - INDEXES: ",
    /*  48 */ "Info(tavogen): Final stats - TRAILING:",
    /*  49 */ "Info(tavogen): Final stats - FRAMES:  ",
    /*  50 */ "Info(tavogen): Final stats - OTHER:   ",
    /*  51 */ "Info(tavogen): Final stats - TOTAL:   ",
    /*  52 */ nullptr,
    /*  53 */ nullptr,
    /*  54 */ "Info(tavogen/inflections): Number of new <idx:infl> inflection rules:",
    /*  55 */ "Info(tavogen/inflections): Of which rules used only once or twice:   ",
    /*  56 */ "Info(tavogen/inflections): Number of inflection rule groups:         ",
    /*  57 */ "Info(tavogen/inflections): Number of old (infl=) inflection rules:   ",
    /*  58 */ nullptr,
    /*  59 */ nullptr,
    /*  60 */
    "Info(tavogen/compress): Compiling source text for compression (4096 passes "
    "max). Pass",
    /*  61 */ "Info(tavogen/compress): Compression pass",
    /*  62 */ nullptr,
    /*  63 */
    "Info(tavogen/compress): Advanced compression impossible because file is too "
    "small. Performing DOC compression instead.",
    /*  64 */ "Info(tavogen/compress): Advanced compression successful (decoded and verified).",
    /*  65 */ "Info(tavogen/compress): Text compressed to (in % of original size):",
    /*  66 */ "Info(tavogen/compress): Compression dictionary statistics:",
    /*  67 */ nullptr,
    /*  68 */ nullptr,
    /*  69 */
    "Info(tavogen/medic_interact): Drug definitions database will be built into a "
    "separate table.",
    /*  70 */
    "Info(tavogen/medic_interact): Drug definitions database will be merged into an "
    "existing table.",
    /*  71 */
    "Info(tavogen/medic_interact): Drug interactions database will be built into a "
    "separate table.",
    /*  72 */
    "Info(tavogen/medic_interact): Drug interactions database will be merged into an "
    "existing table.",
    /*  73 */ "Info(tavogen/medic_interact): Medical interactions database built successfully.",
    /*  74 */ nullptr,
    /*  75 */ nullptr,
    /*  76 */ "Info(officecomp): Exporting count : ",
    /*  77 */ "Info(officecomp): Exporting",
    /*  78 */ "Info(officecomp): Applying stylesheet",
    /*  79 */ nullptr,
    /*  80 */ nullptr,
    /*  81 */ "Info(xmlmake): Built item ",
    /*  82 */ "Info(xmlmake plugin): ",
    /*  83 */ nullptr,
    /*  84 */ "Info(pagemap): No Page map found in the book",
    /*  85 */ "Info(tavogen): The <navMap> tag not found in the ncx file.",
    /*  86 */ "Info(tavogen): Atleast one <navPoint> tag must be there in ncx file.",
    /*  87 */ nullptr,
    /*  88 */ "option: -preserve_img: Original Image size will be preserved",
    /*  89 */ "option: -image64K: The maximum size of the image is restricted to 64K",
    /*  90 */ "option: -image128K: The maximum size of the image is restricted to 128K",
    /*  91 */ "option: -gif: gif image conversion (no jpeg)",
    /*  92 */ "option: -c0: No compression",
    /*  93 */ "option: -c1: Standard DOC compression",
    /*  94 */ "option: -c2: Brevel Huffdic compression",
    /*  95 */ "option: -allscript: Authorize all scripting",
    /*  96 */ "option: -rebuild: Will remove dynamic files",
    /*  97 */ "option: -onlydeps: Won't build actual book, only dependencies",
    /*  98 */
    "option: -nodeps: Dependencies won't be built, even if necessary, built book "
    "will probably be bad",
    /*  99 */ "option: -western: Forced Windows-1252 output",
    /* 100 */ "option: -verbose: Verbose output",
    /* 101 */ "option: -noparseback: Parse back won't be built",
    /* 102 */ "option: -regserver: The DOZOZarovu type library has been registered",
    /* 103 */ "option: -unregserver: The DOZOZarovu type library has been unregistered",
    /* 104 */ "option: -donotaddsource: Source files will not be added",
    /* 105 */ nullptr,
    /* 106 */ nullptr,
    /* 107 */ "Info(cssparser): Invalid character found when parsing a declaration part of the CSS",
    /* 108 */ "Info(cssparser): The at rules (starting with @) are ignored",
    /* 109 */ "Info(cssparser): Importing css files forms loop, skipping...",
    /* 110 */ "Info(cssparser): @rules other than @import and @charset are not supported.",
    /* 111 */ "Info(cssparser): CSS file not found",
    /* 112 */ "Info(cssparser): Invalid syntax for url(), ignoring the URI.",
    /* 113 */ nullptr,
    /* 114 */ nullptr,
    /* 115 */ "Info(xslparser): XSL Parser could not find the referenced file",
    /* 116 */ nullptr,
    /* 117 */ nullptr,
};
