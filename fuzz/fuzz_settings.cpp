// fuzz_settings.cpp -- settings texts of any bytes: the hexadecimal values
// (vector, default network key, stored key block), the reply wait and the
// drives' device paths, as the console reads them from its settings file.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/setting_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string_view trimmed = setting_trim(text);
    uint8_t value[24];
    for (size_t bytes : {size_t(7), size_t(8), size_t(24)}) {
        std::memset(value, 0xa5, sizeof value);
        if (setting_parse_hex(trimmed, value, bytes) && trimmed.size() != 2 * bytes)
            __builtin_trap();
        setting_parse_hex_prefix(text, value, bytes);
    }
    int milliseconds = 0;
    if (setting_parse_milliseconds(trimmed, &milliseconds) && milliseconds <= 0)
        __builtin_trap();
    const std::string path = setting_device_path(text);
    if (path.find('\0') != std::string::npos)
        __builtin_trap();
    return 0;
}
