// velkadm_doc.h -- the document: one configuration, one runtime image, the
// network key and the appliance connection.
//
// PLACEHOLDER: this holds what the application, the frame and the toolbar
// need. Opening, saving and merging configurations, the transfers and the
// network key come with the document's own work; until then a document can
// only be new (and empty), and every open is refused.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "config/config_image.h"
#include "uikit/document.h"

struct config_store;

// The runtime image: the 2808 sectors before a floppy's configuration area.
constexpr size_t g_nRuntimeImageSize = 1437696;

class CVelkadmDoc : public CDocument {
public:
    CVelkadmDoc();
    ~CVelkadmDoc() override;

    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    void DeleteContents() override;
    // Edits still in the current panel count: they are committed first, and
    // a field that does not validate keeps the document as it is.
    bool SaveModified() override;

    // Sets or clears bit 0 of a section's first word, then the document's
    // modified flag from every section's bit; answers that flag.
    bool SetSectionModified(bool modified, uint32_t* section_flags);

    // An empty document; the connection, the key and expert mode stay.
    void ResetContents();

    // Asks (unless in expert mode), then closes the connection.
    void LogOff();

    // The name the recent-file list shows for the document.
    QString GetRecentFileName(const QString& argument);

    // Whether documents can be opened from a source yet (placeholder: no).
    static bool CanOpenSources();

    void OnExpertMode();
    void OnUpdateExpertMode(CCmdUI* ui);

    bool m_bKeyLoaded = false;
    uint8_t m_NetworkKey[16] = {};
    config_store* m_pConnection = nullptr;
    std::vector<uint8_t> m_pRuntimeImage;
    config_image m_Config;
    QString m_strDisplayName;
    uint8_t m_bConfigAbsent = 1;
    uint8_t m_bRuntimeAbsent = 1;
    uint8_t m_bExpertMode = 0;
    uint8_t m_bRemote = 0;
    uint8_t m_bFloppy = 0;
    // Set while a transfer thread owns the document and its connection.
    uint8_t m_bTransferActive = 0;
    // Workers using the connection now (a transfer, the message-log reader,
    // ping and trace route): nothing may close it under them.
    int m_nConnectionUsers = 0;
};

// The main window's active document; null without a main window.
CVelkadmDoc* GetCurrentDocument();

// "A:", "B:", "A:\" or "B:\" in any case.
bool IsFloppySource(const QString& name);
// A name holding "deradod:" in any case.
bool IsApplianceSource(const QString& name);
