// ip_address_edit.cpp -- the IP address edit's fields, keys and values.
#include "uikit/ip_address_edit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

// Builds one address control from four line edits and turns their texts into byte values or a
// packed 32-bit number and back. Keys pass through eventFilter before the line edit sees them; the
// resulting text change then reaches OnFieldEdited, which caps it, reports it and may move the
// focus on. The two share m_nAdvancedTo, so that a separator typed right after an automatic move
// does not skip a field.
constexpr int FIELD_MAX = 255;
constexpr int FIELD_DIGITS = 3;

}  // namespace

CIPAddressCtrl::CIPAddressCtrl(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // As wide as its four fields, like the edit it stands for.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(0);
    // Lets a field be empty but admits only digits; 256 to 999 still pass and are capped in
    // OnFieldEdited.
    auto* validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("0000"));
    for (int field = 0; field < FIELD_COUNT; field++) {
        if (field > 0) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setTextFormat(Qt::PlainText);
            layout->addWidget(dot);
        }
        auto* edit = new QLineEdit(this);
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignCenter);
        edit->setMaxLength(FIELD_DIGITS);
        edit->setValidator(validator);
        edit->setFixedWidth(width);
        edit->installEventFilter(this);
        // textEdited fires for the user's changes only, so SetAddress, ClearAddress and the
        // capping setText neither emit FieldChanged nor re-enter OnFieldEdited.
        connect(edit, &QLineEdit::textEdited, this, [this, field] { OnFieldEdited(field); });
        layout->addWidget(edit, 1);
        m_Fields[field] = edit;
    }
    // Focus given to the control as a whole lands in the first field.
    setFocusProxy(m_Fields[0]);
}

int CIPAddressCtrl::GetAddress(uint8_t& field0, uint8_t& field1, uint8_t& field2, uint8_t& field3) const
{
    uint8_t* out[FIELD_COUNT] = {&field0, &field1, &field2, &field3};
    int filled = 0;
    for (int field = 0; field < FIELD_COUNT; field++) {
        // An empty text converts to 0, so only the returned count tells a blank field from a typed
        // 0.
        const QString text = m_Fields[field]->text();
        *out[field] = static_cast<uint8_t>(qMin(text.toInt(), FIELD_MAX));
        if (!text.isEmpty())
            filled++;
    }
    return filled;
}

int CIPAddressCtrl::GetAddress(uint32_t& address) const
{
    uint8_t f[FIELD_COUNT];
    const int filled = GetAddress(f[0], f[1], f[2], f[3]);
    address = (uint32_t{f[0]} << 24) | (uint32_t{f[1]} << 16) | (uint32_t{f[2]} << 8) | f[3];
    return filled;
}

void CIPAddressCtrl::SetAddress(uint8_t field0, uint8_t field1, uint8_t field2, uint8_t field3)
{
    const uint8_t values[FIELD_COUNT] = {field0, field1, field2, field3};
    for (int field = 0; field < FIELD_COUNT; field++)
        m_Fields[field]->setText(QString::number(values[field]));
}

void CIPAddressCtrl::SetAddress(uint32_t address)
{
    SetAddress(static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
               static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address));
}

void CIPAddressCtrl::ClearAddress()
{
    for (QLineEdit* edit : m_Fields)
        edit->clear();
}

bool CIPAddressCtrl::IsBlank() const
{
    for (QLineEdit* edit : m_Fields)
        if (!edit->text().isEmpty())
            return false;
    return true;
}

void CIPAddressCtrl::SetFieldFocus(int field)
{
    // eventFilter relies on this check: a separator in the last field asks for field 4 and the
    // focus stays put.
    if (field < 0 || field >= FIELD_COUNT)
        return;
    m_Fields[field]->setFocus();
    m_Fields[field]->selectAll();
}

void CIPAddressCtrl::OnFieldEdited(int field)
{
    QLineEdit* edit = m_Fields[field];
    const QString text = edit->text();
    // Capping comes before the notice, so typing 300 reports 255. setText also leaves the cursor
    // at the end, which lets the capped field hand on below.
    if (text.toInt() > FIELD_MAX)
        edit->setText(QString::number(FIELD_MAX));
    emit FieldChanged(field, edit->text().isEmpty() ? -1 : edit->text().toInt());
    // A full field hands on to the next, as typing an address goes.
    if (edit->text().size() == FIELD_DIGITS && edit->cursorPosition() == FIELD_DIGITS && field + 1 < FIELD_COUNT) {
        SetFieldFocus(field + 1);
        // Set last, because the key that filled the field cleared the mark in eventFilter before
        // the edit took it.
        m_nAdvancedTo = field + 1;
    }
}

bool CIPAddressCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // A click chooses a field deliberately, so a separator typed next counts for that field.
    if (event->type() == QEvent::MouseButtonPress)
        m_nAdvancedTo = -1;
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    int field = 0;
    while (field < FIELD_COUNT && m_Fields[field] != watched)
        field++;
    if (field == FIELD_COUNT)
        return QFrame::eventFilter(watched, event);
    QLineEdit* edit = m_Fields[field];
    auto* key = static_cast<QKeyEvent*>(event);
    // Read before the reset, as the mark holds for one key only. With 168 already in the second
    // field, typing 192 and a dot stays there instead of jumping to the third.
    const bool advanced = m_nAdvancedTo == field;
    m_nAdvancedTo = -1;
    const QString text = key->text();
    const bool digit = text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
    if (digit && edit->text() == QLatin1String("0") && !edit->hasSelectedText()) {
        // A lone 0 is a blank part to the user: the first digit replaces it
        // wherever the click left the cursor.
        edit->selectAll();
        return QFrame::eventFilter(watched, event);
    }
    switch (key->key()) {
    case Qt::Key_Period:
    case Qt::Key_Space:
        // The separator moves on once the field holds something; after a
        // full part has moved on already it is the end of that part.
        if (!advanced && !edit->text().isEmpty())
            SetFieldFocus(field + 1);
        // Consumed even when the focus stays, so the separator never reaches the edit.
        return true;
    case Qt::Key_Backspace:
        // At the start of a field Backspace only steps back, deleting nothing; with a selection
        // the edit gets the key and deletes that.
        if (edit->cursorPosition() == 0 && !edit->hasSelectedText() && field > 0) {
            m_Fields[field - 1]->setFocus();
            m_Fields[field - 1]->end(false);
            return true;
        }
        break;
    case Qt::Key_Left:
        if (edit->cursorPosition() == 0 && field > 0) {
            m_Fields[field - 1]->setFocus();
            m_Fields[field - 1]->end(false);
            return true;
        }
        break;
    case Qt::Key_Right:
        // selectAll leaves the cursor at the end, so Right in a freshly entered field goes
        // straight to the next.
        if (edit->cursorPosition() == edit->text().size() && field + 1 < FIELD_COUNT) {
            m_Fields[field + 1]->setFocus();
            m_Fields[field + 1]->home(false);
            return true;
        }
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}
