// bench_summary.cpp -- time and output size of the configuration summary of a large configuration, at two sizes.
#include "config/config_ops.h"
#include "config/routing.h"
#include "reports/summary.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// Entries of each list at scale 1; the larger run multiplies them.
constexpr int BASE_ENTRIES = 200;
// Must stay above zero and divide LARGE_SCALE evenly, because main prints the integer quotient as
// the linear growth: 10 / 1 = 10.
constexpr int SMALL_SCALE = 1;
constexpr int LARGE_SCALE = 10;

// Puts the first octet in the lowest byte, so that on a little-endian host the bytes lie in memory
// in network order, as the records keep addresses: ip(10, 0, 0, 254) is 0xFE00000A. Each argument
// must be 0 to 255, since a larger one would spill into the next octet.
uint32_t ip(int a, int b, int c, int d)
{
    return static_cast<uint32_t>(a) | (static_cast<uint32_t>(b) << 8) | (static_cast<uint32_t>(c) << 16) |
           (static_cast<uint32_t>(d) << 24);
}

// The memory comes zeroed, so that a field the builder does not set reads as 0 or as an empty
// name. The array belongs to the image it is stored in.
template <typename T>
T* make_array(int count)
{
    return static_cast<T*>(std::calloc(static_cast<size_t>(count), sizeof(T)));
}

// Releases what the list already held before the pointer is overwritten, then sets pointer and
// count together so that they agree.
template <typename T>
void fill_list(section_list<T>& list, int count)
{
    section_list_release(list);
    list.entries = make_array<T>(count);
    list.count = count;
}

// type stays 0, so the literal bit is clear and the bytes after it are read as a name.
address_ref object_ref(const char* name)
{
    address_ref a{};
    set_text(a.object_name, name);
    return a;
}

address_ref network_ref(int i)
{
    address_ref a{};
    a.type = ADDRESS_REF_LITERAL;
    a.set_kind(ADDRESS_KIND_NETWORK);
    a.set_address(ip(10, i / 256 % 256, i % 256, 0));
    a.set_address2(ip(255, 255, 255, 0));
    return a;
}

