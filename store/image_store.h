// image_store.h -- internal: the image kind of store (floppy drive,
// floppy-image file, image file).
#pragma once

#include <cstdint>

#include "store/store.h"

// Opens name as an image store with the store_open_mode bits of
// store_create (a file that turns out to be a stream file becomes a stream
// store). On failure the handle is left for the caller to free.
int image_store_open(config_store* store, const char* name, uint32_t mode);
// 1 when the store is of the image kind.
int image_store_is(const config_store* store);
