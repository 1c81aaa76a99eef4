// config_ops.cpp -- initialise, load, save, release and test a whole configuration.
#include "config/config_ops.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "config/admin_sections.h"
#include "config/contact.h"
#include "config/dns.h"
#include "config/filters.h"
#include "config/netinfo.h"
#include "config/objaddr.h"
#include "config/ppp.h"
#include "config/routing.h"
#include "config/vpn.h"
#include "rmc/rmc_call.h"

namespace {

// Marks a step that reports no percentage; being negative, it cannot be mistaken for a real one.
constexpr int NO_PROGRESS = -1;

// One step of the whole load: the section's loader and the percentage
// reported after it.
struct load_step {
    // Nonzero means success. The lambdas in the table capture nothing, which is what lets them
    // convert to plain function pointers.
    int (*load)(config_store*, config_image*);
    int percent;
};

// config_load runs these from top to bottom. rip_load and filters_load receive the whole image
// besides their own section, so moving a step changes what is already loaded when they run. The
// percentages must not fall along the table, or the reported progress would jump back.
const load_step load_steps[] = {
    {[](config_store* s, config_image* i) { return password_load(s, &i->password); }, 5},
    {[](config_store* s, config_image* i) { return netinfo_load(s, &i->netinfo); }, 10},
    {[](config_store* s, config_image* i) { return tunnels_load(s, &i->tunnels); }, 15},
    {[](config_store* s, config_image* i) { return aliases_load(s, &i->aliases); }, 20},
    {[](config_store* s, config_image* i) { return apps_load(s, &i->apps); }, 25},
    {[](config_store* s, config_image* i) { return rip_load(s, i, &i->rip); }, 30},
    {[](config_store* s, config_image* i) { return pass_load(s, &i->pass_hosts); }, 35},
    {[](config_store* s, config_image* i) { return time_load(s, &i->time_groups); }, 40},
    {[](config_store* s, config_image* i) { return prefs_load(s, &i->prefs); }, 45},
    {[](config_store* s, config_image* i) { return eproxy_load(s, &i->eproxy); }, 45},
    {[](config_store* s, config_image* i) { return blocking_load(s, &i->blocking); }, 50},
    {[](config_store* s, config_image* i) { return urlaccess_load(s, &i->url_access); }, 51},
    {[](config_store* s, config_image* i) { return dnss_load(s, &i->dnss); }, 52},
    {[](config_store* s, config_image* i) { return dhcps_load(s, &i->dhcps); }, 53},
    {[](config_store* s, config_image* i) { return dns_load(s, &i->dns); }, 55},
    {[](config_store* s, config_image* i) { return vpn_load(s, &i->vpns); }, 57},
    {[](config_store* s, config_image* i) {
         // The three filter lists share one loader and are told apart by the type. Each type must
         // be paired with the same list here and in save_steps, or rules would come back in
         // another list.
         return filters_load(s, i, FILTER_TYPE_REMOTE_ACCESS, &i->remote_access_filters);
     }, 60},
    {[](config_store* s, config_image* i) {
         return filters_load(s, i, FILTER_TYPE_OUTBOUND, &i->outbound_filters);
     }, 65},
    {[](config_store* s, config_image* i) {
         return filters_load(s, i, FILTER_TYPE_PASSTHROUGH, &i->passthrough_filters);
     }, 70},
    {[](config_store* s, config_image* i) { return log_load(s, &i->log); }, 75},
    {[](config_store* s, config_image* i) { return filtparms_load(s, &i->filtparms); }, 78},
    {[](config_store* s, config_image* i) { return timeouts_load(s, &i->timeouts); }, 80},
    {[](config_store* s, config_image* i) { return routes_load(s, &i->routes); }, 85},
    {[](config_store* s, config_image* i) { return maps_load(s, &i->maps); }, 90},
    {[](config_store* s, config_image* i) { return ppp_load(s, &i->ppp); }, 93},
    {[](config_store* s, config_image* i) { return proto_load(s, &i->protocols); }, 94},
    {[](config_store* s, config_image* i) { return objaddr_load(s, &i->objaddr); }, 97},
    {[](config_store* s, config_image* i) { return keyboard_load(s, &i->keyboard); }, NO_PROGRESS},
    {[](config_store* s, config_image* i) {
         // A configuration without a key of its own is not an error.
         return key_load(s, &i->key) || errno == ENOENT ? 1 : 0;
     }, NO_PROGRESS},
};

// One step of the whole save: where the section's modified bit lives, its
// saver and the percentage reported after it.
struct save_step {
    // Returns a pointer to the flags word, so the loops below can test and change the bit without
    // knowing the section's type.
    uint32_t* (*flags)(config_image*);
    int (*save)(config_store*, config_image*, int use_section_commands);
    int percent;
};

// Works for any image member that has a flags field of type uint32_t.
#define FLAGS(member) [](config_image* i) { return &i->member.flags; }

// The position in this table is also the section's bit number in config_get_modified_bits:
// password is bit 0, netinfo bit 1, tunnels bit 2 and vpns bit 28. Reordering or inserting rows
// changes the meaning of masks a caller still holds. The version word has no row because it has no
// flags; config_save writes it separately.
const save_step save_steps[] = {
    {FLAGS(password), [](config_store* s, config_image* i, int u) { return password_save(s, &i->password, u); }, 5},
    {FLAGS(netinfo), [](config_store* s, config_image* i, int u) { return netinfo_save(s, &i->netinfo, u); }, 10},
    {FLAGS(tunnels), [](config_store* s, config_image* i, int u) { return tunnels_save(s, &i->tunnels, u); }, 15},
    {FLAGS(aliases), [](config_store* s, config_image* i, int u) { return aliases_save(s, &i->aliases, u); }, 20},
    {FLAGS(apps), [](config_store* s, config_image* i, int u) { return apps_save(s, &i->apps, u); }, 25},
    {FLAGS(pass_hosts), [](config_store* s, config_image* i, int u) { return pass_save(s, &i->pass_hosts, u); }, 30},
    {FLAGS(time_groups), [](config_store* s, config_image* i, int u) { return time_save(s, &i->time_groups, u); }, 35},
    {FLAGS(prefs), [](config_store* s, config_image* i, int u) { return prefs_save(s, &i->prefs, u); }, NO_PROGRESS},
    {FLAGS(eproxy), [](config_store* s, config_image* i, int u) { return eproxy_save(s, &i->eproxy, u); }, 40},
    {FLAGS(blocking), [](config_store* s, config_image* i, int u) { return blocking_save(s, &i->blocking, u); }, 45},
    {FLAGS(outbound_filters), [](config_store* s, config_image* i, int u) {
         return filters_save(s, FILTER_TYPE_OUTBOUND, &i->outbound_filters, u);
     }, 50},
    {FLAGS(remote_access_filters), [](config_store* s, config_image* i, int u) {
         return filters_save(s, FILTER_TYPE_REMOTE_ACCESS, &i->remote_access_filters, u);
     }, 55},
    {FLAGS(passthrough_filters), [](config_store* s, config_image* i, int u) {
         return filters_save(s, FILTER_TYPE_PASSTHROUGH, &i->passthrough_filters, u);
     }, 56},
    {FLAGS(url_access), [](config_store* s, config_image* i, int u) { return urlaccess_save(s, &i->url_access, u); }, 57},
    {FLAGS(dnss), [](config_store* s, config_image* i, int u) { return dnss_save(s, &i->dnss, u); }, 57},
    {FLAGS(dhcps), [](config_store* s, config_image* i, int u) { return dhcps_save(s, &i->dhcps, u); }, 58},
    {FLAGS(dns), [](config_store* s, config_image* i, int u) { return dns_save(s, &i->dns, u); }, 59},
    {FLAGS(log), [](config_store* s, config_image* i, int u) { return log_save(s, &i->log, u); }, 61},
    {FLAGS(filtparms), [](config_store* s, config_image* i, int u) { return filtparms_save(s, &i->filtparms, u); }, 63},
    {FLAGS(timeouts), [](config_store* s, config_image* i, int u) { return timeouts_save(s, &i->timeouts, u); }, 67},
    {FLAGS(routes), [](config_store* s, config_image* i, int u) { return routes_save(s, &i->routes, u); }, 70},
    {FLAGS(maps), [](config_store* s, config_image* i, int u) { return maps_save(s, &i->maps, u); }, 73},
    {FLAGS(ppp), [](config_store* s, config_image* i, int u) { return ppp_save(s, &i->ppp, u); }, 77},
    {FLAGS(protocols), [](config_store* s, config_image* i, int u) { return proto_save(s, &i->protocols, u); }, 80},
    {FLAGS(rip), [](config_store* s, config_image* i, int u) { return rip_save(s, &i->rip, u); }, NO_PROGRESS},
    {FLAGS(keyboard), [](config_store* s, config_image* i, int) { return keyboard_save(s, &i->keyboard); }, NO_PROGRESS},
    {FLAGS(key), [](config_store* s, config_image* i, int) { return key_save(s, &i->key); }, 82},
    {FLAGS(objaddr), [](config_store* s, config_image* i, int u) { return objaddr_save(s, &i->objaddr, u); }, NO_PROGRESS},
    {FLAGS(vpns), [](config_store* s, config_image* i, int u) { return vpn_save(s, &i->vpns, u); }, 82},
};

#undef FLAGS

// The masks are 32 bits wide, and a row with index 32 would need a shift by 32, which is undefined
// for a 32-bit value. The 29 rows use bits 0 to 28.
static_assert(std::size(save_steps) <= 32, "one bit per section of the whole save");

// Frees nothing: pointers in the image are simply lost, so config_free releases them before it
// calls this.
void clear_image(config_image* image)
{
    std::memset(static_cast<void*>(image), 0, sizeof *image);
}

}  // namespace

