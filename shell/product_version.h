// product_version.h -- the product and version inside a configuration's
// version word.
#pragma once

#include <QString>

#include "config/admin_rec.h"
#include "shell/res_string_list.h"

// Product indexes, as the toolbar's choice lists them.
constexpr int PRODUCT_VK_BRONZE = 0;
constexpr int PRODUCT_VK_SAMPLE = 1;
constexpr int PRODUCT_VK_GOLD = 2;
constexpr int PRODUCT_VK_S = 3;
constexpr int PRODUCT_VK_CHIP = 4;
constexpr int PRODUCT_VK_M = 5;
constexpr int PRODUCT_VK_L = 6;   // no entry in the choice

// The version word: product field (bits 28-31), major (24-27), minor
// (16-23), patch (8-15), pre-release flag (bit 7) and letter (bits 0-6).
class CProductVersion {
public:
    explicit CProductVersion(version_word word = 0);
    virtual ~CProductVersion() = default;

    int GetProductIndex() const;
    // Writes the index's product field; the other bits stay.
    void SetProductIndex(int index);
    int GetMajor() const { return static_cast<int>((m_Version >> 24) & 0xF); }
    int GetMinor() const { return static_cast<int>((m_Version >> 16) & 0xFF); }
    int GetPatch() const { return static_cast<int>((m_Version >> 8) & 0xFF); }
    // Major and minor as one number: 3.1 is 0x301.
    int GetMajorMinor() const { return static_cast<int>((m_Version >> 16) & 0xFFF); }
    // "VK-Gold 3.1.1", or "VK-Gold 3.1.1 pre-release c".
    QString GetText() const;
    // The product name of an index; empty for an index without a product.
    QString GetProductName(int index) const;

    version_word GetVersionWord() const { return m_Version; }

    CResStringList m_ProductNames;
    version_word m_Version;
};
