// addresses_panel.cpp -- the address objects tree, its panel and dialogs.
#include "editors/addresses_panel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "config/config_image.h"
#include "config/config_ops.h"
#include "config/counts.h"
#include "config/objaddr.h"
#include "config/section_io.h"
#include "editors/ip_address.h"
#include "editors/record_commands.h"
#include "editors/validators.h"
#include "reports/filter_text.h"
#include "shell/velkadm_app.h"
#include "shell/velkadm_doc.h"
#include "uikit/ddx.h"
#include "uikit/message_sink.h"
#include "uikit/modal.h"
#include "uikit/res_strings.h"

namespace {

// The item type tells which class an item has, and the static_casts below rely on it. The root is
// a plain QTreeWidgetItem with the default type, so it matches neither value.
constexpr int OBJECT_ITEM = QTreeWidgetItem::UserType + 1;
constexpr int MEMBER_ITEM = QTreeWidgetItem::UserType + 2;

// Object texts are cut shorter when the tree is filled than after an edit.
constexpr int OBJECT_TEXT_FILLED = 119;
constexpr int OBJECT_TEXT_EDITED = 199;

// A dotted address at its longest.
constexpr int ADDRESS_TEXT_MAX = 15;

// Both texts are entries of the object list and also markers: the member dialog compares the
// chosen text with USE_IP_ADDRESS to decide between a literal address and an object reference.
const QString NOTHING_CHOSEN = QStringLiteral("???");
const QString USE_IP_ADDRESS = QStringLiteral("<USE IP ADDRESS>");

// An object item owns its working copy of the object.
class CObjectItem : public QTreeWidgetItem {
public:
    // Takes ownership of copy, which must come from new; deleting the item or clearing the tree
    // frees it.
    explicit CObjectItem(objaddr_rec* copy) : QTreeWidgetItem(OBJECT_ITEM), m_pObject(copy) {}
    std::unique_ptr<objaddr_rec> m_pObject;
};

// A member item knows its member by place in the object's array; deleting an
// earlier member moves it down with its member, so it never changes member.
class CMemberItem : public QTreeWidgetItem {
public:
    explicit CMemberItem(int member) : QTreeWidgetItem(MEMBER_ITEM), m_nMember(member) {}
    int m_nMember;
};

// N is deduced from the array type, so the bound given to text_len is the field's own size. A
// plain pointer does not compile here.
template <size_t N>
QString field_text(const char (&field)[N])
{
    return QString::fromLatin1(field, static_cast<qsizetype>(text_len(field, N)));
}

// The cut applies to the joined text, not to each part. Both values go into one arg call, so a
// "%2" inside a name is not taken for a placeholder. An object "web" without a description shows
// as "web - ".
QString object_text(const objaddr_rec& object, int text_max)
{
    return QStringLiteral("%1 - %2").arg(field_text(object.name), field_text(object.description)).left(text_max);
}

// A reference shows the name of the object it points to; a literal is formatted from its kind and
// addresses.
QString member_text(const address_ref& member)
{
    if (!member.is_literal())
        return field_text(member.object_name);
    char text[64];
    address_literal_text(&member, text, sizeof text);
    return QString::fromLatin1(text);
}

// The tree's own order: by item text, letter case aside; an item goes after
// those it equals.
void insert_sorted(QTreeWidgetItem* parent, QTreeWidgetItem* item)
{
    const QString text = item->text(0);
    int at = 0;
    // The scan relies on the siblings already being in order. Inserting "b" among "a", "B", "c"
    // passes "a" and the equal "B", stops at "c" and inserts at 2.
    while (at < parent->childCount() && QString::compare(parent->child(at)->text(0), text, Qt::CaseInsensitive) <= 0)
        at++;
    parent->insertChild(at, item);
}

// Puts an item whose text changed back in its place among its siblings.
void resort(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // The item must have a parent, so this does not work for the root. The expanded state belongs
    // to the view and is lost when the item is taken out, so it is read first and restored last.
    // takeChild hands the item back without deleting it, and its children stay with it.
    QTreeWidgetItem* parent = item->parent();
    const bool expanded = item->isExpanded();
    parent->takeChild(parent->indexOfChild(item));
    insert_sorted(parent, item);
    item->setExpanded(expanded);
    tree->setCurrentItem(item);
}

// The application's list feeds the object choice of the member dialog, so a new object can be
// referenced before the tree is committed.
void add_object_name(const objaddr_rec& object)
{
    if (CVelkadmApp* app = GetVelkadmApp())
        app->m_AddressObjectNames.Add(field_text(object.name));
}

// Runs the dialog's exchange in the save direction; false when a check failed.
template <typename Dialog>
bool exchange_saved(Dialog* dialog, void (Dialog::*exchange)(CDataExchange*))
{
    CDataExchange dx(dialog, true);
    try {
        (dialog->*exchange)(&dx);
    } catch (const CUserException&) {
        // The failed check left by exception; the caller returns without closing the dialog, so
        // the user can correct the entry.
        return false;
    }
    return true;
}

QDialogButtonBox* add_buttons(QDialog* dialog, QLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(ControlName(IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(ControlName(IDCANCEL));
    // accept is virtual, so although the slot is named through QDialog, a dialog's own accept with
    // its checks is what runs.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

// The field's limit comes with its exchange, which keeps a longer stored text whole.
QLineEdit* add_edit(QFormLayout* form, QWidget* parent, int id, const QString& label, QLabel** label_out = nullptr)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(ControlName(id));
    auto* text = new QLabel(label, parent);
    // Without this QLabel guesses the format and could treat a text that looks like markup as rich
    // text.
    text->setTextFormat(Qt::PlainText);
    form->addRow(text, edit);
    if (label_out)
        *label_out = text;
    return edit;
}

}  // namespace

// ---- object dialog ----

CObjAddrPropDlg::CObjAddrPropDlg(objaddr_rec* object, QWidget* parent) : QDialog(parent), m_pObject(object)
{
    setObjectName(ControlName(IDD_OBJADDR_PROP));
    setWindowTitle(QStringLiteral("Object Address Properties"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    add_edit(form, this, IDC_OBJADDR_NAME, QStringLiteral("Name: "));
    add_edit(form, this, IDC_OBJADDR_DESCRIPTION, QStringLiteral("Description: "));
    layout->addLayout(form);
    add_buttons(this, layout);
    // The members are loaded before the exchange, because with false it copies from them into the
    // edits.
    m_strName = field_text(object->name);
    m_strDescription = field_text(object->description);
    CDataExchange dx(this, false);
    DoDataExchange(&dx);
}

// Each DDV call follows the DDX_Text of its field, since it checks the value just transferred. In
// the save direction the first failing check leaves by exception and the later fields are not
// read.
void CObjAddrPropDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_OBJADDR_NAME, m_strName);
    DDV_MaxChars(pDX, m_strName, OBJADDR_NAME_MAX);
    DDV_Required(pDX, IDC_OBJADDR_NAME);
    DDX_Text(pDX, IDC_OBJADDR_DESCRIPTION, m_strDescription);
    DDV_MaxChars(pDX, m_strDescription, OBJADDR_DESCRIPTION_MAX);
}

// The object is written after every check has passed, so a refused OK or a Cancel leaves the
// tree's working copy as it was. That copy must outlive the dialog.
void CObjAddrPropDlg::accept()
{
    if (!exchange_saved(this, &CObjAddrPropDlg::DoDataExchange))
        return;
    set_text(m_pObject->name, m_strName.toLatin1().constData());
    set_text(m_pObject->description, m_strDescription.toLatin1().constData());
    QDialog::accept();
}

// ---- member dialog ----

CObjAddrMemberDlg::CObjAddrMemberDlg(const objaddr_rec* object, address_ref* member, QWidget* parent)
    : QDialog(parent), m_pMember(member)
{
    setObjectName(ControlName(IDD_OBJADDR_MEMBER));
    setWindowTitle(QStringLiteral("Object Address Member Properties"));
    auto* layout = new QVBoxLayout(this);
    auto* choice = new QFormLayout;
    m_wndObject = new QComboBox(this);
    m_wndObject->setObjectName(ControlName(IDC_MEMBER_OBJECT));
    choice->addRow(QStringLiteral("Object: "), m_wndObject);
    layout->addLayout(choice);

    auto* type_group = new QGroupBox(QStringLiteral("Type"), this);
    type_group->setObjectName(ControlName(IDC_MEMBER_TYPE_GROUP));
    auto* types = new QHBoxLayout(type_group);
    // The order of these IDs gives the index of each button, and it has to agree with the TYPE_
    // values: UpdateControls looks buttons up by TYPE_HOST and TYPE_MASK, and the exchange turns
    // the set button into m_nType.
    const int type_ids[3] = {IDC_MEMBER_RANGE, IDC_MEMBER_MASK, IDC_MEMBER_HOST};
    const char* type_texts[3] = {"Range", "Mask", "Host"};
    for (int i = 0; i < 3; i++) {
        m_wndType[i] = new QRadioButton(QString::fromLatin1(type_texts[i]), type_group);
        m_wndType[i]->setObjectName(ControlName(type_ids[i]));
        types->addWidget(m_wndType[i]);
        // A change of type toggles two buttons, the one released and the one set. Reacting to the
        // one that goes on updates the layout once, when the new choice is already in place.
        connect(m_wndType[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                UpdateControls();
        });
    }
    layout->addWidget(type_group);

    auto* address_group = new QGroupBox(QStringLiteral("IP Address"), this);
    address_group->setObjectName(ControlName(IDC_MEMBER_ADDRESS_GROUP));
    auto* addresses = new QFormLayout(address_group);
    add_edit(addresses, address_group, IDC_MEMBER_FIRST, QStringLiteral("Beginning IP address: "), &m_wndFirstLabel);
    m_wndSecond = add_edit(addresses, address_group, IDC_MEMBER_SECOND, QStringLiteral("Ending IP address: "),
                           &m_wndSecondLabel);
    m_wndFirstLabel->setObjectName(ControlName(IDC_MEMBER_FIRST_LABEL));
    m_wndSecondLabel->setObjectName(ControlName(IDC_MEMBER_SECOND_LABEL));
    layout->addWidget(address_group);
    add_buttons(this, layout);

    // The placeholders first, then the other objects' names in order.
    QStringList names;
    // The object's own name is left out of the choices, so it cannot be picked as a member of
    // itself.
    const QString own = field_text(object->name);
    if (CVelkadmApp* app = GetVelkadmApp())
        for (const QString& name : app->m_AddressObjectNames)
            if (QString::compare(name, own, Qt::CaseInsensitive) != 0)
                names << name;
    // Names that differ in letter case alone compare equal, and the stable sort keeps them in the
    // order of the application's list.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    m_wndObject->addItem(NOTHING_CHOSEN);
    m_wndObject->addItem(USE_IP_ADDRESS);
    m_wndObject->addItems(names);

    if (member->is_literal()) {
        m_strObject = USE_IP_ADDRESS;
        m_strFirst = CIPAddress(member->address()).GetText();
        m_strSecond = CIPAddress(member->address2()).GetText();
        // A literal of any kind other than network or host is shown as a range.
        m_nType = member->kind() == ADDRESS_KIND_NETWORK ? TYPE_MASK
                  : member->kind() == ADDRESS_KIND_HOST  ? TYPE_HOST
                                                         : TYPE_RANGE;
    } else {
        // The first object whose name begins with the referenced one; a name
        // that no longer exists (or an empty one) leaves nothing chosen.
        m_strObject = NOTHING_CHOSEN;
        // Because names is sorted, a full match comes before longer names that merely begin the
        // same way: with "web" and "web2" in the list, a reference to "web" finds "web" first.
        const QString name = field_text(member->object_name);
        if (!name.isEmpty())
            for (const QString& entry : names)
                if (entry.startsWith(name, Qt::CaseInsensitive)) {
                    m_strObject = entry;
                    break;
                }
    }
    // In this direction the exchange fills the two addresses and the type but returns before the
    // object list, which is why the list's choice is set by hand below.
    CDataExchange dx(this, false);
    DoDataExchange(&dx);
    m_wndObject->setCurrentIndex(
        std::max(0, m_wndObject->findText(m_strObject, Qt::MatchFixedString | Qt::MatchCaseSensitive)));
    UpdateControls();
    // Connected after the initial choice, so setting the list above does not trigger it; the
    // direct call before this line brings the controls into their first state.
    connect(m_wndObject, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
}

void CObjAddrMemberDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_MEMBER_FIRST, m_strFirst);
    DDV_MaxChars(pDX, m_strFirst, ADDRESS_TEXT_MAX);
    DDX_Text(pDX, IDC_MEMBER_SECOND, m_strSecond);
    DDV_MaxChars(pDX, m_strSecond, ADDRESS_TEXT_MAX);
    DDX_Radio(pDX, IDC_MEMBER_RANGE, m_nType);
    // The object list is read back when saving; the constructor sets its choice itself.
    if (!pDX->m_bSaveAndValidate)
        return;
    DDX_CBStringExact(pDX, IDC_MEMBER_OBJECT, m_strObject);
    DDV_Selection(pDX, IDC_MEMBER_OBJECT);
}

// Called when the object choice or the type changes and once at construction. A reference to an
// object needs no address, so everything below the list is then disabled and the labels stay as
// they were.
void CObjAddrMemberDlg::UpdateControls()
{
    const bool literal = m_wndObject->currentText() == USE_IP_ADDRESS;
    const int ids[] = {IDC_MEMBER_TYPE_GROUP, IDC_MEMBER_ADDRESS_GROUP, IDC_MEMBER_RANGE, IDC_MEMBER_MASK,
                       IDC_MEMBER_HOST,       IDC_MEMBER_FIRST_LABEL,   IDC_MEMBER_SECOND_LABEL, IDC_MEMBER_FIRST,
                       IDC_MEMBER_SECOND};
    // This also enables the second address again after a host layout disabled it, so the host case
    // has to come after the loop.
    for (int id : ids)
        if (QWidget* control = findChild<QWidget*>(ControlName(id)))
            control->setEnabled(literal);
    if (!literal)
        return;
    // The layout follows the button that is set; with none, the range's,
    // which is also what OK then stores.
    if (m_wndType[TYPE_HOST]->isChecked()) {
        m_wndFirstLabel->setText(QStringLiteral("IP address: "));
        m_wndSecondLabel->clear();
        m_wndSecond->setEnabled(false);
    } else if (m_wndType[TYPE_MASK]->isChecked()) {
        m_wndFirstLabel->setText(QStringLiteral("IP address: "));
        m_wndSecondLabel->setText(QStringLiteral("Mask: "));
    } else {
        m_wndFirstLabel->setText(QStringLiteral("Beginning IP address: "));
        m_wndSecondLabel->setText(QStringLiteral("Ending IP address: "));
    }
}

// The new member is built in a local and copied over the caller's record as the last step. A
// failed check leaves through the exception with that record untouched and the dialog open.
void CObjAddrMemberDlg::accept()
{
    CDataExchange dx(this, true);
    address_ref member;
    // Clears the fields that the chosen form does not set. Whole records go into GetSnapshotBytes,
    // so leftover bytes would count as content.
    std::memset(&member, 0, sizeof member);
    try {
        DoDataExchange(&dx);
        // Any other text is stored as the name of the referenced object; type and addresses stay
        // zero from the memset.
        if (m_strObject != USE_IP_ADDRESS) {
            set_text(member.object_name, m_strObject.toLatin1().constData());
        } else {
            member.type = ADDRESS_REF_LITERAL;
            // The second field is read even when the host layout disabled it.
            uint8_t first[4] = {}, second[4] = {};
            ParseIPAddress(m_strFirst.toLatin1().toStdString(), first);
            ParseIPAddress(m_strSecond.toLatin1().toStdString(), second);
            // The copies keep the octets in the order they have in memory, which is the form
            // set_address is given. They are not suited to comparing by size.
            uint32_t first_value = 0, second_value = 0;
            std::memcpy(&first_value, first, 4);
            std::memcpy(&second_value, second, 4);
            switch (m_nType) {
            case TYPE_MASK:
                DDV_IPAddress(&dx, IDC_MEMBER_FIRST, false);
                DDV_IPAddress(&dx, IDC_MEMBER_SECOND, false);
                member.set_kind(ADDRESS_KIND_NETWORK);
                break;
            case TYPE_HOST:
                // A host needs its first address checked; the second is not validated.
                DDV_HostAddress(&dx, IDC_MEMBER_FIRST, true);
                member.set_kind(ADDRESS_KIND_HOST);
                break;
            // Takes in the range and also the case where no button is set, as the layout in
            // UpdateControls does.
            default:
                DDV_IPAddress(&dx, IDC_MEMBER_FIRST, false);
                DDV_IPAddress(&dx, IDC_MEMBER_SECOND, false);
                member.set_kind(ADDRESS_KIND_RANGE);
                if (get_be32(first) > get_be32(second)) {
                    AfxMessageBox(QStringLiteral("Ending address must be >= beginning address."), MB_OK);
                    // Names the field at fault before Fail leaves by exception, so the member is
                    // not stored.
                    dx.PrepareEditCtrl(IDC_MEMBER_SECOND);
                    dx.Fail();
                }
                break;
            }
            member.set_address(first_value);
            member.set_address2(second_value);
        }
    } catch (const CUserException&) {
        return;
    }
    *m_pMember = member;
    QDialog::accept();
}

// ---- tree ----

CAddressTree::CAddressTree(CAddressesPanel* panel, QWidget* parent) : QTreeWidget(parent), m_pPanel(panel)
{
    setObjectName(ControlName(IDC_ADDRESS_TREE));
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    // With single selection the panel's SelectedItem has at most one item to return.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    // A double click edits the item rather than opening it.
    setExpandsOnDoubleClick(false);
    setMouseTracking(true);
}

// Insert goes through InsertKey, which tests the object limit first. Accepting the event keeps the
// key from travelling on to the parent widgets.
void CAddressTree::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Insert:
        m_pPanel->InsertKey();
        event->accept();
        return;
    case Qt::Key_Delete:
        m_pPanel->Delete();
        event->accept();
        return;
    default:
        QTreeWidget::keyPressEvent(event);
    }
}

