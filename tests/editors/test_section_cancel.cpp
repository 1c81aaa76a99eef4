// test_section_cancel.cpp -- a section's Reload and Save wait on the appliance
// behind the busy window: Cancel against an appliance that stopped answering
// keeps the section as it was (Reload) or marked unsent (Save), and lets the
// connection go.
#include <QElapsedTimer>
#include <QThreadPool>
#include <QtTest>

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>

#include "config/dns.h"
#include "config/routing.h"
#include "rmc/rmc_store.h"
#include "tests/shell/busy_canceller.h"
#include "tests/shell/test_view_fixture.h"

namespace {

constexpr int NODE_DNS_CLIENT = 2;
constexpr int NODE_DHCP_SERVER = 6;
constexpr int NODE_STATIC_ROUTES = 18;

// The reply wait of the link: well above the time a Cancel takes.
constexpr int REPLY_WAIT_MS = 5000;

// Connected to the fake appliance, expert mode on (no questions), the
// section of the node shown, the next reply to `command` never coming.
struct SilentSection : ViewFixture {
    SilentSection(int node, uint16_t command)
    {
        connected = connect_appliance();
        link_use_fake_settings(appliance->options(), REPLY_WAIT_MS);
        doc()->m_bExpertMode = 1;
        dns_rec& dns = doc()->m_Config.dns;
        dns.services = DNS_SVC_EXTERNAL;
        dns.external_server = inet_addr("192.0.2.53");
        std::strcpy(dns.domain, "example.org");
        section_list<route_rec>& routes = doc()->m_Config.routes;
        routes.entries = static_cast<route_rec*>(std::calloc(1, sizeof(route_rec)));
        routes.entries[0] = {inet_addr("10.1.0.0"), inet_addr("255.255.0.0"), inet_addr("192.168.1.1")};
        routes.count = 1;
        clear_modified();
        click(node);
        FakeAppliance::Misbehaviour silent;
        silent.no_reply = true;
        appliance->misbehave(silent, command, 1);
    }

    // Runs the command, cancelled in the busy window; true when it ended
    // well before the reply wait with the window served meanwhile.
    bool RunCancelled(int id)
    {
        BusyCanceller canceller(150);
        QElapsedTimer clock;
        clock.start();
        const bool ran = run(id);
        return ran && canceller.clicked && canceller.ticks > 5 && clock.elapsed() < REPLY_WAIT_MS / 2;
    }

    bool connected = false;
};

uint32_t* section_flags(config_image& image, int node)
{
    switch (node) {
    case NODE_DNS_CLIENT:
        return &image.dns.flags;
    case NODE_DHCP_SERVER:
        return &image.dhcps.flags;
    default:
        return &image.routes.flags;
    }
}

// The bytes of the DNS section and of the routes' entries.
QByteArray section_bytes(const config_image& image)
{
    QByteArray bytes(reinterpret_cast<const char*>(&image.dns), sizeof image.dns);
    bytes.append(reinterpret_cast<const char*>(image.routes.entries),
                 static_cast<qsizetype>(section_list_size(image.routes) * sizeof(route_rec)));
    return bytes;
}

}  // namespace

class TestSectionCancel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt paints large windows on its thread pool; one pool thread keeps
        // that work in one place, which the thread checker follows.
        QThreadPool::globalInstance()->setMaxThreadCount(1);
    }

    void cancelledReloadKeepsTheSection_data()
    {
        QTest::addColumn<int>("node");
        QTest::newRow("record section") << NODE_DNS_CLIENT;
        QTest::newRow("list section") << NODE_STATIC_ROUTES;
    }

    void cancelledReloadKeepsTheSection()
    {
        QFETCH(int, node);
        SilentSection f(node, RMC_CMD_READ_RECORD);
        QVERIFY(f.connected);
        uint32_t* flags = section_flags(f.doc()->m_Config, node);
        *flags |= SECTION_MODIFIED;
        const QByteArray before = section_bytes(f.doc()->m_Config);
        QVERIFY(f.RunCancelled(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Error reloading section.\nOperation cancelled."}));
        QCOMPARE(section_bytes(f.doc()->m_Config), before);
        QVERIFY(*flags & SECTION_MODIFIED);
        QVERIFY(!f.doc()->m_pConnection);
        QCOMPARE(f.doc()->m_nConnectionUsers, 0);
    }

    void cancelledSaveLeavesTheSectionModified_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<uint16_t>("command");
        QTest::newRow("frame begun, section unanswered") << NODE_DNS_CLIENT << uint16_t(CMD_DNS);
        QTest::newRow("frame unanswered") << NODE_STATIC_ROUTES << uint16_t(CMD_WRITE_BEGIN);
        // Its save reloads the section afterwards: not from a connection
        // that a Cancel let go.
        QTest::newRow("DHCP server") << NODE_DHCP_SERVER << uint16_t(CMD_DHCPS);
    }

    void cancelledSaveLeavesTheSectionModified()
    {
        QFETCH(int, node);
        QFETCH(uint16_t, command);
        SilentSection f(node, command);
        QVERIFY(f.connected);
        QVERIFY(f.RunCancelled(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Error saving section.\nOperation cancelled."}));
        QVERIFY(*section_flags(f.doc()->m_Config, node) & SECTION_MODIFIED);
        QVERIFY(f.doc()->IsModified());
        QVERIFY(!f.doc()->m_pConnection);
        QCOMPARE(f.doc()->m_nConnectionUsers, 0);
    }
};

QTEST_MAIN(TestSectionCancel)
#include "test_section_cancel.moc"