// A configuration with every fixed table full and every list holding n
// entries (the DNS server n / 10 domains of 50 hosts each).
void build_large_config(config_image* image, int n)
{
    // Has to come first: the code below releases the lists it finds and fills in only some of the
    // fields.
    config_init(image);
    netinfo_rec& net = image->netinfo;
    net.interface_count = NETINFO_MAX_INTERFACES;
    net.nic_count = NETINFO_MAX_NICS;
    // One index serves both tables, so the NIC table must be at least as long as the interface
    // table. Interface i names NIC "de" plus i, the name given to the NIC at the same index.
    for (int i = 0; i < NETINFO_MAX_INTERFACES; i++) {
        std::snprintf(net.interfaces[i].name, sizeof net.interfaces[i].name, "IFACE%02d", i);
        net.interfaces[i].type = 2;
        net.interfaces[i].address = ip(10, i, 0, 1);
        net.interfaces[i].netmask = ip(255, 255, 0, 0);
        std::snprintf(net.interfaces[i].nic, sizeof net.interfaces[i].nic, "de%d", i);
        std::snprintf(net.nics[i].name, sizeof net.nics[i].name, "de%d", i);
        net.nics[i].media = 0x100 | NIC_MEDIA_LINK_REPORTED | NIC_MEDIA_LINK_UP;
        net.nics[i].mac_address[5] = static_cast<uint8_t>(i + 1);
        net.nics[i].mtu = 1500;
    }
    rip_default(image, &image->rip);
    // Set after the defaults, so that they cannot overwrite it.
    image->rip.options = RIP_OPT_ENABLED;
    image->password.count = MAX_ACCOUNTS;
    for (int i = 0; i < MAX_ACCOUNTS; i++) {
        std::snprintf(image->password.accounts[i].name, sizeof image->password.accounts[i].name, "admin%d", i);
        image->password.accounts[i].rights = RIGHTS_ALL;
    }

    fill_list(image->objaddr, n);
    for (int i = 0; i < n; i++) {
        objaddr_rec& o = image->objaddr.entries[i];
        std::snprintf(o.name, sizeof o.name, "OBJECT%05d", i);
        std::snprintf(o.description, sizeof o.description, "address object number %d", i);
        o.member_count = OBJADDR_MAX_MEMBERS;
        for (int m = 0; m < OBJADDR_MAX_MEMBERS; m++)
            o.members[m] = m % 2 ? object_ref("ANY_IP") : network_ref(i + m);
    }
    // Each of the three lists gets its own n rules: 600 in all at scale 1, 6000 at scale 10.
    for (section_list<filter_rec>* list :
         {&image->outbound_filters, &image->remote_access_filters, &image->passthrough_filters}) {
        fill_list(*list, n);
        for (int i = 0; i < n; i++) {
            filter_rec& f = list->entries[i];
            std::snprintf(f.description, sizeof f.description, "filter rule number %d", i);
            // The remainder keeps the name among the interfaces filled in above, however many
            // rules there are.
            std::snprintf(f.interface, sizeof f.interface, "IFACE%02d", i % NETINFO_MAX_INTERFACES);
            f.source.address = network_ref(i);
            f.source.port_range = 1;
            f.source.port_count = 2;
            f.source.ports[0] = 1024;
            f.source.ports[1] = 65535;
            f.destination.address = object_ref("OBJECT00001");
            f.destination.port_count = FILTER_MAX_PORTS;
            for (int k = 0; k < FILTER_MAX_PORTS; k++)
                f.destination.ports[k] = static_cast<uint16_t>(80 + k);
            f.protocol = FILTER_PROTO_TCP;
            f.options = FILTER_OPT_ACCEPT | FILTER_OPT_LOG | FILTER_OPT_TIME_BASED;
            set_text(f.time_group, "WORKDAYS");
        }
    }
    fill_list(image->time_groups, n);
    for (int i = 0; i < n; i++)
        std::snprintf(image->time_groups.entries[i].name, sizeof image->time_groups.entries[i].name, "GROUP%d", i);
    fill_list(image->routes, n);
    fill_list(image->aliases, n);
    fill_list(image->tunnels, n);
    fill_list(image->maps, n);
    fill_list(image->pass_hosts, n);
    fill_list(image->url_access, n);
    for (int i = 0; i < n; i++) {
        image->routes.entries[i] = {ip(10, 200, i / 256 % 256, i % 256), ip(255, 255, 255, 255), ip(10, 0, 0, 254)};
        set_text(image->aliases.entries[i].interface, "IFACE00");
        image->aliases.entries[i].address = ip(192, 0, i / 256 % 256, i % 256);
        image->tunnels.entries[i].protocol = TUNNEL_PROTO_TCP;
        image->tunnels.entries[i].options = TUNNEL_OPT_HIDE;
        image->maps.entries[i].from = network_ref(i);
        image->pass_hosts.entries[i].address = object_ref("OBJECT00002");
        std::snprintf(image->url_access.entries[i].description, sizeof image->url_access.entries[i].description,
                      "access list %d", i);
        image->url_access.entries[i].options = URLACCESS_OPT_CYBERNOT;
        image->url_access.entries[i].categories = 0xfff;
    }

    // From here on, counts and arrays are set by hand; each count must match the length allocated
    // beside it.
    image->dhcps.count = n;
    image->dhcps.subnets = make_array<dhcps_subnet_rec>(n);
    for (int i = 0; i < n; i++)
        image->dhcps.subnets[i].exclusion_count = DHCPS_MAX_EXCLUSIONS;
    // Keeps the number of hosts proportional to n: 200 gives 20 domains and 1000 hosts, 2000 gives
    // 200 domains and 10000 hosts. A fixed number of domains would make the growth ratio look
    // better than it is.
    const int domains = n / 10, hosts = 50;
    image->dnss.domain_count = domains;
    image->dnss.domains = make_array<dnss_domain_rec>(domains);
    for (int d = 0; d < domains; d++) {
        dnss_domain_rec& domain = image->dnss.domains[d];
        std::snprintf(domain.name, sizeof domain.name, "zone%d.example.test", d);
        domain.host_count = hosts;
        // Every domain owns a host array of its own, apart from the array of domains.
        domain.hosts = make_array<dnss_host_rec>(hosts);
        for (int h = 0; h < hosts; h++) {
            domain.hosts[h].address = ip(10, d % 256, 0, h);
            std::snprintf(domain.hosts[h].names[0], sizeof domain.hosts[h].names[0], "host%d", h);
        }
    }
    image->dnss.network_count = n;
    image->dnss.networks = make_array<dnss_net_rec>(n);
    image->vpns.count = n;
    image->vpns.entries = make_array<vpn_rec>(n);
    for (int i = 0; i < n; i++) {
        vpn_rec& v = image->vpns.entries[i];
        v.source = object_ref("ANY_IP");
        v.destination = network_ref(i);
        v.encryption = 4;
        v.hash = 21;
    }
}

