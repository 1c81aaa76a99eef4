// ip_address.h -- an IPv4 address value with its dotted and grid-cell text
// forms, and the conversion that stores a typed address.
#pragma once

#include <QString>

#include <cstdint>
#include <string_view>

class CIPAddressCtrl;

// The storing conversion of an address text: four decimal parts of 0 to 255
// joined by dots, blanks allowed around each part (the grid-cell form pads
// with them); the empty text is 0.0.0.0. Octal, hexadecimal and short forms
// are not addresses, and no part wraps past 255. False for any other text.
bool ParseStoredAddress(std::string_view text, uint8_t parts[4]);
bool ParseStoredAddress(const QString& text, uint32_t* network_value);

// The four bytes of an address, first part first: read as a 32-bit value
// they are in network order, the way records hold addresses.
class CIPAddress {
public:
    CIPAddress() = default;
    // A value in network order, as a record holds it.
    explicit CIPAddress(uint32_t network_value);
    CIPAddress(uint8_t first, uint8_t second, uint8_t third, uint8_t fourth);
    // The text through the storing conversion; 0.0.0.0 for a text it
    // refuses (use Parse to tell).
    explicit CIPAddress(const QString& text);

    // The storing conversion into address; false (and address untouched)
    // for a text it refuses.
    static bool Parse(const QString& text, CIPAddress* address);

    uint32_t GetValue() const;
    // "10.0.0.1"
    QString GetText() const;
    // The grid-cell form "%3d.%3d.%3d.%3d": " 10.  0.  0.  1"
    QString GetGridText() const;

    uint8_t m_Address[4] = {};
};

// An address shown in, and read from, the four fields of an address control
// (a blank control reads 0.0.0.0).
void ShowAddress(CIPAddressCtrl* control, const CIPAddress& address);
CIPAddress ReadAddress(const CIPAddressCtrl* control);
