// bookdump subcommands. Each takes the arguments after its own name and
// returns the process exit code (0 success, 1 failure, 2 bad usage).
#pragma once

[[nodiscard]] int bookdump_errline(int argc, char** argv);
[[nodiscard]] int bookdump_exth(int argc, char** argv);
[[nodiscard]] int bookdump_datp(int argc, char** argv);
[[nodiscard]] int bookdump_md5(int argc, char** argv);
[[nodiscard]] int bookdump_conv(int argc, char** argv);
[[nodiscard]] int bookdump_pdb(int argc, char** argv);
[[nodiscard]] int bookdump_xmltext(int argc, char** argv);
[[nodiscard]] int bookdump_text(int argc, char** argv);
[[nodiscard]] int bookdump_sax(int argc, char** argv);
[[nodiscard]] int bookdump_index(int argc, char** argv);
[[nodiscard]] int bookdump_ncx(int argc, char** argv);
[[nodiscard]] int bookdump_v7parse(int argc, char** argv);
[[nodiscard]] int bookdump_jsc(int argc, char** argv);
[[nodiscard]] int bookdump_query(int argc, char** argv);
[[nodiscard]] int bookdump_js(int argc, char** argv);
[[nodiscard]] int bookdump_v7style(int argc, char** argv);
[[nodiscard]] int bookdump_v7search(int argc, char** argv);
[[nodiscard]] int bookdump_writebook(int argc, char** argv);
[[nodiscard]] int bookdump_mkindex(int argc, char** argv);
[[nodiscard]] int bookdump_hdcontainer(int argc, char** argv);
[[nodiscard]] int bookdump_join(int argc, char** argv);
[[nodiscard]] int bookdump_mkdict(int argc, char** argv);
// The content SDK's reads of a version-8 book (sdk.cpp).
[[nodiscard]] int bookdump_sdkopen(int argc, char** argv);
[[nodiscard]] int bookdump_sdkexth(int argc, char** argv);
[[nodiscard]] int bookdump_sdkmeta(int argc, char** argv);
// The SDK's skeletons, fragments, locations and resources (sdkcontent.cpp).
[[nodiscard]] int bookdump_sdkskel(int argc, char** argv);
[[nodiscard]] int bookdump_sdkfind(int argc, char** argv);
[[nodiscard]] int bookdump_sdkloc(int argc, char** argv);
[[nodiscard]] int bookdump_sdkres(int argc, char** argv);
[[nodiscard]] int bookdump_sdkresout(int argc, char** argv);
// A render cache file of the server (srvcache.cpp).
[[nodiscard]] int bookdump_srvcache(int argc, char** argv);
// The server's assembly of a skeleton with its fragments (srvassemble.cpp).
[[nodiscard]] int bookdump_srvassemble(int argc, char** argv);
// The SDK's words and word-break map (sdkwords.cpp).
[[nodiscard]] int bookdump_sdkwords(int argc, char** argv);
[[nodiscard]] int bookdump_sdkwordmap(int argc, char** argv);
[[nodiscard]] int bookdump_sdkv7words(int argc, char** argv);
// The SDK's navigation, covers, extracted text and links (sdknav.cpp).
[[nodiscard]] int bookdump_sdktoc(int argc, char** argv);
[[nodiscard]] int bookdump_sdkguide(int argc, char** argv);
[[nodiscard]] int bookdump_sdkcover(int argc, char** argv);
[[nodiscard]] int bookdump_sdkextract(int argc, char** argv);
[[nodiscard]] int bookdump_sdklink(int argc, char** argv);