// Returns the item when the point lies on its label, null when it is beside the text or below the
// last row.
QTreeWidgetItem* CAddressTree::ItemLabelAt(const QPoint& point) const
{
    QTreeWidgetItem* item = itemAt(point);
    if (!item)
        return nullptr;
    const QRect rect = visualItemRect(item);
    // The row reaches across the tree; its label ends with its text.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // With the row at 20, an icon width of 16, a text of 50 and a margin of 3, the label ends at
    // 20 + 16 + 50 + 6 = 92: x = 92 still hits and 93 misses.
    const int label_end = rect.left() + iconSize().width() + fontMetrics().horizontalAdvance(item->text(0)) + 2 * margin;
    return point.x() >= rect.left() && point.x() <= label_end ? item : nullptr;
}

void CAddressTree::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    // The right button is not passed to the base class, so the item has to be made current here
    // before it is edited. A press beside a label just beeps.
    event->accept();
    QTreeWidgetItem* item = ItemLabelAt(event->position().toPoint());
    if (!item) {
        MessageBeep();
        return;
    }
    setCurrentItem(item);
    m_pPanel->EditItem(item);
}

void CAddressTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class handles the click before the current item is read. If that item is not
    // selected, EditItem gets null and beeps.
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        m_pPanel->EditItem(currentItem() && currentItem()->isSelected() ? currentItem() : nullptr);
}

