// record_text.h -- the texts of a record's fixed fields as the panels show
// and store them, and the address conversion of their typed server fields.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

#include "config/bytes.h"
#include "editors/ip_address.h"

// The field's text up to its terminator (or its end), byte for byte.
template <size_t N>
QString RecordFieldText(const char (&field)[N])
{
    return QString::fromLatin1(field, static_cast<qsizetype>(text_len(field, N)));
}

// Writes the text into its field, cut so that the last byte stays NUL; an
// unchanged text leaves the field's bytes as they were.
template <size_t N>
void StoreRecordField(char (&field)[N], const QString& text)
{
    if (RecordFieldText(field) != text)
        set_text(field, text.toLatin1().constData());
}

// Writes the text into its field, cut so that the last byte stays NUL,
// whatever the field held (the rest of it is the caller's).
template <size_t N>
void SetRecordField(char (&field)[N], const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    copy_text(field, N, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Sets or clears one bit of a record's word; the others stay.
inline void SetRecordBit(uint32_t& word, uint32_t bit, bool on)
{
    word = on ? (word | bit) : (word & ~bit);
}

// A typed address as the record stores it (network order): 0 for an empty
// text and for a lone "0" (the unset address, as users write it), all ones
// for any other text that is not an address, as the appliance has always
// been sent for such texts.
inline uint32_t StoredAddressValue(const QString& text)
{
    uint32_t value = 0;
    if (text.trimmed() == QLatin1String("0"))
        return 0;
    return ParseStoredAddress(text, &value) ? value : 0xFFFFFFFFu;
}
