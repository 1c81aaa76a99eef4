// grid_controls.h -- the cell controls of the grid kit: how a cell of each
// control type shows its value and edits it in place.
#pragma once

#include <QString>

#include "uikit/grid/grid_style.h"

class QWidget;

// One control object serves every cell of its type in one grid.
class CGridControl {
public:
    explicit CGridControl(int control_id) : m_nID(control_id) {}
    virtual ~CGridControl() = default;
    CGridControl(const CGridControl&) = delete;
    CGridControl& operator=(const CGridControl&) = delete;

    int GetID() const { return m_nID; }

    // The text the cell shows for its value.
    virtual QString GetDisplayText(const CGridStyle& style) const { return style.GetValue(); }
    // Check boxes toggle between the values "1" and "0" on a click.
    virtual bool IsCheckBox() const { return false; }
    // Push buttons show their label and tell the grid when clicked.
    virtual bool IsPushButton() const { return false; }

    // The in-place editor of a cell, or null when the cell is not edited in
    // place (check boxes, buttons).
    virtual QWidget* CreateEditor(QWidget* parent, const CGridStyle& style) const;
    virtual void SetEditorValue(QWidget* editor, const CGridStyle& style) const;
    // The value the editor holds now.
    virtual QString GetEditorValue(QWidget* editor) const;

private:
    int m_nID;
};

// A cell that shows its value and has no in-place editor.
class CGridStaticControl : public CGridControl {
public:
    using CGridControl::CGridControl;
    QWidget* CreateEditor(QWidget*, const CGridStyle&) const override { return nullptr; }
};

// Edit, masked edit (the style's input mask) and password edit (shown and
// typed as stars).
class CGridEditControl : public CGridControl {
public:
    using CGridControl::CGridControl;
    QString GetDisplayText(const CGridStyle& style) const override;
    QWidget* CreateEditor(QWidget* parent, const CGridStyle& style) const override;
    void SetEditorValue(QWidget* editor, const CGridStyle& style) const override;
    QString GetEditorValue(QWidget* editor) const override;
};

// A drop-down list (only the choices), or with text_fit a combo box whose
// typed text is completed to the first choice it begins (any case); text
// that begins no choice cannot be typed, and a cell left with none keeps
// its former value.
class CGridComboControl : public CGridControl {
public:
    CGridComboControl(int control_id, bool text_fit) : CGridControl(control_id), m_bTextFit(text_fit) {}
    QWidget* CreateEditor(QWidget* parent, const CGridStyle& style) const override;
    void SetEditorValue(QWidget* editor, const CGridStyle& style) const override;
    QString GetEditorValue(QWidget* editor) const override;

    // The choice that text fits: the first that equals it, else the first
    // that begins with it (any case); a null text when none does.
    static QString FitText(const QStringList& choices, const QString& text);

private:
    bool m_bTextFit;
};

// A check box: value "1" checked, anything else clear; the label beside it.
class CGridCheckBoxControl : public CGridControl {
public:
    using CGridControl::CGridControl;
    QString GetDisplayText(const CGridStyle& style) const override { return style.GetLabel(); }
    bool IsCheckBox() const override { return true; }
    QWidget* CreateEditor(QWidget*, const CGridStyle&) const override { return nullptr; }
};

// A push button captioned with the label; the value stays the program's.
class CGridPushButtonControl : public CGridControl {
public:
    using CGridControl::CGridControl;
    QString GetDisplayText(const CGridStyle& style) const override { return style.GetLabel(); }
    bool IsPushButton() const override { return true; }
    QWidget* CreateEditor(QWidget*, const CGridStyle&) const override { return nullptr; }
};
