// ip_address.cpp -- address values and their texts.
#include "editors/ip_address.h"

#include <QByteArray>

#include "config/bytes.h"
#include "editors/validators.h"
#include "uikit/ip_address_edit.h"

bool ParseStoredAddress(std::string_view text, uint8_t parts[4])
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // Blanks are dropped around the parts, never inside one; what is left
    // must be what the validators accept.
    std::string compact;
    bool digit_seen_in_part = false, blank_after_digit = false;
    for (char c : text) {
        if (blank(c)) {
            blank_after_digit = digit_seen_in_part;
            continue;
        }
        if (c == '.') {
            digit_seen_in_part = blank_after_digit = false;
        } else {
            if (blank_after_digit)
                return false;
            digit_seen_in_part = true;
        }
        compact.push_back(c);
    }
    // A text of nothing but blanks ends up here too.
    if (compact.empty()) {
        parts[0] = parts[1] = parts[2] = parts[3] = 0;
        return true;
    }
    return ParseIPAddress(compact, parts);
}

bool ParseStoredAddress(const QString& text, uint32_t* network_value)
{
    CIPAddress address;
    if (!CIPAddress::Parse(text, &address))
        return false;
    *network_value = address.GetValue();
    return true;
}

CIPAddress::CIPAddress(uint32_t network_value)
{
    put_le32(m_Address, network_value);
}

CIPAddress::CIPAddress(uint8_t first, uint8_t second, uint8_t third, uint8_t fourth)
    : m_Address{first, second, third, fourth}
{
}

CIPAddress::CIPAddress(const QString& text)
{
    // The result can be ignored because a refused text leaves the zeros of m_Address in place.
    Parse(text, this);
}

bool CIPAddress::Parse(const QString& text, CIPAddress* address)
{
    const QByteArray bytes = text.toLatin1();
    // Parsing goes to a local array so that a refusal cannot leave the target half written.
    uint8_t parts[4];
    if (!ParseStoredAddress(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), parts))
        return false;
    std::copy(parts, parts + 4, address->m_Address);
    return true;
}

uint32_t CIPAddress::GetValue() const
{
    return get_le32(m_Address);
}

QString CIPAddress::GetText() const
{
    return QString::asprintf("%d.%d.%d.%d", m_Address[0], m_Address[1], m_Address[2], m_Address[3]);
}

QString CIPAddress::GetGridText() const
{
    // The padding is accepted by ParseStoredAddress, so this text can be read back.
    return QString::asprintf("%3d.%3d.%3d.%3d", m_Address[0], m_Address[1], m_Address[2], m_Address[3]);
}

void ShowAddress(CIPAddressCtrl* control, const CIPAddress& address)
{
    control->SetAddress(address.m_Address[0], address.m_Address[1], address.m_Address[2], address.m_Address[3]);
}

CIPAddress ReadAddress(const CIPAddressCtrl* control)
{
    CIPAddress address;
    control->GetAddress(address.m_Address[0], address.m_Address[1], address.m_Address[2], address.m_Address[3]);
    return address;
}
