// The text of a script the language options handed out, freed as they
// require.
#pragma once

#include <glib.h>

#include <string>

namespace expected_scripts {

inline std::string taken(char* script) {
  std::string text = script ? script : "(null)";
  g_free(script);
  return text;
}

}  // namespace expected_scripts