// ---- panel ----

CAddressesPanel::CAddressesPanel(QWidget* parent)
    : CSectionPanel(IDD_ADDRESSES_PANEL, parent), m_pTree(new CAddressTree(this, this))
{
    auto* layout = new QVBoxLayout(this);
    // The tree ends 5 pixels above the panel's bottom.
    QMargins margins = layout->contentsMargins();
    margins.setBottom(5);
    layout->setContentsMargins(margins);
    layout->addWidget(CreateTitle(QStringLiteral("Address Objects")));
    layout->addWidget(m_pTree, 1);
}

// Null for a null item, the root or a member. The returned copy belongs to the item and is gone
// once the item is deleted.
objaddr_rec* CAddressesPanel::ItemObject(QTreeWidgetItem* item)
{
    return item && item->type() == OBJECT_ITEM ? static_cast<CObjectItem*>(item)->m_pObject.get() : nullptr;
}

// Null for anything but a member item. The pointer leads into the array of the parent's working
// copy, where Delete shifts the later members down, so it must not be kept across a deletion.
address_ref* CAddressesPanel::ItemMember(QTreeWidgetItem* item)
{
    if (!item || item->type() != MEMBER_ITEM)
        return nullptr;
    return &ItemObject(item->parent())->members[static_cast<CMemberItem*>(item)->m_nMember];
}

