// The page-rendering server's places and fixed values, with their defaults.
// One process-wide instance; the command line (and tests) may change it
// before the server starts. Single-threaded like the rest of the server:
// read and written on the GTK main loop only.
#pragma once

#include <string>

struct FolioLensSettings {
  // Key file of debugging switches, groups "fixed" and "debug".
  std::string debugKeyFile = "/etc/foliolens/TAVO8_DEBUG";
  // Folder of the render cache files, one per book.
  std::string cacheFolder = "/var/cache/foliolens/zq8";
  // Request history, appended to on every request.
  std::string historyFile = "/tmp/foliolens_history.txt";
  // File in the working folder that receives the HTTP port number.
  std::string portFile = "port";
  // Folder of the server's shared data (scripts, style sheets).
  std::string shareFolder = "share/foliolens";
  // Address the HTTP interface listens on.
  std::string listenAddress = "127.0.0.1";
  // Key of the log-string cipher: its first 16 bytes (zero-padded), read
  // as four 32-bit words. It only obscures texts in logs.
  std::string logStringKey = "Fol1oLens#LogKey";
  // Fixed 8-byte tag at the start of the render cache's integrity digest
  // block (zero-padded); writer and reader must agree.
  std::string cacheDigestTag = "ZQ8CACHE";
};

// The process-wide settings.
FolioLensSettings& folioLensSettings();

// The switches of the debug key file, with their defaults: groups "fixed"
// and "debug". Read once at start-up.
struct Tavo8Config {
  bool sharpen = false;
  double sharpenStrength = 1.0;
  // Radius of the sharpening blur; no key sets it.
  double sharpenRadius = 1.0;
  bool darker = true;
  bool dither = true;
  // "debug" "resource_replace": NAME, one separator, then a file whose
  // bytes answer the resource NAME; empty for none.
  std::string resourceReplace;
};

// The process-wide debug switches.
Tavo8Config& globalTavo8Config();

// Reads the groups "fixed" and "debug" of the debug key file
// (FolioLensSettings::debugKeyFile) into globalTavo8Config: keys that are
// missing or not of their type keep their values, and so does everything
// without a readable file.
void readTavo8Config();
// Frees the "resource_replace" text.
void cleanTavo8Config();
