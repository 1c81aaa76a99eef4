// rmc_store.h -- the appliance kind of configuration store: a connection
// after its key handshake, answering record operations and requests with
// "RMC1" exchanges.
#pragma once

#include <cstdint>

#include "store/store.h"

// Record commands of the appliance.
constexpr uint16_t RMC_CMD_READ_RECORD = 1;
constexpr uint16_t RMC_CMD_WRITE_RECORD = 2;
constexpr uint16_t RMC_CMD_DELETE_RECORD = 3;
constexpr uint16_t RMC_CMD_IS_VALID = 4;
constexpr uint16_t RMC_CMD_IS_EMPTY = 5;
constexpr uint16_t RMC_CMD_FORMAT = 7;
constexpr uint16_t RMC_CMD_HANDSHAKE = 8;
// The NIC list, version word and interface table a whole load asks for.
constexpr uint16_t RMC_CMD_NIC_LIST = 91;
constexpr uint16_t RMC_CMD_GET_VERSION = 244;
constexpr uint16_t RMC_CMD_GET_INTERFACES = 247;
// A section write is framed by these (result word each).
constexpr uint16_t RMC_CMD_WRITE_BEGIN = 220;
constexpr uint16_t RMC_CMD_WRITE_END = 221;

// Record names travel in a 40-byte field, cut to 39 characters.
constexpr size_t RMC_NAME_FIELD = 40;
// The reply of command 91: 20 NIC entries of 40 bytes.
constexpr size_t RMC_NIC_LIST_SIZE = 800;
// The interface table of commands 247 and 248: 20 entries of 76 bytes.
constexpr size_t RMC_INTERFACE_TABLE_SIZE = 1520;

// Opens `store` (a fresh handle from store_create) as an appliance store:
// parses the name, connects and runs the key handshake. On failure the
// socket is closed, nothing of the kind is left in the handle, errno says
// why and the last-error text says it in words.
int appliance_store_open(config_store* store, const char* name);

// The key handshake on the store's socket (command 8 under the network
// key); on success the store's connection key holds the key it received.
int rmc_get_session_key(config_store* store);

// 1 when the store is an appliance connection and `name` parses to its
// address and port.
int store_same_url(config_store* store, const char* name);

// From any thread: ends the exchange blocked on the store now, and every
// later one, with ECANCELED. The connection is finished (the stream would be
// out of step); close the store. The caller keeps the store alive meanwhile.
// Answers 0 for a store that is not an appliance connection.
int store_interrupt(config_store* store);

// Between exchanges, for the console's watcher: the socket to watch (-1 for
// none), and whether the appliance has closed it. A close found here is
// also sent to the notify hook (event RMC_EVENT_CLOSE).
int store_socket(const config_store* store);
int rmc_peer_closed(config_store* store);
