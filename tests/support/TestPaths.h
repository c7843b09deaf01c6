// Where the tests find their fixtures, the built tools and the independent
// checkers. The build writes the values into one small source of its own
// (TestPaths.cpp in the build folder), so that no compile line names a path
// of this checkout and compiled tests can be shared between checkouts.
#pragma once

namespace test_paths {
extern const char* const kDataDir;      // tests/data
extern const char* const kToolsBinDir;  // the built tools folder
extern const char* const kOraclesDir;   // tests/oracles
extern const char* const kPython3;      // the Python 3 the oracles run on
extern const char* const kTomeforge;    // the built converter program
extern const char* const kCorpusDir;    // the sample books: ../shared/corpus
}  // namespace test_paths

#define TEST_DATA_DIR (test_paths::kDataDir)
#define TOOLS_BIN_DIR (test_paths::kToolsBinDir)
#define ORACLES_DIR (test_paths::kOraclesDir)
#define PYTHON3_EXECUTABLE (test_paths::kPython3)
#define TOMEFORGE_PROGRAM (test_paths::kTomeforge)
#define CORPUS_DIR (test_paths::kCorpusDir)
