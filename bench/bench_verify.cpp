// bench_verify.cpp -- time of one verification of a large configuration, from half
// of its realistic maximum to four times it (the section tree verifies on every
// refresh), and of one slot that collects hundreds of thousands of messages.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "config/config_ops.h"
#include "reports/verify.h"
#include "tests/support/config_builder.h"

namespace {

// Realistic maxima: the filter editor takes 400 rules per list; the other
// lists are sized as a large site would fill them.
constexpr int MAX_RULES = 400;
// This and the limits below are the sizes at 100 percent; the benchmark runs from 50 to 400
// percent of them.
constexpr int MAX_LEAF_OBJECTS = 300;    // ten literal members each
constexpr int MAX_GROUP_OBJECTS = 100;   // ten object members each, some naming other groups
constexpr int MAX_VPNS = 100;
constexpr int MAX_TUNNELS = 200;
constexpr int MAX_ROUTES = 200;
constexpr int MAX_ALIASES = 100;
constexpr int MAX_MAPS = 100;
constexpr int MAX_PASS_HOSTS = 100;
constexpr int MAX_TIME_GROUPS = 50;
constexpr int MAX_URL_LISTS = 50;
constexpr int MAX_SUBNETS = 50;

std::string name(const char* prefix, int n)
{
    return prefix + std::to_string(n);
}

std::string dotted(int a, int b, int c, int d)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", a & 255, b & 255, c & 255, d & 255);
    return text;
}

