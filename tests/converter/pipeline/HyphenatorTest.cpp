// Soft hyphenation over the built-in English patterns.
#include <gtest/gtest.h>
