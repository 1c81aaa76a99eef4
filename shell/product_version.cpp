// product_version.cpp -- decoding the version word.
#include "shell/product_version.h"

#include "uikit/res_strings.h"

namespace {

// The product field of each product index.
constexpr uint32_t g_product_fields[] = {2, 3, 1, 5, 6, 7, 8};
constexpr int g_product_count = 7;
constexpr uint32_t PRODUCT_FIELD_SHIFT = 28;
constexpr uint32_t PRODUCT_FIELD_MASK = 0xFu << PRODUCT_FIELD_SHIFT;
constexpr uint32_t PRE_RELEASE = 0x80;

}  // namespace

CProductVersion::CProductVersion(version_word word) : m_ProductNames(IDS_PRODUCT_NAMES), m_Version(word) {}

int CProductVersion::GetProductIndex() const
{
    // The field is the top four bits, so the shift alone isolates it. Field 1 is found at position
    // 2 and gives PRODUCT_VK_GOLD.
    uint32_t field = m_Version >> PRODUCT_FIELD_SHIFT;
    for (int index = 0; index < g_product_count; index++)
        if (g_product_fields[index] == field)
            return index;
    // Every unknown field counts as the standard product.
    return PRODUCT_VK_GOLD;
}

void CProductVersion::SetProductIndex(int index)
{
    // An index outside the table, such as -1, writes field 2, which reads back as index 0.
    uint32_t field = (index >= 0 && index < g_product_count) ? g_product_fields[index] : 2;
    // The old field is cleared before the new one is merged in: 0x13010100 with index 5, whose
    // field is 7, becomes 0x73010100.
    m_Version = (m_Version & ~PRODUCT_FIELD_MASK) | (field << PRODUCT_FIELD_SHIFT);
}

QString CProductVersion::GetProductName(int index) const
{
    if (index >= 0 && index < m_ProductNames.size())
        return m_ProductNames[index];
    // PRODUCT_VK_L has a product field but no line in the name list, so its name is supplied here.
    return index == PRODUCT_VK_L ? QStringLiteral("VK-L") : QString();
}

QString CProductVersion::GetText() const
{
    QString text = QStringLiteral("%1 %2.%3.%4")
                       .arg(GetProductName(GetProductIndex()))
                       .arg(GetMajor())
                       .arg(GetMinor())
                       .arg(GetPatch());
    // The low seven bits count from 'a', so a low byte of 0x82 adds " pre-release c".
    if (m_Version & PRE_RELEASE)
        text += QStringLiteral(" pre-release ") + QChar(QLatin1Char('a').unicode() + (m_Version & 0x7F));
    return text;
}
