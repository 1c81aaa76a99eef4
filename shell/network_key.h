// network_key.h -- the network key stored in the settings under a pass
// phrase.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// Settings section and entry of the stored key.
constexpr const char* NETKEY_SECTION = "KEY";
constexpr const char* NETKEY_ENTRY = "KEY0";

// The stored block: an 8-byte marker (7 characters and a zero, proving on
// loading that the pass phrase was right) followed by the 16-byte network
// key, enciphered under the pass phrase's key and kept as 48 lower-case
// hexadecimal digits.
constexpr size_t NETKEY_MARKER_SIZE = 8;
constexpr size_t NETKEY_BLOCK_SIZE = NETKEY_MARKER_SIZE + 16;
constexpr const char NETKEY_MARKER[NETKEY_MARKER_SIZE] = {'V', 'K', 'n', 'e', 't', 'K', 'y', '\0'};

// Asks for a pass phrase twice and stores the key under it; false when the
// user cancelled or the key could not be stored ("Unable to save key.").
bool SaveNetworkKeyToProfile(const uint8_t key[16]);
// Puts the stored key into key, asking for its pass phrase until it is right
// or the user cancels (false, key unchanged); the default network key when
// none is stored.
bool LoadNetworkKeyFromProfile(uint8_t key[16]);
bool HasStoredNetworkKey();
// Deletes the stored key; with a key area, the default key goes into it.
void ClearStoredNetworkKey(uint8_t* key = nullptr);
// The pass phrase's key: the MD5 digest of its bytes (UTF-8), bytes 7 to 15
// zero (the cipher uses the first 7).
int DeriveNetworkKey(const QString& phrase, uint8_t key[16]);

// The stored text of a block and back. A text shorter than 48 characters or
// with anything but hexadecimal digits in its first 48 is refused.
QString EncodeNetworkKeyBlock(const uint8_t block[NETKEY_BLOCK_SIZE]);
bool DecodeNetworkKeyBlock(const QString& text, uint8_t block[NETKEY_BLOCK_SIZE]);
