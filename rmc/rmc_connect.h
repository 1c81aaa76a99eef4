// rmc_connect.h -- appliance names, TCP connections to appliances, the
// network key, and cancelling a connection being made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/socket.h"

// Appliance names: "deradod://" or "deradod:/" (exactly so), the host, then
// optionally ":" and a decimal port, then, after a port only, "," and option
// letters. The host runs to the first ":"; one that begins with a digit is a
// dotted IPv4 address, any other is looked up by name.
constexpr const char* RMC_PREFIX_LONG = "deradod://";
constexpr const char* RMC_PREFIX_SHORT = "deradod:/";
// The port of a name without one (or with port 0, or no number).
constexpr uint16_t RMC_DEFAULT_PORT = 77;
// Option bit of the letter r, accepted and otherwise without effect.
constexpr uint32_t RMC_OPTION_R = 1;

// Parses an appliance name into its IPv4 address (network order), its port
// (host order) and its options; any output may be null. Without the address
// or the port output only the prefix is checked. Answers 0 for a wrong
// prefix, a host that is not a valid dotted address or cannot be found, or a
// port above 65535 (EINVAL, or the lookup's error, with the last-error text).
int rmc_parse_url(const char* name, uint32_t* address, uint16_t* port, uint32_t* options);

// A blocking TCP connection to address (network order) and port (host order):
// the socket, or -1 with errno set. A cancel bound to the calling thread
// (rmc_cancel_bind) ends the attempt with ECANCELED.
int rmc_connect(uint32_t address, uint16_t port);

// ---- the network key (first 7 of 16 bytes used) ----

// Hands the link the key for later handshakes; stays set for the process.
void rmc_set_network_key(const uint8_t key[16]);
// The default network key in a 16-byte area (bytes 7 to 15 zero).
void rmc_default_network_key(uint8_t key[16]);
// A new random network key: 7 bytes from the system's strong generator,
// bytes 7 to 15 zero. Answers 0 (key area zeroed) when the generator fails.
int rmc_make_network_key(uint8_t key[16]);

// Setting: the default network key, which must equal the appliance's factory
// default. The built-in value is a placeholder.
void rmc_set_default_network_key(const uint8_t key[7]);

// The key a handshake starting now uses: the set key, else the default (the
// set flag stays as it was).
void rmc_handshake_key(uint8_t key[16]);

// ---- cancelling a connection being made ----

// A cancel that a transfer hands to its connect worker. The worker binds it
// before store_create; firing it from any thread ends that thread's pending
// connect and key handshake with ECANCELED. A worker still blocked in a name
// lookup sees it when the lookup returns and closes what it opened.
struct rmc_cancel;
rmc_cancel* rmc_cancel_create();
void rmc_cancel_fire(rmc_cancel* cancel);
int rmc_cancel_fired(const rmc_cancel* cancel);
void rmc_cancel_release(rmc_cancel* cancel);
// Binds a cancel to the calling thread's appliance opens (null unbinds).
void rmc_cancel_bind(rmc_cancel* cancel);

// Internal: the wake of the cancel bound to the calling thread, or none.
std::shared_ptr<sock_wake> rmc_bound_cancel();
