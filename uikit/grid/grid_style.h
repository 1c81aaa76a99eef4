// grid_style.h -- how a grid cell looks and behaves: its value, cell control,
// choices, colours, alignment and protection.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Rows and columns as the grid counts them: row 0 is the column header row,
// column 0 the row header column; data rows and columns start at 1.
using ROWCOL = uint32_t;

// Cell-control type ids. Each is also the string-table id of the control's
// name, which is how styles and layouts have always named them.
constexpr int GRID_CTRL_EDIT = 52512;               // "Edit Control", the default
constexpr int GRID_CTRL_STATIC = 52513;             // "Static Text"
constexpr int GRID_CTRL_PUSHBUTTON = 52514;         // "Pushbutton"
constexpr int GRID_CTRL_RADIO = 52515;              // "Radio Buttons"
constexpr int GRID_CTRL_CHECKBOX = 52516;           // "Checkbox, 1/0"
constexpr int GRID_CTRL_COMBOBOX_NOTEXTFIT = 52517; // "ComboBox, no text-fit"
constexpr int GRID_CTRL_HOTSPOT = 52518;            // "Hotspot Edit"
constexpr int GRID_CTRL_SPINEDIT = 52519;           // "Spin Edit"
constexpr int GRID_CTRL_HEADER = 52520;             // "Header"
constexpr int GRID_CTRL_SCROLLEDIT = 52521;         // "Edit Control, Scrollbar"
constexpr int GRID_CTRL_LISTBOX = 52522;            // "Listbox"
constexpr int GRID_CTRL_CHECKBOX3D = 52523;         // "Checkbox, 3d-Effect"
constexpr int GRID_CTRL_RADIO3D = 52524;            // "Radio Buttons, 3d-Effect"
constexpr int GRID_CTRL_COMBOBOX_ZEROBASED = 52525; // "ComboBox, zero-based"
constexpr int GRID_CTRL_COMBOBOX_ONEBASED = 52526;  // "ComboBox, one-based"
constexpr int GRID_CTRL_COMBOBOX_TEXTFIT = 52527;   // "ComboBox, text-fit"
constexpr int GRID_CTRL_COMBOBOX_MFC = 52528;       // "MFC ComboBox"
constexpr int GRID_CTRL_DROPDOWNLIST = 52529;       // "MFC DropDownList"
constexpr int GRID_CTRL_COMBO_CHOICE1 = 52531;      // "Combo, disp.choice, 1-base"
constexpr int GRID_CTRL_COMBO_CHOICE0 = 52532;      // "Combo, disp.choice, 0-base"
constexpr int GRID_CTRL_RICHEDIT = 52534;           // "Rich Edit"
constexpr int GRID_CTRL_MASKEDIT = 52535;           // "Masked Edit"
constexpr int GRID_CTRL_PROGRESS = 52536;           // "Progressbar"
constexpr int GRID_CTRL_PASSWORD = 52537;           // "Password Edit"
constexpr int GRID_CTRL_TABBED_COMBO_MFC = 52539;   // "Tabbed MFC ComboBox"
constexpr int GRID_CTRL_TABBED_DROPDOWN = 52540;    // "Tabbed MFC DropDownList"
constexpr int GRID_CTRL_TABBED_COMBO = 52541;       // "Tabbed ComboBox"
constexpr int GRID_CTRL_CHECKLIST = 52542;          // "Dropdown CheckListBox"
constexpr int GRID_CTRL_DATETIME = 52543;           // "Date Time Control with popup calendar"
constexpr int GRID_CTRL_DATETIME_NOCAL = 52544;     // "Date time control without calendar"
constexpr int GRID_CTRL_RADIO3D_ACTIVE = 20136;     // "Radio Buttons, 3d-Effect and active state"
constexpr int GRID_CTRL_RADIO_ACTIVE = 20137;       // "Radio Buttons, with active state"

// A style names only what it sets; applying one style over another changes
// just those attributes. A cell's look is its column's style with the cell's
// own style over it.
class CGridStyle {
public:
    CGridStyle& SetValue(const QString& value) { m_value = value; return *this; }
    CGridStyle& SetControl(int control_id) { m_control = control_id; return *this; }
    // The choices of a list or combo cell, one per line, each ended by "\n".
    CGridStyle& SetChoiceList(const QString& choices) { m_choices = choices; return *this; }
    // The caption of a check box or push button cell.
    CGridStyle& SetLabel(const QString& label) { m_label = label; return *this; }
    // The user cannot change the cell; the program always can.
    CGridStyle& SetReadOnly(bool read_only) { m_readOnly = read_only; return *this; }
    CGridStyle& SetEnabled(bool enabled) { m_enabled = enabled; return *this; }
    CGridStyle& SetInterior(const QColor& colour) { m_interior = colour; return *this; }
    CGridStyle& SetTextColor(const QColor& colour) { m_textColor = colour; return *this; }
    CGridStyle& SetHorizontalAlignment(Qt::Alignment align) { m_align = align; return *this; }
    // The input mask of a masked edit cell (QLineEdit's mask syntax).
    CGridStyle& SetMask(const QString& mask) { m_mask = mask; return *this; }
    CGridStyle& SetMaxLength(int length) { m_maxLength = length; return *this; }

    // Applies every attribute that other sets.
    CGridStyle& ChangeStyle(const CGridStyle& other);

    QString GetValue() const { return m_value.value_or(QString()); }
    int GetControl() const { return m_control.value_or(GRID_CTRL_EDIT); }
    QString GetChoiceList() const { return m_choices.value_or(QString()); }
    QString GetLabel() const { return m_label.value_or(QString()); }
    bool GetReadOnly() const { return m_readOnly.value_or(false); }
    bool GetEnabled() const { return m_enabled.value_or(true); }
    std::optional<QColor> GetInterior() const { return m_interior; }
    std::optional<QColor> GetTextColor() const { return m_textColor; }
    Qt::Alignment GetHorizontalAlignment() const { return m_align.value_or(Qt::AlignLeft); }
    QString GetMask() const { return m_mask.value_or(QString()); }
    int GetMaxLength() const { return m_maxLength.value_or(0); }

    bool HasValue() const { return m_value.has_value(); }

private:
    std::optional<QString> m_value;
    std::optional<int> m_control;
    std::optional<QString> m_choices;
    std::optional<QString> m_label;
    std::optional<bool> m_readOnly;
    std::optional<bool> m_enabled;
    std::optional<QColor> m_interior;
    std::optional<QColor> m_textColor;
    std::optional<Qt::Alignment> m_align;
    std::optional<QString> m_mask;
    std::optional<int> m_maxLength;
};

// The entries of a choice list ("a\nb\n" gives a and b).
QStringList SplitChoiceList(const QString& choices);
