// section_io.cpp -- the common load and save pattern of the sections.
#include "config/section_io.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string.h>   // explicit_bzero
#include <vector>

#include "config/warning.h"
#include "rmc/rmc_call.h"

// Moves configuration sections between memory and the store, as one fixed record or as a header
// record plus an entry record. Loads recognise a form by its stored length: the current one is
// taken as it is, an older one is converted, and an unknown one fails with EINVAL. A list's header
// is read first, because its count decides how many entry bytes to expect. Saves use a section
// command on a remote store when asked, else record writes, and clear the modified bit only on
// success. A fixed record must begin with its flags word.
int fixed_save(config_store* store, void* record, size_t size, const char* key, uint32_t command,
               int use_section_commands)
{
    auto* flags = static_cast<uint32_t*>(record);
    int ok;
    if (use_section_commands && store_is_remote(store))
        ok = rmc_call(store, command, size, record, 0, nullptr) != 0;
    else
        ok = store_write_record(store, key, record, size);
    // Cleared only after the write, so the stored copy can still hold the bit, and loads clear it
    // again. After a failed save it stays as it was.
    if (ok && flags)
        *flags &= ~SECTION_MODIFIED;
    return ok;
}

int fixed_load(config_store* store, const char* key, void* record, size_t size, size_t buffer_size,
               fixed_convert_fn convert, fixed_absent_fn absent)
{
    // Guarantees room for a current record, whatever the caller passed.
    if (buffer_size < size)
        buffer_size = size;
    std::vector<uint8_t> scratch(buffer_size, 0);
    size_t n = store_read_record(store, key, scratch.data(), buffer_size);
    int result = 0;
    if (n == size) {
        std::memcpy(record, scratch.data(), size);
        result = 1;
    } else {
        std::memset(record, 0, size);
        if (n != 0 && convert && convert(record, scratch.data(), n)) {
            result = 1;
        } else {
            // Cleared a second time because a conversion that answers false may already have
            // written part of the record.
            std::memset(record, 0, size);
            // Bytes were read but their length is unusable. Setting EINVAL also keeps an earlier
            // ENOENT from making the record look absent below.
            if (n != 0)
                errno = EINVAL;
            if (errno == ENOENT) {
                if (absent)
                    absent(record);
                result = 1;
            }
        }
    }
    // The scratch copy may hold secrets (the account passwords).
    explicit_bzero(scratch.data(), scratch.size());
    *static_cast<uint32_t*>(record) &= ~SECTION_MODIFIED;
    return result;
}

void* section_alloc(size_t count, size_t size, const char* warning)
{
    // A count of 0 ends in the failure path, warning included, so list_read_entries returns before
    // calling this for an empty list.
    void* p = count ? std::calloc(count, size) : nullptr;
    if (!p) {
        // errno is settled before the warning is shown, since the %m in its text stands for the
        // errno message.
        if (errno == 0)
            errno = ENOMEM;
        ShowWarningText(warning ? warning : "Error allocating space. %m.");
    }
    return p;
}

bool list_count_fits(int32_t count, size_t entry_size)
{
    if (count <= 0)
        return true;
    // Dividing back reveals a product that wrapped around. With 48-byte entries the limit of
    // 4194304 bytes admits 87381 of them (4194288 bytes) and refuses 87382. entry_size must not be
    // 0.
    size_t bytes = static_cast<size_t>(count) * entry_size;
    if (bytes / entry_size != static_cast<size_t>(count) || bytes > SECTION_MAX_RECORD_BYTES) {
        errno = EINVAL;
        return false;
    }
    return true;
}

int list_read_header(config_store* store, const list_desc& desc, uint32_t* flags,
                     uint32_t* reserved, int32_t* count)
{
    uint8_t header[SECTION_LIST_STORED_SIZE] = {};
    size_t n = store_read_record(store, desc.key, header, sizeof header);
    *flags = 0;
    *reserved = 0;
    *count = 0;
    if (n == SECTION_LIST_STORED_SIZE) {
        *flags = get_le32(header);
        *reserved = get_le32(header + 4);
        *count = static_cast<int32_t>(get_le32(header + 8));
        return 1;
    }
    // Only the first word of the old header, the count, is used; flags and reserved stay 0.
    if (n == SECTION_LIST_OLD_STORED_SIZE && desc.old_header) {
        *count = static_cast<int32_t>(get_le32(header));
        return 1;
    }
    if (n != 0)
        errno = EINVAL;
    return errno == ENOENT ? -1 : 0;
}