// Accepts raw memory, since all bytes are cleared before a field is read. For the same reason an
// image that owns arrays must go through config_free first. Sections without a default call here,
// such as aliases and routes, stay zeroed and thus empty.
void config_init(config_image* image)
{
    clear_image(image);
    netinfo_default(&image->netinfo);
    filtparms_default(&image->filtparms);
    log_default(&image->log);
    apps_default(&image->apps);
    prefs_default(&image->prefs);
    // Set after prefs_default so that filling in the defaults cannot overwrite it.
    image->prefs.state_flags |= PREFS_STATE_FRESH;
    eproxy_default(&image->eproxy);
    blocking_default(&image->blocking);
    dns_default(&image->dns);
    ppp_default(&image->ppp);
    timeouts_default(&image->timeouts);
    // rip_default is given the whole image too; the defaults from netinfo to timeouts are in place
    // by now.
    rip_default(image, &image->rip);
    proto_default(&image->protocols);
    password_default(&image->password);
    keyboard_default(&image->keyboard);
    objaddr_default(&image->objaddr);
}

// The image must have been through config_init or be zeroed, because its old pointers are freed
// first. Returns 1 for success. After a failure the sections already loaded stay in the image and
// those not yet reached keep their defaults.
int config_load(config_store* store, config_image* image)
{
    rmc_clear_error();
    if (!store) {
        errno = EINVAL;
        return 0;
    }
    // Free first, then initialise: the other way round, config_init would wipe the pointers and
    // leak the arrays.
    config_free(image);
    config_init(image);
    if (!store_is_remote(store)) {
        // Here errno decides the result: ENOENT is a success with the defaults from config_init,
        // and any other value is a failure.
        if (!store_is_valid(store) || store_is_empty(store))
            return errno == ENOENT ? 1 : 0;   // an empty store holds the defaults
    }
    for (const load_step& step : load_steps) {
        if (!step.load(store, image))
            return 0;
        // A nonzero answer to the progress report ends the load, just as a failed loader does.
        if (step.percent != NO_PROGRESS && store_report_progress(store, step.percent))
            return 0;
    }
    image->version = version_load(store);
    return 1;
}

