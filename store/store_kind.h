// store_kind.h -- internal: the operation table behind each kind of store.
#pragma once

#include "store/store.h"

// Each kind of store (stream file, image area, appliance) fills one table.
// The public store functions clear the error state and dispatch here.
struct store_ops {
    const char* kind_name;
    size_t (*read_record)(config_store*, const char* name, void* buffer, size_t size);
    int (*write_record)(config_store*, const char* name, const void* data, size_t length);
    int (*delete_record)(config_store*, const char* name);
    int (*record_exists)(config_store*, const char* name);
    int (*is_empty)(config_store*);
    int (*is_valid)(config_store*);
    int (*format)(config_store*);
    int (*request)(config_store*, uint32_t command, const void* body1, size_t length1,
                   const void* body2, size_t length2, store_reply* reply);
    // Closes the device and releases impl; answers 0 when it could not commit.
    int (*close)(config_store*, int abort);
};

// Makes a handle of a kind of one's own (tests use it for an in-memory
// store); store_create never makes such a store.
config_store* store_create_with_ops(const store_ops* ops, void* impl, uint32_t flags);

// The stream kind, also entered from an image open that found a stream file.
extern const store_ops stream_store_ops;
int stream_store_open(config_store* store, const char* path, bool writing);
int stream_store_attach(config_store* store, void* file);