namespace {

// Entry records may hold keys and passwords (VPNs, accounts): a read array
// that is given up is wiped first.
void release_read_array(void* array, size_t size)
{
    explicit_bzero(array, size);
    std::free(array);
}

}  // namespace

int list_read_entries(config_store* store, const list_desc& desc, int32_t count, void** entries)
{
    *entries = nullptr;
    // An empty list succeeds without reading the entry record, and *entries stays null.
    if (count <= 0)
        return 1;
    if (!list_count_fits(count, desc.entry_size))
        return 0;
    const size_t want = static_cast<size_t>(count) * desc.entry_size;
    void* array = section_alloc(static_cast<size_t>(count), desc.entry_size, desc.alloc_warning);
    if (!array)
        return 0;
    size_t n = store_read_record(store, desc.entry_key, array, want);
    if (n == want) {
        *entries = array;
        return 1;
    }
    // The length must be exactly count times a form's size: for 2 tunnels, 48 bytes is current and
    // 40 selects the 20-byte form.
    for (size_t f = 0; n != 0 && f < desc.form_count; f++) {
        const entry_form& form = desc.forms[f];
        if (n != static_cast<size_t>(count) * form.size)
            continue;
        // A second array is needed because current entries are larger than old ones: converting in
        // place would overwrite old entries not yet read. The converters also rely on its zeroed
        // memory.
        void* converted = section_alloc(static_cast<size_t>(count), desc.entry_size, desc.alloc_warning);
        if (!converted) {
            release_read_array(array, want);
            return 0;
        }
        // The old entries sit at the start of a zeroed array at least as
        // large as they are, so a conversion never reads past them.
        const auto* old = static_cast<const uint8_t*>(array);
        auto* dst = static_cast<uint8_t*>(converted);
        for (int32_t i = 0; i < count; i++)
            form.convert(dst + static_cast<size_t>(i) * desc.entry_size,
                         old + static_cast<size_t>(i) * form.size);
        release_read_array(array, want);
        *entries = converted;
        return 1;
    }
    release_read_array(array, want);
    // A record of the wrong size is damage; an entry record missing behind a
    // header that announces entries is too. A failing store keeps its reason.
    if (n != 0 || errno == ENOENT || errno == 0)
        errno = EINVAL;
    return 0;
}

int list_save_raw(config_store* store, const list_desc& desc, uint32_t* flags, uint32_t reserved,
                  int32_t count, const void* entries, int use_section_commands)
{
    // Done before the header is built, so that the stored count agrees with the entries written.
    if (count < 0)
        count = 0;
    uint8_t header[SECTION_LIST_STORED_SIZE];
    put_le32(header, *flags);
    put_le32(header + 4, reserved);
    put_le32(header + 8, static_cast<uint32_t>(count));
    put_le32(header + 12, 0);
    return list_save_stored(store, desc, flags, header, sizeof header, count, entries,
                            use_section_commands);
}

int list_save_stored(config_store* store, const list_desc& desc, uint32_t* flags,
                     const void* header, size_t header_size, int32_t count, const void* entries,
                     int use_section_commands)
{
    if (count < 0)
        count = 0;
    // Checked before anything is sent or written, so a list that is too large leaves the stored
    // records untouched.
    if (!list_count_fits(count, desc.entry_size))
        return 0;
    const size_t bytes = static_cast<size_t>(count) * desc.entry_size;
    int ok;
    if (use_section_commands && store_is_remote(store)) {
        ok = rmc_call(store, desc.command, header_size, header, bytes, entries) != 0;
    } else {
        ok = store_write_record(store, desc.key, header, header_size);
        if (ok) {
            // list_read_entries ignores the entry record when the count is 0, so one left behind
            // by a failed delete is not loaded.
            if (count >= 1)
                ok = store_write_record(store, desc.entry_key, entries, bytes);
            else
                store_delete_record(store, desc.entry_key);   // its answer does not matter
        }
    }
    if (ok && flags)
        *flags &= ~SECTION_MODIFIED;
    return ok;
}