// Prepares the store, runs save_steps in order, then writes the version word and, for an
// appliance, closes the write. The first failure ends the loop. With force_all zero, an appliance
// gets only the sections whose modified bit is set, while a local store is always rewritten in
// full.
int config_save(config_store* store, config_image* image, int use_section_commands, int force_all)
{
    rmc_clear_error();
    if (!store) {
        errno = EINVAL;
        return 0;
    }
    const bool remote = store_is_remote(store) != 0;
    if (remote) {
        // Has to succeed before any section is sent; rmc_write_end is its counterpart after the
        // last one.
        if (!rmc_write_begin(store))
            return 0;
    } else {
        if (!store_format(store))
            return 0;
        // A freshly formatted store must get every section, not only the
        // ones changed since the last load.
        force_all = 1;
    }
    bool all_passed = true;
    for (const save_step& step : save_steps) {
        uint32_t* flags = step.flags(image);
        // Raising the bit lets the test below serve both cases, and a section that is not reached
        // after a failure stays marked for the next save.
        if (force_all)
            *flags |= SECTION_MODIFIED;
        if ((*flags & SECTION_MODIFIED) && !step.save(store, image, use_section_commands)) {
            all_passed = false;
            break;
        }
        // Progress is reported for skipped sections too, so it moves on evenly even if only one
        // section changed.
        if (step.percent != NO_PROGRESS && store_report_progress(store, step.percent)) {
            all_passed = false;
            break;
        }
    }
    int result = 0;
    if (all_passed) {
        int version_ok = version_save(store, image->version);
        // A local store without its version word would load as another product.
        result = remote || version_ok ? 1 : 0;
        // Sent only when all sections and the version step succeeded. An appliance that refuses it
        // turns the whole save into a failure.
        if (remote && result && !rmc_write_end(store))
            result = 0;
    }
    // The closing report may change errno, so the cause of a failed save is kept across it.
    int err = errno;
    // 100 is reported after a failure as well, and the answer no longer matters.
    store_report_progress(store, 100);
    errno = err;
    return result;
}

