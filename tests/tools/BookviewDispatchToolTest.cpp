// bookview's command line over its two programs: bookview runs
// bookview-vistrel (the viewer library's subcommands) for what its own table
// lacks, and either program lists every subcommand once and answers one
// that neither has as bad usage.
#include <gtest/gtest.h>

#include <string>

#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

testsupport::CommandRun run(const char* program, const std::string& args) {
  return testsupport::run_command(
      testsupport::quoted(std::string(TOOLS_BIN_DIR) + "/bookview/" + program) + " " + args);
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(BookviewDispatch, EitherProgramListsEverySubcommandOnce) {
  for (const char* program : {"bookview", "bookview-vistrel"}) {
    const testsupport::CommandRun help = run(program, "-h");
    EXPECT_EQ(help.status, 0) << program;
    EXPECT_EQ(help.out.rfind("usage: bookview SUBCOMMAND ...\n", 0), 0u) << help.out;
    // One from each program's table, and the settings after both.
    for (const char* line : {"\n  bookview hooks-lang ", "\n  bookview v8page ",
                             "\n  bookview vistrel-svgsize ", "\n  bookview viewer "})
      EXPECT_EQ(count(help.out, line), 1u) << program << line;
    EXPECT_GT(help.out.find("\nsettings ("), help.out.find("\n  bookview vistrel-dom "));
  }
}

TEST(BookviewDispatch, EachSubcommandRunsInItsOwnProgram) {
  const struct {
    const char* program;
    const char* args;
    int status;
    const char* starts;
  } cases[] = {
      // An unknown name passes through both programs and comes back as bad
      // usage with the whole list.
      {"bookview", "no-such 2>&1", 2,
       "bookview: unknown subcommand no-such\nusage: bookview SUBCOMMAND ...\n"},
      {"bookview-vistrel", "no-such 2>&1", 2,
       "bookview: unknown subcommand no-such\nusage: bookview SUBCOMMAND ...\n"},
      {"bookview", "", 2, ""},
      // The viewer's subcommand through bookview; bookview-vistrel runs no
      // server-side one.
      {"bookview", "vistrel-svgsize /dev/null", 0, "not-svg\n"},
      {"bookview-vistrel", "hooks-lang en 2>&1", 2, "bookview: unknown subcommand hooks-lang\n"},
  };
  for (const auto& c : cases) {
    const testsupport::CommandRun result = run(c.program, c.args);
    EXPECT_EQ(result.status, c.status) << c.program << " " << c.args;
    EXPECT_EQ(result.out.rfind(c.starts, 0), 0u) << c.program << " " << c.args << "\n"
                                                 << result.out;
  }
}

}  // namespace
