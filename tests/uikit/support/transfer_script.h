// transfer_script.h -- what the tests of whole transfers share: a console
// with a scripted user, configurations in files and on the fake appliance,
// and the login as a user would go through it.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/config_image.h"
#include "tests/uikit/support/app_session.h"
#include "tests/uikit/support/modal_script.h"
#include "tests/uikit/support/scripted_sink.h"
#include "tests/uikit/support/settings_sandbox.h"

class CTransferProgressDlg;
class TempDir;
class CVelkadmDoc;
class FakeAppliance;
class QTimer;

// A started console on scratch settings (splash window gone, main window
// hidden), with the scripted message sink and modal runner and a scratch
// folder. The DNS server's serial stamps stand still meanwhile, so that
// saving a configuration twice gives the same bytes.
struct ConsoleFixture {
    ConsoleFixture();
    ~ConsoleFixture();

    CVelkadmDoc* Document() const;
    std::string Path(const char* name) const;

    std::unique_ptr<TempDir> dir;
    SettingsSandbox sandbox;
    CScriptedMessageSink sink;
    CScriptedModalRunner runner;
    std::unique_ptr<AppSession> session;
    bool started = false;
};

// A configuration with something in every section, a rule in every filter
// list and the current version word; free it with config_free.
void MakeSampleConfig(config_image* image);
// The bytes of a configuration as a stream file holds them (its modified
// bits end clear).
std::vector<uint8_t> StreamBytes(config_image* image);
// Writes a configuration to a file through the library: a stream file, or
// an image file (image area at sector 0) with as_image.
bool WriteConfigFile(const std::string& path, config_image* image, bool as_image = false);
// Gives the fake appliance a configuration, through the library's own link.
bool PutConfiguration(FakeAppliance& fake, config_image* image);
// A fake appliance holding a sample configuration with that host name, the
// link set to its vector and key; null when it could not be filled.
std::unique_ptr<FakeAppliance> ApplianceWith(const char* host_name, int reply_wait_ms);
// The host name of a configuration's network information.
QString HostName(const config_image& image);
// How many requests of a command the fake appliance got.
int CountRequests(const FakeAppliance& fake, uint16_t command);

// The source dialog's step: the source (0 file, 1 floppy, 2 network), its
// name (a path, "B:" for the second drive, a server), the parts, then OK.
CScriptedModalRunner::step SourceStep(int source, const QString& name, bool config, bool runtime);

// While a transfer runs: once `when` holds for its progress window, `act`
// runs on it (both on the GUI thread).
class DuringTransfer {
public:
    using test_fn = std::function<bool(CTransferProgressDlg&)>;
    using act_fn = std::function<void(CTransferProgressDlg&)>;
    DuringTransfer(test_fn when, act_fn act);
    ~DuringTransfer();
    bool Acted() const { return m_bActed; }

private:
    std::unique_ptr<QTimer> m_pTimer;
    bool m_bActed = false;
};

// The progress window of the running transfer, or null.
CTransferProgressDlg* RunningProgressDialog();

// The login dialog's step: the user id asks for a challenge, then each
// password in turn is sent until one is taken; when none is, Cancel.
CScriptedModalRunner::step LoginStep(const QString& user, const QStringList& passwords);
