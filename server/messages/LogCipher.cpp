#include "server/messages/LogCipher.h"

#include <glib.h>

#include <cstring>

#include "server/settings/FolioLensSettings.h"

namespace {

uint32_t loadLittle(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void storeLittle(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

void encrypt(uint32_t block[2], const uint32_t key[4]) {
  uint32_t v0 = block[0], v1 = block[1], sum = 0;
  const uint32_t delta = 0x9E3779B9;
  for (int cycle = 0; cycle < 32; ++cycle) {
    sum += delta;
    v0 += ((v1 << 4) + key[0]) ^ (v1 + sum) ^ ((v1 >> 5) + key[1]);
    v1 += ((v0 << 4) + key[2]) ^ (v0 + sum) ^ ((v0 >> 5) + key[3]);
  }
  block[0] = v0;
  block[1] = v1;
}

char* encryptLogString(const char* text) {
  if (!text) return nullptr;
  uint8_t keyBytes[16] = {};
  const std::string& keyText = folioLensSettings().logStringKey;
  std::memcpy(keyBytes, keyText.data(), keyText.size() < 16 ? keyText.size() : 16);
  uint32_t key[4];
  for (int i = 0; i < 4; ++i) key[i] = loadLittle(keyBytes + 4 * i);

  const size_t length = std::strlen(text);
  const size_t padded = (length / 8 + 1) * 8;
  uint8_t* buffer = static_cast<uint8_t*>(g_try_malloc0(padded));
  if (!buffer) return nullptr;
  std::memcpy(buffer, text, length);
  for (size_t at = 0; at < padded; at += 8) {
    uint32_t block[2] = {loadLittle(buffer + at), loadLittle(buffer + at + 4)};
    encrypt(block, key);
    storeLittle(buffer + at, block[0]);
    storeLittle(buffer + at + 4, block[1]);
  }
  char* out = g_base64_encode(buffer, padded);
  g_free(buffer);
  return out;
}
