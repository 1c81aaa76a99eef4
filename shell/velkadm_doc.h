// velkadm_doc.h -- the document: one configuration, one runtime image, the
// network key and the appliance connection, and the whole transfers that
// fill and save them.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "config/config_image.h"
#include "uikit/document.h"

struct config_store;
class CTransferRequest;

// The runtime image: the 2808 sectors before a floppy's configuration area.
constexpr size_t g_nRuntimeImageSize = 1437696;

// What carries a source or destination into CVelkadmDoc::Serialize: its
// name, the direction, a file's length, and whether it is an open (a part
// the open did not read is then left empty and absent) rather than a merge
// or a save.
struct CConfigArchive {
    QString m_strPath;
    bool m_bStoring = false;
    bool m_bOpen = false;
    uint64_t m_nLength = 0;
    bool IsStoring() const { return m_bStoring; }
};

class CVelkadmDoc : public CDocument {
public:
    CVelkadmDoc();
    ~CVelkadmDoc() override;

    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    bool OnSaveDocument(const QString& path) override;
    void DeleteContents() override;
    bool DoFileSave() override;
    // Without a name (Save As) the source dialog asks for one.
    bool DoSave(const QString& path, bool replace = true) override;
    // Edits still in the current panel count: they are committed first, and
    // a field that does not validate keeps the document as it is.
    bool SaveModified() override;

    // One whole transfer between the document and the source or destination
    // the archive names, on the transfer thread while this thread keeps
    // dispatching events. False when it failed (its one message shown).
    bool Serialize(CConfigArchive& archive);

    // An empty document; the connection, the key and expert mode stay.
    void ResetContents();

    // Sets or clears a section's modified bit; the document is modified
    // while any section is. Answers that state.
    bool SetSectionModified(bool modified, uint32_t* flags);

    // Asks (unless in expert mode), then closes the connection.
    void LogOff();

    // The open connection when name addresses its appliance; otherwise a
    // connection to another one is closed and null is the answer.
    config_store* GetReusableConnection(const QString& name);

    // The name the recent-file list shows for the document.
    QString GetRecentFileName(const QString& argument);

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
    // Set while a transfer thread owns the document and its connection:
    // nothing else may touch either until it has ended.
    uint8_t m_bTransferActive = 0;
    // Workers using the connection now (a transfer, the message-log reader,
    // ping and trace route): nothing may close it under them.
    int m_nConnectionUsers = 0;

    // The document holds no file or appliance name any more: "Untitled".
    void ForgetName();
    // Closes the connection (store_close with abort) and forgets it; the
    // view stops watching its socket first. Every close of the connection
    // goes through here.
    void CloseConnection(int abort = 0);

private:
    bool RunTransfer(CTransferRequest& request, bool storing);
    void TakeLoadedParts(CTransferRequest& request, bool open);
    bool EnsureNetworkKey();
};

// The main window's active document; null without a main window.
CVelkadmDoc* GetCurrentDocument();

// "A:", "B:", "A:\" or "B:\" in any case.
bool IsFloppySource(const QString& name);
// A name holding "deradod:" in any case.
bool IsApplianceSource(const QString& name);
