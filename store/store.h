// store.h -- the configuration store handle: named records in files, on
// floppies and on appliances.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct config_store;
struct store_ops;

// Progress callback of whole-configuration transfers: a non-zero answer asks
// the caller to stop.
using store_progress_fn = int (*)(config_store* store, int percent, void* user);

// store_open_mode bits.
constexpr uint32_t STORE_MODE_WRITE = 1;          // open for writing
constexpr uint32_t STORE_MODE_ACCEPT_EMPTY = 2;   // an unrecognised image device is an empty store
constexpr uint32_t STORE_MODE_CONFIG_AREA = 4;    // image area at sector 2808 in a plain file too
constexpr uint32_t STORE_MODE_REMOTE = 16;        // the name is an appliance name
constexpr uint32_t STORE_MODE_STREAM_PATH = 64;   // open the named file as a stream file
constexpr uint32_t STORE_MODE_KEEP_IMAGE = 128;   // a plain file opened for writing stays an image

// store_flags bits.
constexpr uint32_t STORE_OLD_NATHDR2 = 1;
constexpr uint32_t STORE_REMOTE = 4;
constexpr uint32_t STORE_STREAM = 8;
constexpr uint32_t STORE_CLOSE_FILE = 16;
constexpr uint32_t STORE_WRITING = 32;
constexpr uint32_t STORE_OLD_NATHDR3 = 64;

// device_flags bits.
constexpr uint32_t DEVICE_RAW_FLOPPY = 1;
constexpr uint32_t DEVICE_LOCKED = 2;
constexpr uint32_t DEVICE_OPEN = 4;
constexpr uint32_t DEVICE_RECORD_FOUND = 16;

// Sizes of the image headers kept in the handle.
constexpr size_t STORE_HEADER_SIZE = 2032;
constexpr size_t STORE_OLD_HEADER3_SIZE = 1528;
constexpr uint16_t STORE_CONFIG_AREA_SECTOR = 2808;

// store_close's second argument: discard what was written (a failed or
// cancelled save) and close an appliance connection abortively.
constexpr int STORE_CLOSE_ABORT = 1;

// The open device of a store.
struct store_device {
    int raw_handle;            // raw floppy device, -1 when none
    uint32_t drive;            // 0 = A:, 1 = B:
    int descriptor;            // image file, or the socket of an appliance
    void* stream;              // FILE* of a stream store
    uint8_t connection_key[16];
    uint32_t address;          // appliance IPv4 address, network order
    uint16_t port;
    uint32_t device_flags;
};

struct config_store {
    const store_ops* ops;
    store_device* device;
    uint16_t base_sector;
    uint32_t flags;
    uint8_t header[STORE_HEADER_SIZE];
    uint8_t old_header2[STORE_HEADER_SIZE];
    uint8_t old_header3[STORE_OLD_HEADER3_SIZE];
    store_progress_fn progress;
    void* progress_user;
    void* impl;                // state of the store's kind
};

// A reply from an appliance request: its two bodies.
struct store_reply {
    std::vector<uint8_t> body1;
    std::vector<uint8_t> body2;
};

config_store* store_create(const char* name, uint32_t mode, store_progress_fn progress, void* user);
int store_close(config_store* store, int abort);
int store_is_remote(const config_store* store);
void store_set_progress(config_store* store, store_progress_fn progress, void* user);

size_t store_read_record(config_store* store, const char* name, void* buffer, size_t size);
int store_write_record(config_store* store, const char* name, const void* data, size_t length);
int store_delete_record(config_store* store, const char* name);
int store_record_exists(config_store* store, const char* name);
int store_is_empty(config_store* store);
int store_is_valid(config_store* store);
int store_format(config_store* store);

// One request to the appliance behind the store: command and two bodies out,
// the reply's bodies back. Answers 1 when a reply came, with errno set to the
// reply's error code (0 for none), and 0 when the exchange failed, with errno
// saying why. Stores that are not appliance connections answer 0 with
// EOPNOTSUPP.
int store_request(config_store* store, uint32_t command, const void* body1, size_t length1,
                  const void* body2, size_t length2, store_reply* reply);

// Reports progress through the store's callback; answers its result (0 when
// no callback is set).
int store_report_progress(config_store* store, int percent);

// The process-wide last-error text.
void rmc_clear_error();
void rmc_set_error_text(const char* text);
// The last-error text when set and not blank, else the system text of errno.
std::string rmc_last_error_text();
