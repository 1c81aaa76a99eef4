// ddx.cpp -- the field exchange helpers and the framework's checks.
#include "uikit/ddx.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

#include <algorithm>
#include <limits>

#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

namespace {

// The line edit behind an edit control, or null.
QLineEdit* line_edit_of(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit;
    // lineEdit() is null unless the combo box is editable, so a pure selection list also counts as
    // having no edit.
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->lineEdit();
    return nullptr;
}

QString text_of(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        return plain->toPlainText();
    if (auto* rich = qobject_cast<QTextEdit*>(control))
        return rich->toPlainText();
    // An unknown kind of control reads as empty text, which parse_number refuses, so a numeric
    // field bound to one fails its check instead of storing 0.
    return QString();
}

void set_text_of(QWidget* control, const QString& text)
{
    // A combo box that is not editable matches no branch here and keeps its selection, although
    // text_of can read it; exchange_combo_text selects its items by index instead.
    if (auto* edit = line_edit_of(control)) {
        // A limit set earlier must not cut what the configuration holds.
        if (text.size() > edit->maxLength())
            edit->setMaxLength(static_cast<int>(text.size()));
        edit->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        // Configuration and appliance texts are never markup.
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        plain->setPlainText(text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        rich->setPlainText(text);
    }
}

// One decimal number between blanks (spaces and tabs), with an optional
// sign; '-' only where negative numbers are allowed. False for anything
// else and for a number outside [min_value, max_value].
bool parse_number(const QString& text, int64_t min_value, int64_t max_value, int64_t* out)
{
    qsizetype i = 0;
    qsizetype end = text.size();
    auto blank = [&](qsizetype at) { return text[at] == QLatin1Char(' ') || text[at] == QLatin1Char('\t'); };
    while (i < end && blank(i))
        i++;
    while (end > i && blank(end - 1))
        end--;
    bool negative = false;
    if (i < end && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        // For an unsigned range the sign alone decides, so even "-0" is refused.
        if (negative && min_value >= 0)
            return false;
        i++;
    }
    // Catches empty text, blanks only and a sign with no digits after it.
    if (i == end)
        return false;
    // For int32_t a minus sign makes the limit 2147483648, one above the positive limit, so
    // "-2147483648" is accepted. Before each step value is at most limit, so for types of up to 32
    // bits ten times that plus a digit is far inside int64_t.
    int64_t value = 0;
    // Bounded by the range, so a long run of digits cannot overflow.
    const int64_t limit = negative ? -min_value : max_value;
    for (; i < end; i++) {
        QChar c = text[i];
        // Only ASCII digits pass; a blank between digits, as in "1 2", ends here as well.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - '0');
        // With a maximum of 255, "256" goes 2, 25, 256 and is refused at the last digit.
        if (value > limit)
            return false;
    }
    *out = negative ? -value : value;
    // The limit guards one end only. In a range of 5 to 10 the text "3" gets through the loop and
    // is refused here.
    return *out >= min_value && *out <= max_value;
}

template <typename T>
void exchange_number(CDataExchange* pDX, int id, T& value, int prompt_id)
{
    // A control that the window lacks is skipped, and the member keeps its value.
    QWidget* control = pDX->PrepareEditCtrl(id);
    if (!control)
        return;
    if (!pDX->m_bSaveAndValidate) {
        // A uint8_t is promoted to int here, so 65 is shown as "65" and not as a letter.
        set_text_of(control, QString::number(value));
        return;
    }
    int64_t number = 0;
    // The type of the member sets the range, so the cast below cannot lose anything. The message
    // comes before Fail, which only focuses the control and throws; after a refusal value is
    // therefore unchanged.
    if (!parse_number(text_of(control), std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), &number)) {
        AfxMessageBox(prompt_id, MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    value = static_cast<T>(number);
}

// The buttons of the radio group that begins at first.
QList<QAbstractButton*> radio_group(QAbstractButton* first)
{
    // The position in this list is the number that DDX_Radio exchanges, so the order of the
    // buttons in the group, or of the children in the parent, has a meaning.
    QList<QAbstractButton*> buttons;
    if (QButtonGroup* group = first->group()) {
        buttons = group->buttons();
    } else if (QWidget* parent = first->parentWidget()) {
        for (QObject* child : parent->children())
            if (auto* radio = qobject_cast<QRadioButton*>(child))
                buttons.append(radio);
    } else {
        buttons.append(first);
    }
    // Buttons ahead of first belong to an earlier group: with siblings A, B, C, D and first C the
    // result is C, D, and C has index 0. If first is not in the list, as with a sibling that is
    // not a radio button, it stands alone.
    qsizetype at = buttons.indexOf(first);
    return at < 0 ? QList<QAbstractButton*>{first} : buttons.mid(at);
}

void exchange_combo_text(CDataExchange* pDX, int id, QString& value, bool exact)
{
    auto* combo = qobject_cast<QComboBox*>(pDX->PrepareEditCtrl(id));
    if (!combo)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = combo->currentText();
        return;
    }
    // MatchFixedString ignores case, so "abc" selects an item "ABC" even when exact is set.
    int index = combo->findText(value, Qt::MatchFixedString);
    // The looser search is for selection lists only: "10" may pick "100 full". An editable combo
    // box can show the value itself, so it needs no near match.
    if (index < 0 && !exact && !combo->isEditable())
        index = combo->findText(value, Qt::MatchStartsWith);
    // With no match, a combo box that is not editable keeps the selection it had.
    if (index >= 0) {
        combo->setCurrentIndex(index);
    } else if (combo->isEditable()) {
        // Clearing the index also clears the edit text, so it has to come before the value is set.
        combo->setCurrentIndex(-1);
        set_text_of(combo, value);
    }
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int id, QString& value)
{
    // Prepared as an edit, so that a check following this call can select the text when it fails.
    QWidget* control = pDX->PrepareEditCtrl(id);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate)
        value = text_of(control);
    else
        set_text_of(control, value);
}

void DDX_Text(CDataExchange* pDX, int id, int32_t& value)
{
    exchange_number(pDX, id, value, AFX_IDP_PARSE_INT);
}

void DDX_Text(CDataExchange* pDX, int id, uint32_t& value)
{
    // Accepts 0 to 4294967295 and refuses any minus sign.
    exchange_number(pDX, id, value, AFX_IDP_PARSE_UINT);
}

void DDX_Text(CDataExchange* pDX, int id, int16_t& value)
{
    // Shares the int32_t prompt, but the range is that of the type, -32768 to 32767.
    exchange_number(pDX, id, value, AFX_IDP_PARSE_INT);
}

void DDX_Text(CDataExchange* pDX, int id, uint8_t& value)
{
    exchange_number(pDX, id, value, AFX_IDP_PARSE_BYTE);
}

void DDX_Check(CDataExchange* pDX, int id, int& value)
{
    auto* button = qobject_cast<QAbstractButton*>(pDX->PrepareCtrl(id));
    if (!button)
        return;
    auto* check = qobject_cast<QCheckBox*>(button);
    if (pDX->m_bSaveAndValidate) {
        value = check ? static_cast<int>(check->checkState()) : (button->isChecked() ? 1 : 0);
        return;
    }
    if (check && value == 2) {
        check->setTristate(true);
        check->setCheckState(Qt::PartiallyChecked);
    } else if (check) {
        check->setCheckState(value ? Qt::Checked : Qt::Unchecked);
    } else {
        button->setChecked(value != 0);
    }
}

void DDX_Radio(CDataExchange* pDX, int id, int& value)
{
    auto* first = qobject_cast<QAbstractButton*>(pDX->PrepareCtrl(id));
    if (!first)
        return;
    QList<QAbstractButton*> buttons = radio_group(first);
    if (pDX->m_bSaveAndValidate) {
        // Stays -1 when no button is checked. If several are, which a group that is not exclusive
        // allows, the last one counts.
        value = -1;
        for (qsizetype i = 0; i < buttons.size(); i++)
            if (buttons[i]->isChecked())
                value = static_cast<int>(i);
        return;
    }
    // Exclusive groups refuse to clear their checked button: -1 clears all.
    QButtonGroup* group = first->group();
    // Kept so that the group leaves with the setting it came with, whether or not it was
    // exclusive.
    bool exclusive = group && group->exclusive();
    if (group)
        group->setExclusive(false);
    // autoExclusive is a second, separate lock that radio buttons without a group use among
    // siblings, so it is lifted for each button and put back. With three buttons, value 1 checks
    // the second and clears the other two; a value outside the list clears them all.
    for (qsizetype i = 0; i < buttons.size(); i++) {
        bool auto_exclusive = buttons[i]->autoExclusive();
        buttons[i]->setAutoExclusive(false);
        buttons[i]->setChecked(i == value);
        buttons[i]->setAutoExclusive(auto_exclusive);
    }
    if (group)
        group->setExclusive(exclusive);
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& value)
{
    auto* combo = qobject_cast<QComboBox*>(pDX->PrepareCtrl(id));
    if (!combo)
        return;
    // An index outside the list selects nothing: with 3 items, 3 becomes -1. An empty selection is
    // saved as -1 and loads back the same way.
    if (pDX->m_bSaveAndValidate)
        value = combo->currentIndex();
    else
        combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
}

void DDX_CBString(CDataExchange* pDX, int id, QString& value)
{
    // false allows the search by beginning of text when no whole item matches.
    exchange_combo_text(pDX, id, value, false);
}

void DDX_CBStringExact(CDataExchange* pDX, int id, QString& value)
{
    exchange_combo_text(pDX, id, value, true);
}

void DDV_MaxChars(CDataExchange* pDX, const QString& value, int max_chars)
{
    // Has to follow the DDX call of the same field in both directions: Fail focuses the control
    // prepared last, and the loading branch measures the text already in the edit. A value of
    // exactly max_chars passes.
    if (pDX->m_bSaveAndValidate) {
        if (value.size() > max_chars) {
            AfxMessageBox(AfxFormatString1(AFX_IDP_PARSE_STRING_SIZE, QString::number(max_chars)),
                          MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        return;
    }
    // Typing and pasting stop at the limit; a longer text loaded into the
    // field stays whole and is refused at the next commit.
    if (QLineEdit* edit = pDX->m_bEditLastControl ? line_edit_of(pDX->m_pLastControl) : nullptr)
        edit->setMaxLength(std::max(max_chars, static_cast<int>(edit->text().size())));
}

void DDV_MinMaxInt(CDataExchange* pDX, int64_t value, int64_t min_value, int64_t max_value)
{
    // Values being loaded are not checked, so a member outside the range is still shown and is
    // refused when it is saved. Both ends belong to the range.
    if (!pDX->m_bSaveAndValidate || (value >= min_value && value <= max_value))
        return;
    QString text = LoadResString(AFX_IDP_PARSE_INT_RANGE);
    // The inserted numbers hold no '%', so the second replacement cannot touch the text of the
    // first.
    text.replace(QLatin1String("%1"), QString::number(min_value));
    text.replace(QLatin1String("%2"), QString::number(max_value));
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
}

void DDV_MinMaxUInt(CDataExchange* pDX, uint32_t value, uint32_t min_value, uint32_t max_value)
{
    // Every uint32_t fits in int64_t, so widening keeps values above 2147483647 positive and the
    // comparison correct.
    DDV_MinMaxInt(pDX, value, min_value, max_value);
}
