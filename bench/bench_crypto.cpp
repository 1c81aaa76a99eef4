// bench_crypto.cpp -- speed of the link cipher (key schedule, CFB-64) and of the password hash.
#include "rmc/blowfish.h"
#include "rmc/md5.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr size_t BENCH_BUFFER = 64 * 1024;   // a large message body
const uint8_t bench_key[7] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
const uint8_t bench_iv[BLOWFISH_BLOCK] = {0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};

// Every message piece builds a fresh schedule, so this is the fixed cost of a
// piece, whatever its length.
void BM_blowfish_set_key(benchmark::State& state)
{
    blowfish_schedule ks;
    for (auto _ : state) {
        blowfish_set_key(&ks, sizeof bench_key, bench_key);
        benchmark::DoNotOptimize(ks.p[0]);
    }
}
BENCHMARK(BM_blowfish_set_key);

void BM_blowfish_cfb64(benchmark::State& state)
{
    blowfish_schedule ks;
    blowfish_set_key(&ks, sizeof bench_key, bench_key);
    std::vector<uint8_t> buf(BENCH_BUFFER, 0x5a);
    for (auto _ : state) {
        uint8_t iv[BLOWFISH_BLOCK];
        std::memcpy(iv, bench_iv, sizeof iv);
        int num = 0;
        blowfish_cfb64(buf.data(), buf.data(), buf.size(), &ks, iv, &num, BLOWFISH_ENCRYPT);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buf.size()));
}
BENCHMARK(BM_blowfish_cfb64);

void BM_md5crypt(benchmark::State& state)
{
    char out[MD5CRYPT_SIZE];
    for (auto _ : state) {
        md5crypt_r("password", "$1$saltstri", out, sizeof out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_md5crypt);

}   // namespace

BENCHMARK_MAIN();