// A stream that only counts what is written to it.
ssize_t count_write(void* cookie, const char*, size_t size)
{
    *static_cast<size_t*>(cookie) += size;
    // Reports the whole block as taken; a smaller number would make stdio see a failed write.
    return static_cast<ssize_t>(size);
}

// The counter must outlive the stream, and the caller closes it. Because stdio buffers, the
// counter is complete only after fclose.
FILE* counting_stream(size_t* counter)
{
    cookie_io_functions_t io{};
    io.write = count_write;
    return fopencookie(counter, "w", io);
}

// Seconds for one summary, by position of the size in the benchmark's Arg list: 0 is SMALL_SCALE,
// 1 is LARGE_SCALE. The reporter fills it and main reads it after the runs.
std::map<int64_t, double> g_seconds_per_summary;

// The library may call this several times for one size while it settles the number of iterations.
// Each call builds and frees its own configuration, outside the timed loop.
void BM_summary(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    static config_image image;
    build_large_config(&image, BASE_ENTRIES * scale);
    size_t bytes = 0;
    for (auto _ : state) {
        // Starts again for every summary, so that after the loop bytes is the size of one output,
        // which is then multiplied by the iterations.
        bytes = 0;
        FILE* out = counting_stream(&bytes);
        if (!out || !summary_print(out, &image))
            state.SkipWithError("the summary could not be written");
        // Closing is part of the timed work: it flushes the last buffered bytes into the counter.
        // It also runs after a failed summary, as SkipWithError does not leave the loop body.
        if (out)
            std::fclose(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["output_bytes"] = static_cast<double>(bytes);
    state.counters["entries_per_list"] = BASE_ENTRIES * scale;
    config_free(&image);
}
// The order of the two sizes matters: it gives the indices 0 and 1 under which main looks up the
// times.
BENCHMARK(BM_summary)->Arg(SMALL_SCALE)->Arg(LARGE_SCALE)->Unit(benchmark::kMillisecond);

// Prints as usual and keeps the time per summary of each size for the ratio.
class GrowthReporter : public benchmark::ConsoleReporter {
public:
    // Leaves out aggregate rows such as mean and median, and failed runs. Accumulated time over
    // iterations is in seconds whatever unit is displayed: 2 s over 100 iterations is stored as
    // 0.02. With repetitions the last one stays.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
                g_seconds_per_summary[run.per_family_instance_index] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    GrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A command-line filter can leave out either size, and then no ratio is printed. count is
    // asked first because operator[] would insert a zero entry. Times of 2 ms and 20 ms would
    // print as 10.00x, exactly linear.
    if (g_seconds_per_summary.count(0) && g_seconds_per_summary.count(1) && g_seconds_per_summary[0] > 0)
        std::printf("growth: %dx the entries took %.2fx the time (linear is %d)\n", LARGE_SCALE / SMALL_SCALE,
                    g_seconds_per_summary[1] / g_seconds_per_summary[0], LARGE_SCALE / SMALL_SCALE);
    benchmark::Shutdown();
    return 0;
}
