// test_product_version.cpp -- the version word and the product table.
#include <QtTest>

#include "shell/product_version.h"

// Checks CProductVersion from both sides: the top four bits of the version word are turned into a
// product index, an index is written back into those bits, and the rest of the word is read as
// numbers and text. The objects are built on the spot from literal words, so the tests share no
// state and can run in any order.
class TestProductVersion : public QObject {
    Q_OBJECT

private slots:
    void productIndexOfField()
    {
        // field -> index, for every value of the field.
        const int expected[16] = {2, 2, 0, 1, 2, 3, 4, 5, 6, 2, 2, 2, 2, 2, 2, 2};
        for (uint32_t field = 0; field < 16; field++)
            QCOMPARE(CProductVersion(field << 28 | 0x03010100).GetProductIndex(), expected[field]);
    }

    void settingAnIndexWritesOnlyTheField()
    {
        // The last two slots serve indexes 7 and 8, the loop stopping at 7. Index 2 writes field
        // 1, not 4, though both read back as 2; index -1 also writes 2.
        const uint32_t fields[] = {2, 3, 1, 5, 6, 7, 8, 2, 2};
        for (int index = -1; index < 8; index++) {
            CProductVersion version(0x13010185);
            version.SetProductIndex(index);
            uint32_t field = index < 0 ? 2 : fields[index];
            QCOMPARE(version.GetVersionWord(), field << 28 | 0x03010185);
        }
    }

    void fieldsAndText()
    {
        CProductVersion version(0x13010100);
        QCOMPARE(version.GetMajor(), 3);
        QCOMPARE(version.GetMinor(), 1);
        QCOMPARE(version.GetMajorMinor(), 0x301);
        QCOMPARE(version.GetText(), QString("VK-Gold 3.1.1"));
        // 0x5402ff82 splits into field 5 (index 3, VK-S), major 4, minor 2, 0xff as 255, and a low
        // byte of 0x82 that gives the suffix with letter c. A low byte of zero gives no suffix.
        QCOMPARE(CProductVersion(0x5402ff82).GetText(), QString("VK-S 4.2.255 pre-release c"));
        QCOMPARE(CProductVersion(0x80000000).GetText(), QString("VK-L 0.0.0"));
        QCOMPARE(CProductVersion().GetProductName(6), QString("VK-L"));
        QCOMPARE(CProductVersion().GetProductName(7), QString());
    }
};

QTEST_MAIN(TestProductVersion)
#include "test_product_version.moc"
