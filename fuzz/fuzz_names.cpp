// fuzz_names.cpp -- appliance names of any text: prefixes, hosts, ports and
// options, as a name is parsed and compared with an open connection.
#include <cstdint>
#include <cstring>
#include <netdb.h>
#include <string>

#include "platform/socket.h"
#include "rmc/rmc_connect.h"
#include "rmc/rmc_store.h"
#include "store/store.h"

namespace {

// No name leaves the process: a host given by name resolves to loopback
// when it is short, and to nothing otherwise.
int fuzz_lookup(const char* host, uint32_t* address)
{
    if (std::strlen(host) > 16)
        return EAI_NONAME;
    *address = 0x0100007f;
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool once = [] {
        sock_set_lookup(fuzz_lookup);
        return true;
    }();
    (void)once;
    const std::string name(reinterpret_cast<const char*>(data), size);
    uint32_t address = 0;
    uint16_t port = 0;
    uint32_t options = 0;
    rmc_parse_url(name.c_str(), &address, &port, &options);
    rmc_parse_url(name.c_str(), nullptr, nullptr, nullptr);
    rmc_parse_url(name.c_str(), &address, nullptr, &options);
    // No store is an appliance connection here: the comparison must still
    // parse nothing it should not.
    store_same_url(nullptr, name.c_str());
    return 0;
}
