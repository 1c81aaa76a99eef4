// velkadm_app.h -- the application: start-up, settings, name lists, the
// recent-file list and the part flags of the transfers.
#pragma once

#include <QFont>
#include <QString>

#include <cstdint>

#include "shell/profile_string_list.h"
#include "uikit/win_app.h"

class CVelkadmDoc;
class QComboBox;

// Which parts the next whole transfer includes, and whether whole saves
// carry the merge mark.
extern uint8_t g_bLoadConfig;
extern uint8_t g_bMerge;
extern uint8_t g_bLoadRuntime;

class CVelkadmApp : public CWinApp {
    Q_OBJECT
public:
    static constexpr int RECENT_FILE_COUNT = 10;
    static constexpr int MRU_ADDRESS_COUNT = 25;
    static constexpr int DEFAULT_PRODUCT = 2;

    CVelkadmApp();
    ~CVelkadmApp() override;

    bool InitInstance() override;
    int ExitInstance() override;
    bool PreTranslateMessage(QObject* receiver, QEvent* event) override;
    CDocument* OpenDocumentFile(const QString& name) override;
    void AddToRecentFileList(const QString& path) override;

    void OnAppAbout();
    void OnOpenRecentFile(int id);
    void OnUpdateRecentFile(CCmdUI* ui);

    static void ResetTransferFlags();
    void RefreshAddressObjectNames();
    void RefreshInterfaceNames();
    // The trimmed text goes to the netmask (mask) or IP list; an empty text,
    // and with validate one not made of digits and dots, is ignored.
    void AddComboTextToMru(bool mask, const QString& text, bool validate);
    // The combo's list becomes the netmask or IP list; its edit text stays,
    // selected whole.
    void FillComboFromMru(bool mask, QComboBox* combo);
    void LoadMruLists();
    void SaveMruLists();

    // The title font of every panel (12 points, bold), made by the frame.
    const QFont& GetTitleFont() const { return m_TitleFont; }
    void CreateTitleFont();

    CProfileStringList m_AddressObjectNames;
    CProfileStringList m_InterfaceNames;
    CProfileStringList m_MaskMru;
    CProfileStringList m_IpMru;
    int m_nDefaultProduct = DEFAULT_PRODUCT;

protected:
    // The grid kit's start (step 7): the program's control factory.
    virtual void InitGridKit();
    // The one document object the template makes.
    virtual CVelkadmDoc* CreateDocument();

private:
    QFont m_TitleFont;
};

// The application object as the console's own, or null.
CVelkadmApp* GetVelkadmApp();
