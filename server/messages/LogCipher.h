// The log-string cipher: TEA over 64-bit blocks, used to obscure texts
// (book paths, addresses) before they are logged. It is not a protection
// of secrets; the key is the setting FolioLensSettings::logStringKey.
#pragma once

#include <cstdint>

// TEA encipherment of one block (two 32-bit words) in place with a 128-bit
// key (four words): 32 cycles, delta 0x9E3779B9.
void encrypt(uint32_t block[2], const uint32_t key[4]);

// The Base64 text of the text enciphered block by block (ECB) with the
// settings' key: the text copied into the smallest multiple of 8 bytes
// above its length, zero-filled, each block's words and the key's words
// read in little-endian order. A new g_malloc'd text for the caller to
// g_free, or null for a null text or when memory is short.
char* encryptLogString(const char* text);
