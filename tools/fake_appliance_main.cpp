// fake_appliance_main.cpp -- runs the test appliance on 127.0.0.1 so the
// console can be tried against it by hand.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "tests/support/fake_appliance.h"

namespace {

// Runs a FakeAppliance as a command-line program for a limited time. main reads the options in
// pairs of name and value, constructs the appliance from them and then sleeps in short steps until
// the time is up or a signal sets this flag. The exit status is 2 for bad arguments, 1 when the
// appliance cannot listen and 0 after a normal run.
volatile std::sig_atomic_t g_stop = 0;

void on_signal(int)
{
    // Storing to a volatile sig_atomic_t is one of the few things a signal handler may portably
    // do; the loop in main does the rest.
    g_stop = 1;
}

bool parse_hex(const char* text, uint8_t* out, size_t size)
{
    // The length must match exactly: 7 bytes need 14 digits. A later failure can leave out partly
    // written, which does no harm here because main then exits through usage().
    if (std::strlen(text) != size * 2)
        return false;
    for (size_t i = 0; i < size; ++i) {
        unsigned v;
        if (std::sscanf(text + 2 * i, "%2x", &v) != 1)
            return false;
        out[i] = static_cast<uint8_t>(v);
    }
    return true;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: fake_appliance [--port N] [--key HEX14] [--iv HEX16] [--seconds N]\n"
                 "  Serves an RMC1 appliance on 127.0.0.1 (records kept in memory).\n"
                 "  --key  the 7-byte network key, as 14 hexadecimal digits\n"
                 "  --iv   the 8-byte initialisation vector, as 16 hexadecimal digits\n"
                 "  Set the console's vector and default network key to the same values.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    FakeAppliance::Options options = FakeAppliance::test_options();
    options.random_session_key = true;
    options.idle_ms = 10 * 60 * 1000;
    int seconds = 3600;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Every option takes a value, so a last argument standing alone, such as "--help", ends in
        // the usage text.
        if (!value)
            return usage();
        if (arg == "--port") {
            options.port = std::atoi(value);
            if (options.port < 0 || options.port > 65535)
                return usage();
        } else if (arg == "--key") {
            if (!parse_hex(value, options.network_key, sizeof options.network_key))
                return usage();
        } else if (arg == "--iv") {
            if (!parse_hex(value, options.iv, sizeof options.iv))
                return usage();
        } else if (arg == "--seconds") {
            seconds = std::atoi(value);
            if (seconds <= 0)
                return usage();
        } else {
            return usage();
        }
        // Steps over the value just used; the loop's own increment then reaches the next option
        // name.
        ++i;
    }
    options.lifetime_ms = seconds * 1000;

    // Installed before the appliance is constructed, so an early signal is kept in g_stop and ends
    // the wait loop at its first test.
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    FakeAppliance appliance(options);
    if (!appliance.listening()) {
        std::perror("fake_appliance: cannot listen");
        return 1;
    }
    std::printf("listening on %s for %d seconds\n", appliance.name().c_str(), seconds);
    // Output to a pipe or file is buffered, so without the flush a script waiting for this line
    // would not see it until the program ends.
    std::fflush(stdout);
    // Counts tenths of a second: the default 3600 seconds make 36000 rounds, and a signal is
    // noticed within about one round.
    for (int left = seconds * 10; left > 0 && !g_stop; --left)
        usleep(100 * 1000);
    std::printf("%zu requests served\n", appliance.request_count());
    return 0;
}
