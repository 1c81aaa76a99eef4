// record_panel.h -- the panels that edit one fixed-size section record
// through one grid (RIP, administration accounts): the record's flags and
// bytes for the modified rule, the snapshot of what a commit would write,
// Reload into a scratch copy and Save in a write frame.
#pragma once

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstddef>

#include "config/bytes.h"
#include "config/config_image.h"
#include "config/config_ops.h"
#include "editors/record_commands.h"
#include "editors/record_text.h"
#include "shell/section_panel.h"
#include "shell/velkadm_doc.h"

struct config_store;

template <typename T>
class CRecordGridPanel : public CSectionPanel {
public:
    CRecordGridPanel(int template_id, T config_image::*member, QWidget* parent)
        : CSectionPanel(template_id, parent), m_pMember(member)
    {
    }

    uint32_t* GetSectionFlags() override { return m_pDocument ? &Record().flags : nullptr; }
    QByteArray GetSectionBytes() const override { return m_pDocument ? RecordBytes(Record()) : QByteArray(); }

    // The record as a commit would leave it: rows read back drop the bytes
    // no cell shows, so a visit that edits nothing marks nothing.
    QByteArray GetSnapshotBytes() const override
    {
        if (!m_pDocument || !m_bInitialized)
            return GetSectionBytes();
        T record = Record();
        StoreInto(&record);
        return RecordBytes(record);
    }

    bool Reload() override
    {
        if (!m_pDocument) {
            errno = ENOTCONN;
            return false;
        }
        return ReloadSectionRecord(m_pDocument, Record(),
                                   [this](config_store* store, T* record) { return LoadRecord(store, record); });
    }

    bool Save(CDataExchange* pDX) override
    {
        this->DoDataExchange(pDX);
        if (!m_pDocument)
            return false;
        T& record = Record();
        return SendSection(m_pDocument, &record.flags,
                           [this, &record](config_store* connection) { return SaveRecord(connection, &record); });
    }

protected:
    T& Record() const { return m_pDocument->m_Config.*m_pMember; }

    // The panel's controls written into record as the commit writes them.
    virtual void StoreInto(T* record) const = 0;
    // The section's load and save routines over the connection.
    virtual bool LoadRecord(config_store* store, T* record) = 0;
    virtual bool SaveRecord(config_store* store, T* record) = 0;

    // Set once the grid window exists: until then nothing is exchanged.
    bool m_bInitialized = false;

private:
    T config_image::*m_pMember;
};
