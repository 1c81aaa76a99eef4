// bench_link.cpp -- cost of the appliance link: ciphering one exchange, one
// small exchange over loopback, and a whole configuration's records sent to
// and read from the test appliance.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "config/config_image.h"
#include "rmc/rmc_call.h"
#include "rmc/rmc_message.h"
#include "rmc/rmc_store.h"
#include "store/store.h"
#include "tests/support/fake_appliance.h"

namespace {

const uint8_t bench_key[16] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};

// A small exchange as a record read makes it: request header and 44-byte
// body out, reply header and a 4-byte body back.
constexpr size_t small_pieces[] = {RMC_HEADER_SIZE, 44, RMC_HEADER_SIZE, 4};

// With the connection's key schedule kept, as the link does.
void BM_small_exchange_ciphering(benchmark::State& state)
{
    rmc_cipher cipher;
    rmc_cipher_init(&cipher, bench_key);
    uint8_t buf[RMC_HEADER_SIZE] = {};
    for (auto _ : state) {
        for (size_t n : small_pieces)
            rmc_cipher_run(&cipher, buf, buf, n, BLOWFISH_ENCRYPT);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_small_exchange_ciphering);

// The same with a schedule built for every piece, for comparison.
void BM_small_exchange_ciphering_schedule_per_piece(benchmark::State& state)
{
    uint8_t buf[RMC_HEADER_SIZE] = {};
    for (auto _ : state) {
        for (size_t n : small_pieces) {
            rmc_cipher cipher;
            rmc_cipher_init(&cipher, bench_key);
            rmc_cipher_run(&cipher, buf, buf, n, BLOWFISH_ENCRYPT);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_small_exchange_ciphering_schedule_per_piece);

// One fake appliance and one connection for the loopback benchmarks.
struct loopback {
    FakeAppliance fake;
    config_store* store = nullptr;

    loopback()
    {
        link_use_fake_settings(fake.options(), 10000);
        store = store_create(fake.name().c_str(), STORE_MODE_REMOTE, nullptr, nullptr);
    }
    ~loopback() { store_close(store, 0); }
};

loopback& link()
{
    static loopback env;
    return env;
}

void BM_small_exchange_loopback(benchmark::State& state)
{
    config_store* store = link().store;
    if (!store) {
        state.SkipWithError("no connection to the test appliance");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(store_is_valid(store));
}
BENCHMARK(BM_small_exchange_loopback);

// Entries given to every list section.
constexpr int LIST_ENTRIES = 8;

// What a whole save sends: the write frame and one section command per
// section of the table, each with its stored record and its entries. This
// stands in for the whole-configuration save until it exists.
void BM_configuration_save(benchmark::State& state)
{
    loopback& env = link();
    if (!env.store) {
        state.SkipWithError("no connection to the test appliance");
        return;
    }
    std::vector<uint8_t> body(1 << 16, 0);
    const size_t before = env.fake.request_count();
    for (auto _ : state) {
        rmc_call(env.store, RMC_CMD_WRITE_BEGIN, 0, nullptr, 0, nullptr);
        for (size_t i = 0; i < config_section_count; ++i) {
            const section_desc& d = config_sections[i];
            if (d.command < 0)
                continue;
            const size_t entries = d.entry_size ? LIST_ENTRIES * d.entry_size : 0;
            if (!rmc_call(env.store, static_cast<uint32_t>(d.command), d.stored_size, body.data(), entries, body.data()))
                state.SkipWithError("a section was refused");
        }
        rmc_call(env.store, RMC_CMD_WRITE_END, 0, nullptr, 0, nullptr);
    }
    state.counters["exchanges"] = benchmark::Counter(static_cast<double>(env.fake.request_count() - before),
                                                     benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_configuration_save)->Unit(benchmark::kMillisecond);

// What a whole load reads: every section's records, then the NIC list, the
// interface table and the version word. Run after the save above.
void BM_configuration_load(benchmark::State& state)
{
    loopback& env = link();
    if (!env.store) {
        state.SkipWithError("no connection to the test appliance");
        return;
    }
    std::vector<uint8_t> buffer(1 << 16);
    const size_t before = env.fake.request_count();
    for (auto _ : state) {
        for (size_t i = 0; i < config_section_count; ++i) {
            const section_desc& d = config_sections[i];
            if (!d.key || d.command < 0)
                continue;
            store_read_record(env.store, d.key, buffer.data(), buffer.size());
            if (d.entry_key)
                store_read_record(env.store, d.entry_key, buffer.data(), buffer.size());
        }
        store_reply reply;
        store_request(env.store, RMC_CMD_NIC_LIST, nullptr, 0, nullptr, 0, &reply);
        store_request(env.store, RMC_CMD_GET_INTERFACES, nullptr, 0, nullptr, 0, &reply);
        benchmark::DoNotOptimize(rmc_call(env.store, RMC_CMD_GET_VERSION, 0, nullptr, 0, nullptr));
    }
    state.counters["exchanges"] = benchmark::Counter(static_cast<double>(env.fake.request_count() - before),
                                                     benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_configuration_load)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