// Zero also before the tree is first filled and after ClearFields.
int CAddressesPanel::ObjectCount() const
{
    return m_hRoot ? m_hRoot->childCount() : 0;
}

QTreeWidgetItem* CAddressesPanel::SelectedItem() const
{
    const QList<QTreeWidgetItem*> selected = m_pTree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// Takes over copy. The text is set before the insertion because insert_sorted reads it to find the
// place; the root must exist.
QTreeWidgetItem* CAddressesPanel::InsertObjectItem(objaddr_rec* copy, int text_max)
{
    auto* item = new CObjectItem(copy);
    item->setText(0, object_text(*copy, text_max));
    insert_sorted(m_hRoot, item);
    return item;
}

// The number is the member's place in the object's array, not in the tree. Items are sorted by
// text, so the first child may well be member 2.
QTreeWidgetItem* CAddressesPanel::InsertMemberItem(QTreeWidgetItem* object_item, int member)
{
    auto* item = new CMemberItem(member);
    item->setText(0, member_text(ItemObject(object_item)->members[member]));
    insert_sorted(object_item, item);
    return item;
}

void CAddressesPanel::ClearFields()
{
    // The object items own their copies.
    m_pTree->clear();
    // clear deleted the root along with the other items, so the pointer must not outlive it; null
    // is what ObjectCount and GetSnapshotBytes test for.
    m_hRoot = nullptr;
}

void CAddressesPanel::FillTree()
{
    ClearFields();
    m_hRoot = new QTreeWidgetItem(m_pTree, QStringList(QStringLiteral("ADDRESS OBJECTS")));
    m_pTree->setCurrentItem(m_hRoot);
    const section_list<objaddr_rec>& objects = m_pDocument->m_Config.objaddr;
    for (int i = 0; i < section_list_size(objects); i++) {
        // The tree works on copies: edits, insertions and deletions leave the document's section
        // alone until CommitTree writes them back.
        auto* copy = new objaddr_rec(objects.entries[i]);
        QTreeWidgetItem* item = InsertObjectItem(copy, OBJECT_TEXT_FILLED);
        add_object_name(*copy);
        for (int m = 0; m < objaddr_member_count(copy); m++)
            InsertMemberItem(item, m);
    }
    m_hRoot->setExpanded(true);
}

// Replaces the document's section with the working copies, in tree order, so the stored objects
// end up sorted by their texts. An empty tree leaves a null array and a count of zero.
void CAddressesPanel::CommitTree(CDataExchange* pDX)
{
    section_list<objaddr_rec>& objects = m_pDocument->m_Config.objaddr;
    const int count = ObjectCount();
    objaddr_rec* entries = nullptr;
    // The new array before the old one goes, so a failure keeps the section.
    if (count > 0) {
        entries = static_cast<objaddr_rec*>(
            section_alloc(static_cast<size_t>(count), sizeof(objaddr_rec), "Error allocating space for object addresses. %m."));
        // Fail leaves by exception; that skips both the copying into a null array and the release
        // of the old one below.
        if (!entries)
            pDX->Fail();
        for (int i = 0; i < count; i++)
            entries[i] = *ItemObject(m_hRoot->child(i));
    }
    section_list_release(objects);
    objects.entries = entries;
    objects.count = count;
    if (CVelkadmApp* app = GetVelkadmApp())
        app->RefreshAddressObjectNames();
}

void CAddressesPanel::DoDataExchange(CDataExchange* pDX)
{
    CSectionPanel::DoDataExchange(pDX);
    // Without a document there is nothing to fill the tree from or commit it to.
    if (!m_pDocument)
        return;
    if (pDX->m_bSaveAndValidate)
        CommitTree(pDX);
    else
        FillTree();
}

// The selection decides what is added: on the root a new object, on an object or one of its
// members a new member of that object. The new item becomes current.
void CAddressesPanel::Insert()
{
    QTreeWidgetItem* selected = SelectedItem();
    if (!selected) {
        MessageBeep();
        return;
    }
    QTreeWidgetItem* item = nullptr;
    if (selected == m_hRoot) {
        auto* copy = new objaddr_rec;
        // new leaves the fields of a plain record unset; zeroing gives it no members and empty
        // texts before the name is written.
        std::memset(copy, 0, sizeof *copy);
        set_text(copy->name, "new object");
        item = InsertObjectItem(copy, OBJECT_TEXT_FILLED);
        add_object_name(*copy);
        m_hRoot->setExpanded(true);
    } else {
        QTreeWidgetItem* object_item = selected->type() == MEMBER_ITEM ? selected->parent() : selected;
        objaddr_rec* object = ItemObject(object_item);
        const int count = objaddr_member_count(object);
        // count is also the index of the next free slot, so at the maximum members[count] would
        // lie beyond the array.
        if (count >= OBJADDR_MAX_MEMBERS) {
            MessageBeep();
            return;
        }
        // The member goes at the end of the array wherever its item lands in the tree, so the
        // places held by the existing member items stay right.
        address_ref& member = object->members[count];
        std::memset(&member, 0, sizeof member);
        member.type = ADDRESS_REF_LITERAL;
        member.set_kind(ADDRESS_KIND_RANGE);
        object->member_count = count + 1;
        item = InsertMemberItem(object_item, count);
        object_item->setExpanded(true);
    }
    m_pTree->scrollToItem(item);
    m_pTree->setCurrentItem(item);
}

// The key does not pass through OnUpdateInsert, so the limit is tested again here.
void CAddressesPanel::InsertKey()
{
    if (ObjectCount() < OBJADDR_OBJECT_LIMIT)
        Insert();
}

void CAddressesPanel::OnUpdateInsert(CCmdUI* ui)
{
    ui->Enable(ObjectCount() < OBJADDR_OBJECT_LIMIT);
}

// Nothing selected beeps, and the root is left alone without a sound. Changes reach the working
// copies; the section follows with the next commit.
void CAddressesPanel::Delete()
{
    QTreeWidgetItem* selected = SelectedItem();
    if (!selected) {
        MessageBeep();
        return;
    }
    if (selected == m_hRoot)
        return;
    if (selected->type() == MEMBER_ITEM) {
        QTreeWidgetItem* object_item = selected->parent();
        objaddr_rec* object = ItemObject(object_item);
        const int count = objaddr_member_count(object);
        const int gone = static_cast<CMemberItem*>(selected)->m_nMember;
        // With 4 members and gone = 1, the 4 - 1 - 1 = 2 records at 2 and 3 move to 1 and 2, slot
        // 3 is cleared and the count becomes 3. The items of the old members 2 and 3 are then
        // renumbered to 1 and 2. Removing the last member moves nothing.
        std::memmove(&object->members[gone], &object->members[gone + 1],
                     sizeof(address_ref) * static_cast<size_t>(count - gone - 1));
        // The vacated slot would otherwise keep a second copy of the last member inside the
        // record, and snapshots take the record whole.
        std::memset(&object->members[count - 1], 0, sizeof(address_ref));
        object->member_count = count - 1;
        // The later members' items move down with their members.
        for (int i = 0; i < object_item->childCount(); i++)
            if (auto* other = static_cast<CMemberItem*>(object_item->child(i)); other->m_nMember > gone)
                other->m_nMember--;
    }
    // The object item frees its copy with its member items; the name list
    // keeps the name until it is next rebuilt.
    delete selected;
}

void CAddressesPanel::OnUpdateDelete(CCmdUI* ui)
{
    ui->Enable(SelectedItem() != nullptr);
}

// The dialogs write straight into the working copy when accepted; on Cancel nothing here changes.
// Null and the root beep.
void CAddressesPanel::EditItem(QTreeWidgetItem* item)
{
    if (!item || item == m_hRoot) {
        MessageBeep();
        return;
    }
    if (objaddr_rec* object = ItemObject(item)) {
        CObjAddrPropDlg dialog(object, this);
        if (DoModal(dialog) != QDialog::Accepted)
            return;
        if (CVelkadmApp* app = GetVelkadmApp()) {
            // The list is rebuilt whole, since an edit may have replaced a name that would
            // otherwise remain. It is taken from the tree because the section does not have the
            // new name yet.
            app->m_AddressObjectNames.clear();
            for (int i = 0; i < ObjectCount(); i++)
                app->m_AddressObjectNames.Add(field_text(ItemObject(m_hRoot->child(i))->name));
        }
        // The new text has to be set before resort, which places the item by it.
        item->setText(0, object_text(*object, OBJECT_TEXT_EDITED));
        resort(m_pTree, item);
        return;
    }
    // The root and the objects are dealt with above, so this is a member item and its parent is an
    // object item.
    address_ref* member = ItemMember(item);
    CObjAddrMemberDlg dialog(ItemObject(item->parent()), member, this);
    if (DoModal(dialog) != QDialog::Accepted)
        return;
    item->setText(0, member_text(*member));
    resort(m_pTree, item);
}

void CAddressesPanel::Default()
{
    if (!m_pDocument || AfxMessageBox(IDS_CONFIRM_DEFAULT, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    section_list<objaddr_rec>& objects = m_pDocument->m_Config.objaddr;
    // The defaults go into the document's section first; the exchange with false then refills the
    // tree from it, and uncommitted working copies are dropped.
    objaddr_default(&objects);
    // The default marked the section; the document follows its bits.
    m_pDocument->SetSectionModified(true, &objects.flags);
    UpdateData(false);
    update();
}

void CAddressesPanel::OnUpdateDefault(CCmdUI* ui)
{
    ui->Enable(true);
}

bool CAddressesPanel::Reload()
{
    if (!m_pDocument) {
        // Gives the caller a reason in errno for the failure.
        errno = ENOTCONN;
        return false;
    }
    return ReloadSectionList(m_pDocument, m_pDocument->m_Config.objaddr, objaddr_load);
}

bool CAddressesPanel::Save(CDataExchange* pDX)
{
    // pDX must be in the save direction: this commits the tree to the section that is sent below.
    // With false it would refill the tree from the section and lose the edits. If the commit
    // fails, the exception leaves before anything is sent.
    DoDataExchange(pDX);
    if (!m_pDocument)
        return false;
    section_list<objaddr_rec>& objects = m_pDocument->m_Config.objaddr;
    return SendSection(m_pDocument, &objects.flags,
                       [&objects](config_store* connection) { return objaddr_save(connection, &objects, 1) != 0; });
}

// Null without a document, so callers have to test the result.
uint32_t* CAddressesPanel::GetSectionFlags()
{
    return m_pDocument ? &m_pDocument->m_Config.objaddr.flags : nullptr;
}

QByteArray CAddressesPanel::GetSectionBytes() const
{
    return m_pDocument ? ListBytes(m_pDocument->m_Config.objaddr) : QByteArray();
}

// Shows what the section would hold if the tree were committed now, without changing it. Until the
// tree is filled, the section's own bytes stand in.
QByteArray CAddressesPanel::GetSnapshotBytes() const
{
    if (!m_hRoot)
        return GetSectionBytes();
    const int32_t count = ObjectCount();
    // The count comes first, then each record in tree order: two objects give 4 + 2 *
    // sizeof(objaddr_rec) bytes. Added or removed objects therefore change the length as well as
    // the content.
    QByteArray bytes(reinterpret_cast<const char*>(&count), sizeof count);
    for (int i = 0; i < count; i++)
        bytes.append(reinterpret_cast<const char*>(ItemObject(m_hRoot->child(i))), sizeof(objaddr_rec));
    return bytes;
}
