// test_protocols.cpp -- the IP protocols grid and panel.
#include <QtTest>

#include <cstring>

#include "editors/protocols_panel.h"

namespace {

proto_rec protocol(const char* name, uint16_t number)
{
    proto_rec rec;
    std::memset(&rec, 0, sizeof rec);
    set_text(rec.name, name);
    rec.number = number;
    return rec;
}

}  // namespace

class TestProtocols : public QObject {
    Q_OBJECT

private slots:
    void rowsHoldRecords_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("stored_name");
        QTest::addColumn<int>("stored_number");
        QTest::newRow("plain") << "GRE" << "47" << "GRE" << 47;
        QTest::newRow("twelve characters keep nine") << "ABCDEFGHIJKL" << "2" << "ABCDEFGHI" << 2;
        QTest::newRow("above 255") << "X" << "300" << "X" << 300;
        QTest::newRow("largest") << "X" << "65535" << "X" << 65535;
        QTest::newRow("empty number") << "" << "" << "" << 0;
    }
    void rowsHoldRecords()
    {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QString, stored_name);
        QFETCH(int, stored_number);
        CProtocolsGrid grid;
        grid.Initialize();
        const proto_rec first = protocol("IGMP", 2);
        grid.AddProtocolRow(&first, false, -1);
        QCOMPARE(grid.GetValueRowCol(1, 1), QString("IGMP"));
        QCOMPARE(grid.GetValueRowCol(1, 2), QString("2"));
        QCOMPARE(grid.GetStyleRowCol(1, 2).GetHorizontalAlignment(), Qt::Alignment(Qt::AlignRight));
        grid.SetValueRange(1, 1, name);
        grid.SetValueRange(1, 2, number);
        proto_rec rec;
        std::memset(&rec, 0xAA, sizeof rec);
        grid.GetRowRecord(&rec, 1);
        QCOMPARE(QString::fromLatin1(rec.name), stored_name);
        QCOMPARE(int(rec.number), stored_number);
        // Nothing of the old bytes stays behind the name.
        for (size_t i = std::strlen(rec.name); i < sizeof rec.name; i++)
            QCOMPARE(rec.name[i], '\0');
    }

    void addProtocolRow()
    {
        CProtocolsGrid grid;
        grid.Initialize();
        QCOMPARE(grid.GetRecordSize(), sizeof(proto_rec));
        for (auto [name, number] : {std::pair{"IGMP", 2}, {"ESP", 50}, {"AH", 51}}) {
            const proto_rec rec = protocol(name, static_cast<uint16_t>(number));
            grid.AddProtocolRow(&rec, false, static_cast<int>(grid.GetRowCount()));
        }
        grid.SelectRows(1, 3);
        const proto_rec gre = protocol("GRE", 47);
        grid.AddProtocolRow(&gre, true, 1);
        QCOMPARE(grid.GetValueRowCol(2, 1), QString("GRE"));
        QCOMPARE(grid.GetValueRowCol(3, 1), QString("ESP"));
        std::vector<ROWCOL> rows;
        grid.GetSelectedRows(rows);
        QCOMPARE(rows, std::vector<ROWCOL>({2}));
        QVERIFY(grid.IsCellSelected(2, 1) && grid.IsCellSelected(2, 2));
        ROWCOL row = 0, col = 0;
        QVERIFY(grid.GetCurrentCell(&row, &col));
        QCOMPARE(row, ROWCOL{2});
        QCOMPARE(col, ROWCOL{1});
        // Without select the selection is cleared and the current cell stays.
        grid.AddProtocolRow(&gre, false, -1);
        QCOMPARE(grid.GetSelectedRows(rows, false), ROWCOL{0});
        QCOMPARE(grid.GetRowCount(), ROWCOL{5});
    }
};

QTEST_MAIN(TestProtocols)
#include "test_protocols.moc"