// Releases all heap memory the image owns, then zeroes it, so a later config_load or config_free
// finds null pointers instead of stale ones. The image must hold valid or null pointers on entry.
// It ends up empty, not at its defaults; config_init provides those.
void config_free(config_image* image)
{
    // Each slot owns its text; free accepts null, so unused slots need no test.
    for (verify_result& slot : image->verify)
        std::free(slot.text);
    section_list_release(image->time_groups);
    section_list_release(image->aliases);
    section_list_release(image->maps);
    section_list_release(image->routes);
    section_list_release(image->tunnels);
    section_list_release(image->pass_hosts);
    section_list_release(image->remote_access_filters);
    section_list_release(image->outbound_filters);
    section_list_release(image->passthrough_filters);
    section_list_release(image->protocols);
    section_list_release(image->url_access);
    section_list_release(image->objaddr);
    // These three sections carry arrays inside records of their own, so section_list_release does
    // not fit them.
    dhcps_free(&image->dhcps);
    dnss_free(&image->dnss);
    vpn_free(&image->vpns);
    clear_image(image);
}

int config_is_modified(const config_image* image)
{
    // The accessors in save_steps take a non-const image. The flags are only read here, so the
    // cast does not lead to a change.
    auto* mutable_image = const_cast<config_image*>(image);
    for (const save_step& step : save_steps)
        if (*step.flags(mutable_image) & SECTION_MODIFIED)
            return 1;
    return 0;
}

// Packs the modified bits into one word by table position. With only netinfo (row 1) and apps (row
// 4) modified the result is 2 + 16 = 18.
uint32_t config_get_modified_bits(const config_image* image)
{
    auto* mutable_image = const_cast<config_image*>(image);
    uint32_t bits = 0;
    for (size_t i = 0; i < std::size(save_steps); i++)
        if (*save_steps[i].flags(mutable_image) & SECTION_MODIFIED)
            bits |= 1u << i;
    return bits;
}

// Reverses config_get_modified_bits: a mask taken earlier restores the same state. Sections whose
// bit is 0 are marked unmodified, so 18 sets netinfo and apps and clears the rest. Other flags in
// each word are kept, and mask bits from 29 up have no effect.
void config_set_modified_bits(config_image* image, uint32_t bits)
{
    for (size_t i = 0; i < std::size(save_steps); i++) {
        uint32_t* flags = save_steps[i].flags(image);
        if (bits & (1u << i))
            *flags |= SECTION_MODIFIED;
        else
            *flags &= ~SECTION_MODIFIED;
    }
}

// Opens a write on an appliance. config_save takes 0 as a refusal and then sends no section. The
// recorded error is cleared first, so an earlier one is not taken for the outcome of this call.
uint32_t rmc_write_begin(config_store* store)
{
    rmc_clear_error();
    return rmc_call(store, CMD_WRITE_BEGIN, 0, nullptr, 0, nullptr);
}

uint32_t rmc_write_end(config_store* store)
{
    // Cleared again because the section saves in between may have left an error behind.
    rmc_clear_error();
    return rmc_call(store, CMD_WRITE_END, 0, nullptr, 0, nullptr);
}
