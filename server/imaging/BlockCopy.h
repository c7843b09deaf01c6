// Block copy for large image buffers.
#pragma once

#include <cstddef>

// Copies length bytes from source to destination and returns destination.
// A copy of at least 1024 bytes between buffers of the same address
// remainder modulo 4 streams 64-byte blocks with prefetch hints and expects
// buffers that do not overlap; any other copy is an overlap-safe move.
void* memcpyPrefetch(void* destination, const void* source, size_t length);
