// addresses_panel.h -- the Address Objects panel: the objects and their
// members in a tree, with the object and member property dialogs.
#pragma once

#include <QDialog>
#include <QString>
#include <QTreeWidget>

#include "config/address_ref.h"
#include "shell/section_panel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

constexpr int IDD_ADDRESSES_PANEL = 229;
constexpr int IDC_ADDRESS_TREE = 1241;

constexpr int IDD_OBJADDR_PROP = 233;
constexpr int IDC_OBJADDR_NAME = 1011;
constexpr int IDC_OBJADDR_DESCRIPTION = 1012;

constexpr int IDD_OBJADDR_MEMBER = 234;
constexpr int IDC_MEMBER_OBJECT = 1144;
constexpr int IDC_MEMBER_TYPE_GROUP = 1250;
constexpr int IDC_MEMBER_RANGE = 1243;
constexpr int IDC_MEMBER_MASK = 1244;
constexpr int IDC_MEMBER_HOST = 1245;
constexpr int IDC_MEMBER_ADDRESS_GROUP = 1251;
constexpr int IDC_MEMBER_FIRST_LABEL = 1248;
constexpr int IDC_MEMBER_SECOND_LABEL = 1249;
constexpr int IDC_MEMBER_FIRST = 1013;
constexpr int IDC_MEMBER_SECOND = 1014;

// Insert is offered while the section holds fewer objects than this.
constexpr int OBJADDR_OBJECT_LIMIT = 300;
// What an object dialog accepts, in characters.
constexpr int OBJADDR_NAME_MAX = 19;
constexpr int OBJADDR_DESCRIPTION_MAX = 79;

// Edits one object's name and description; OK writes them into the record.
class CObjAddrPropDlg : public QDialog {
    Q_OBJECT
public:
    CObjAddrPropDlg(objaddr_rec* object, QWidget* parent);

    void accept() override;

    QString m_strName;
    QString m_strDescription;

private:
    void DoDataExchange(CDataExchange* pDX);

    objaddr_rec* m_pObject;
};

// Edits one member of an object: a reference to another object by name, or
// a literal range, address with mask, or host. OK writes the member.
class CObjAddrMemberDlg : public QDialog {
    Q_OBJECT
public:
    CObjAddrMemberDlg(const objaddr_rec* object, address_ref* member, QWidget* parent);

    void accept() override;

    // The type buttons' order: range, mask, host (-1 for none).
    enum { TYPE_NONE = -1, TYPE_RANGE = 0, TYPE_MASK = 1, TYPE_HOST = 2 };

private:
    void DoDataExchange(CDataExchange* pDX);
    // The address controls follow the list's choice and the type buttons.
    void UpdateControls();

    address_ref* m_pMember;
    QComboBox* m_wndObject;
    QRadioButton* m_wndType[3];
    QLabel* m_wndFirstLabel;
    QLabel* m_wndSecondLabel;
    QLineEdit* m_wndSecond;
    QString m_strFirst;
    QString m_strSecond;
    QString m_strObject;
    int m_nType = TYPE_NONE;
};

class CAddressesPanel;

// The tree: Insert and Delete keys, double click and right click go to the panel.
class CAddressTree : public QTreeWidget {
    Q_OBJECT
public:
    CAddressTree(CAddressesPanel* panel, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // An item's icon or label under the point (not the space beside it).
    QTreeWidgetItem* ItemLabelAt(const QPoint& point) const;

    CAddressesPanel* m_pPanel;
};

class CAddressesPanel : public CSectionPanel {
    Q_OBJECT
public:
    explicit CAddressesPanel(QWidget* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    void ClearFields() override;
    void Insert() override;
    void OnUpdateInsert(CCmdUI* ui) override;
    void Delete() override;
    void OnUpdateDelete(CCmdUI* ui) override;
    void Default() override;
    void OnUpdateDefault(CCmdUI* ui) override;
    bool Reload() override;
    bool Save(CDataExchange* pDX) override;

    uint32_t* GetSectionFlags() override;
    QByteArray GetSectionBytes() const override;
    // The objects in tree order, as the commit would store them.
    QByteArray GetSnapshotBytes() const override;

    // Opens the dialog of an object or member item (beeps for none or the root).
    void EditItem(QTreeWidgetItem* item);
    // Insert as the key gives it: only within the object limit.
    void InsertKey();

    CAddressTree* GetTree() const { return m_pTree; }
    QTreeWidgetItem* GetRootItem() const { return m_hRoot; }
    // The object copy of an object item, the member of a member item; null otherwise.
    static objaddr_rec* ItemObject(QTreeWidgetItem* item);
    static address_ref* ItemMember(QTreeWidgetItem* item);

private:
    void FillTree();
    void CommitTree(CDataExchange* pDX);
    int ObjectCount() const;
    QTreeWidgetItem* SelectedItem() const;
    QTreeWidgetItem* InsertObjectItem(objaddr_rec* copy, int text_max);
    QTreeWidgetItem* InsertMemberItem(QTreeWidgetItem* object_item, int member);

    CAddressTree* m_pTree;
    QTreeWidgetItem* m_hRoot = nullptr;
};