// percent scales every list.
void build_large_config(config_image* image, int percent)
{
    // Multiplies before dividing, since percent / 100 alone would be 0 below 100: 50 entries at 50
    // percent make 25.
    auto scaled = [percent](int most) { return most * percent / 100; };
    config_init(image);
    add_interface(image, "EXTERNAL", IFACE_TYPE_EXTERNAL, "192.0.2.10", "255.255.255.0", "de0");
    // LAN i is 10.i.0.0/16, and most addresses below use i % 8 as second octet to fall into one of
    // these. NIC numbers start at de1 because EXTERNAL has de0.
    for (int i = 0; i < 8; i++)
        add_interface(image, name("LAN", i).c_str(), IFACE_TYPE_PROTECTED, dotted(10, i, 0, 1).c_str(),
                      "255.255.0.0", name("de", i + 1).c_str());
    for (int i = 0; i < 4; i++)
        add_interface(image, name("DMZ", i).c_str(), IFACE_TYPE_PSN, dotted(172, 16 + i, 0, 1).c_str(),
                      "255.255.255.0", name("fe", i).c_str());
    image->netinfo.default_route = ip_of("192.0.2.1");

    // Both counts serve as divisors below, so percent must be at least 1.
    const int leaves = scaled(MAX_LEAF_OBJECTS);
    const int groups = scaled(MAX_GROUP_OBJECTS);
    for (int i = 0; i < leaves; i++) {
        objaddr_rec* object = add_object(image, name("HOSTS", i).c_str());
        for (int k = 0; k < OBJADDR_MAX_MEMBERS; k++)
            object->members[object->member_count++] =
                k < 8 ? host_ref(dotted(10, i % 8, i / 8, k + 10).c_str())
                      : network_ref(dotted(10, i % 8, 100 + k, 0).c_str(), "255.255.255.0");
    }
    for (int g = 0; g < groups; g++) {
        objaddr_rec* object = add_object(image, name("GROUP", g).c_str());
        for (int k = 0; k < OBJADDR_MAX_MEMBERS; k++) {
            // The last two members name earlier groups: a hierarchy a few levels deep.
            const bool nested = k >= 8 && g >= 2;
            // The remainder by g names a group below g, so the nesting can never form a cycle:
            // GROUP2 takes GROUP0 (22 % 2) and GROUP1 (23 % 2). Groups 0 and 1 hold leaves only,
            // which also keeps g = 0 from being a divisor. Leaf numbers wrap once they pass the
            // last object: at 100 percent GROUP30 starts again at HOSTS0.
            const std::string member = nested ? name("GROUP", (g * 7 + k) % g) : name("HOSTS", (g * 10 + k) % leaves);
            object->members[object->member_count++] = object_ref(member.c_str());
        }
    }

    for (int t = 0; t < scaled(MAX_TIME_GROUPS); t++) {
        timegroup_rec* group = add_time_group(image, name("TIME", t).c_str());
        // Monday to Friday in units of ten minutes: 48 is 8:00 and 108 is 18:00. Day 1 fills bytes
        // 2 and 3; days 0 and 6 are not written.
        for (int d = 1; d <= 5; d++)
            group->schedule[2 * d] = 48, group->schedule[2 * d + 1] = 108;
    }

    section_list<filter_rec>* lists[] = {&image->outbound_filters, &image->remote_access_filters,
                                          &image->passthrough_filters};
    for (section_list<filter_rec>* list : lists) {
        for (int r = 0; r < scaled(MAX_RULES); r++) {
            // Two rules in three name a group, which has to be resolved through its members; every
            // third takes a whole LAN as a literal.
            const address_ref source = r % 3 ? object_ref(name("GROUP", r % groups).c_str())
                                             : network_ref(dotted(10, r % 8, 0, 0).c_str(), "255.255.0.0");
            // Every tenth rule takes any port to a group, so a tunnel's search walks the group.
            const bool any_port = r % 10 == 0;
            // The any-port test comes first, so rule 20 names a group although it is even.
            // Otherwise odd rules name a leaf object and even ones a host: rule 3 takes HOSTS3,
            // rule 4 takes 192.0.2.14.
            const address_ref destination = any_port ? object_ref(name("GROUP", r % groups).c_str())
                                            : r % 2  ? object_ref(name("HOSTS", r % leaves).c_str())
                                                     : host_ref(dotted(192, 0, 2, 10 + r % 40).c_str());
            // One rule in five is UDP, starting with rule 1, and every fourth, starting with rule
            // 0, is bound to a time group.
            filter_rec* rule = add_filter(*list, r % 5 == 1 ? FILTER_PROTO_UDP : FILTER_PROTO_TCP,
                                          FILTER_OPT_ACCEPT | (r % 4 ? 0 : FILTER_OPT_TIME_BASED), source,
                                          destination);
            // A count of 0 stands for any port; the three port values are written all the same. At
            // 400 percent the highest is 3000 + 1599 = 4599, well within 16 bits.
            rule->destination.port_count = any_port ? 0 : 3;
            rule->destination.ports[0] = static_cast<uint16_t>(1000 + r);
            rule->destination.ports[1] = static_cast<uint16_t>(2000 + r);
            rule->destination.ports[2] = static_cast<uint16_t>(3000 + r);
            set_text(rule->interface, name("LAN", r % 8).c_str());
            set_text(rule->time_group, name("TIME", r % 50).c_str());
        }
    }

    for (int v = 0; v < scaled(MAX_VPNS); v++) {
        vpn_rec* vpn = add_vpn(image, VPN_OPT_IKE, "192.0.2.10", 2, 25);
        vpn->source = object_ref(name("GROUP", v % groups).c_str());
        vpn->destination = network_ref(dotted(10, 200, v, 0).c_str(), "255.255.255.0");
        vpn->remote_gateway = ip_of(dotted(198, 51, 100, v).c_str());
    }
    set_text(image->vpns.local_key, "shared secret");

    for (int a = 0; a < scaled(MAX_ALIASES); a++)
        add_alias(image, "EXTERNAL", dotted(192, 0, 2, 100 + a).c_str(), "255.255.255.255");
    for (int t = 0; t < scaled(MAX_TUNNELS); t++) {
        // Tunnels the rules above mostly do not admit: each one scans the remote access list.
        add_tunnel(image, FILTER_PROTO_TCP, dotted(192, 0, 2, 100 + t % 100).c_str(),
                   static_cast<uint16_t>(8000 + t), dotted(10, t % 8, 5, t).c_str(), 80);
    }
    for (int r = 0; r < scaled(MAX_ROUTES); r++)
        add_route(image, dotted(10, 100 + r / 100, r % 100, 0).c_str(), "255.255.255.0",
                  dotted(10, r % 8, 0, 254).c_str());
    for (int m = 0; m < scaled(MAX_MAPS); m++)
        add_map(image, object_ref(name("HOSTS", m % leaves).c_str()), dotted(192, 0, 2, 100 + m % 100).c_str());
    for (int p = 0; p < scaled(MAX_PASS_HOSTS); p++)
        add_pass_host(image, host_ref(dotted(172, 16, 0, 10 + p).c_str()), "DMZ0");
    for (int u = 0; u < scaled(MAX_URL_LISTS); u++)
        add_url_access(image, name("GROUP", u % groups).c_str(), URLACCESS_OPT_CYBERNOT, 0xff);
    for (int s = 0; s < scaled(MAX_SUBNETS); s++) {
        dhcps_subnet_rec* subnet = add_dhcp_subnet(image, dotted(10, s % 8, 50 + s, 10).c_str(),
                                                   dotted(10, s % 8, 50 + s, 200).c_str(), "255.255.0.0");
        subnet->exclusion_count = 2;
        subnet->exclusions[0] = {ip_of(dotted(10, s % 8, 50 + s, 20).c_str()),
                                 ip_of(dotted(10, s % 8, 50 + s, 30).c_str())};
        subnet->exclusions[1] = {ip_of(dotted(10, s % 8, 50 + s, 40).c_str()),
                                 ip_of(dotted(10, s % 8, 50 + s, 50).c_str())};
    }
}

