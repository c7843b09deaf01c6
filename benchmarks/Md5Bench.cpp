// The MD5 digest of 64 MiB in one run: the framework's Md5 against
// OpenSSL's (libcrypto's EVP interface) on the same bytes, fed in 64 KiB
// pieces as a streamed file would be. Compare the two times.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <string>

#include "Foundation/Md5.h"

namespace {

constexpr std::size_t kSize = 64 * 1024 * 1024;
constexpr std::size_t kPiece = 64 * 1024;

const std::string& data() {
  static const std::string bytes = [] {
    std::string out(kSize, '\0');
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (char& c : out) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      c = static_cast<char>(x);
    }
    return out;
  }();
  return bytes;
}

void BM_Md5(benchmark::State& state) {
  const std::string& bytes = data();
  uint8_t digest[Md5::kDigestSize];
  Md5 md5;
  for (auto _ : state) {
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) md5.update(bytes.data() + at, kPiece);
    md5.finish(digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_Md5)->Unit(benchmark::kMillisecond);

void BM_OpenSslMd5(benchmark::State& state) {
  const std::string& bytes = data();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  for (auto _ : state) {
    if (!EVP_DigestInit_ex(context, EVP_md5(), nullptr)) state.SkipWithError("no MD5 in libcrypto");
    for (std::size_t at = 0; at < bytes.size(); at += kPiece)
      EVP_DigestUpdate(context, bytes.data() + at, kPiece);
    EVP_DigestFinal_ex(context, digest, &length);
    benchmark::DoNotOptimize(digest);
  }
  EVP_MD_CTX_free(context);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_OpenSslMd5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
