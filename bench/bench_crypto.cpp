// bench_crypto.cpp -- speed of the link cipher (key schedule, CFB-64) and of
// the digest and password hash, beside OpenSSL's on the same machine.
#include "rmc/blowfish.h"
#include "rmc/md5.h"

#include <benchmark/benchmark.h>
#include <openssl/blowfish.h>
#include <openssl/md5.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr size_t BENCH_BUFFER = 64 * 1024;   // a large message body
const uint8_t bench_key[7] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
const uint8_t bench_iv[BLOWFISH_BLOCK] = {0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};

void set_bytes(benchmark::State& state, size_t per_iteration)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(per_iteration));
}

// The fixed cost of a key, whatever the length of what it enciphers.
void BM_blowfish_set_key(benchmark::State& state)
{
    blowfish_schedule ks;
    for (auto _ : state) {
        blowfish_set_key(&ks, sizeof bench_key, bench_key);
        benchmark::DoNotOptimize(ks.p[0]);
    }
}
BENCHMARK(BM_blowfish_set_key);

// Deciphering is what a large configuration from an appliance spends its
// time in: ours takes blocks in batches there, OpenSSL one after the other.
void BM_blowfish_cfb64(benchmark::State& state, int direction)
{
    blowfish_schedule ks;
    blowfish_set_key(&ks, sizeof bench_key, bench_key);
    std::vector<uint8_t> buf(BENCH_BUFFER, 0x5a);
    for (auto _ : state) {
        uint8_t iv[BLOWFISH_BLOCK];
        std::memcpy(iv, bench_iv, sizeof iv);
        int num = 0;
        blowfish_cfb64(buf.data(), buf.data(), buf.size(), &ks, iv, &num, direction);
        benchmark::ClobberMemory();
    }
    set_bytes(state, buf.size());
}
BENCHMARK_CAPTURE(BM_blowfish_cfb64, encrypt, BLOWFISH_ENCRYPT);
BENCHMARK_CAPTURE(BM_blowfish_cfb64, decrypt, BLOWFISH_DECRYPT);

void BM_openssl_bf_cfb64(benchmark::State& state, int direction)
{
    BF_KEY ks;
    BF_set_key(&ks, sizeof bench_key, bench_key);
    std::vector<uint8_t> buf(BENCH_BUFFER, 0x5a);
    for (auto _ : state) {
        unsigned char iv[8];
        std::memcpy(iv, bench_iv, sizeof iv);
        int num = 0;
        BF_cfb64_encrypt(buf.data(), buf.data(), static_cast<long>(buf.size()), &ks, iv, &num, direction);
        benchmark::ClobberMemory();
    }
    set_bytes(state, buf.size());
}
BENCHMARK_CAPTURE(BM_openssl_bf_cfb64, encrypt, BF_ENCRYPT);
BENCHMARK_CAPTURE(BM_openssl_bf_cfb64, decrypt, BF_DECRYPT);

void BM_md5(benchmark::State& state)
{
    std::vector<uint8_t> buf(BENCH_BUFFER, 0xa5);
    uint8_t digest[MD5_DIGEST_SIZE];
    for (auto _ : state) {
        md5_context ctx;
        md5_init(&ctx);
        md5_update(&ctx, buf.data(), buf.size());
        md5_final(digest, &ctx);
        benchmark::DoNotOptimize(digest);
    }
    set_bytes(state, buf.size());
}
BENCHMARK(BM_md5);

void BM_openssl_md5(benchmark::State& state)
{
    std::vector<uint8_t> buf(BENCH_BUFFER, 0xa5);
    unsigned char digest[MD5_DIGEST_LENGTH];
    for (auto _ : state) {
        MD5(buf.data(), buf.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    set_bytes(state, buf.size());
}
BENCHMARK(BM_openssl_md5);

void BM_md5crypt(benchmark::State& state)
{
    char out[MD5CRYPT_SIZE];
    for (auto _ : state) {
        md5crypt_r("password", "$1$saltstri", out, sizeof out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_md5crypt);

// Keeps the time of every run so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void print_ratio(const RatioReporter& r, const char* ours, const char* theirs, const char* what, double goal)
{
    auto a = r.times.find(ours);
    auto b = r.times.find(theirs);
    if (a == r.times.end() || b == r.times.end() || a->second <= 0)
        return;
    const double ratio = b->second / a->second;   // same work: their time over ours is our relative speed
    std::printf("%s: %.2f of OpenSSL's speed (goal at least %.2f) %s\n", what, ratio, goal,
                ratio >= goal ? "met" : "NOT MET");
}

}   // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    print_ratio(reporter, "BM_blowfish_cfb64/encrypt", "BM_openssl_bf_cfb64/encrypt",
                "Blowfish CFB-64 enciphering 64 KiB", 1.0);
    print_ratio(reporter, "BM_blowfish_cfb64/decrypt", "BM_openssl_bf_cfb64/decrypt",
                "Blowfish CFB-64 deciphering 64 KiB", 1.0);
    print_ratio(reporter, "BM_md5", "BM_openssl_md5", "MD5 over 64 KiB", 0.85);
    return 0;
}