// Builds the image once per call, outside the timed loop, and verifies that same image in every
// iteration.
void BM_verify_config(benchmark::State& state)
{
    config_image image{};
    build_large_config(&image, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        verify_config(&image);
        benchmark::DoNotOptimize(image.verify[VERIFY_SLOT_TUNNELS].length);
    }
    // Adds up the lengths of all slots after timing has ended, so that each time can be read
    // against the amount of message text.
    state.counters["message_bytes"] = [&image] {
        double bytes = 0;
        for (const verify_result& slot : image.verify)
            bytes += slot.length;
        return bytes;
    }();
    config_free(&image);
}
// The time should grow with the configuration, not faster.
BENCHMARK(BM_verify_config)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

// Tunnels on one start address for any port: each hides every later one, so
// the tunnels' slot collects n(n-1)/2 messages.
void BM_verify_one_start(benchmark::State& state)
{
    config_image image{};
    config_init(&image);
    add_interface(&image, "EXTERNAL", IFACE_TYPE_EXTERNAL, "192.0.2.10", "255.255.255.0", "de0");
    const int tunnels = static_cast<int>(state.range(0));
    // Only the targets differ: tunnel 799 goes to 10.1.3.50. Dividing by 250 keeps the last octet
    // between 1 and 250.
    for (int t = 0; t < tunnels; t++)
        add_tunnel(&image, FILTER_PROTO_TCP, "192.0.2.10", 0, dotted(10, 1, t / 250, t % 250 + 1).c_str(), 80);
    for (auto _ : state) {
        verify_config(&image);
        benchmark::DoNotOptimize(image.verify[VERIFY_SLOT_TUNNELS].length);
    }
    state.counters["message_bytes"] = image.verify[VERIFY_SLOT_TUNNELS].length;
    config_free(&image);
}
// With 800 tunnels the slot collects 800 * 799 / 2 = 319600 messages, so the cost of appending to
// a long text shows here.
BENCHMARK(BM_verify_one_start)->Arg(800)->Unit(benchmark::kMillisecond);

}  // namespace
