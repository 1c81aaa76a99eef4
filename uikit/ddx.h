// ddx.h -- the field exchange helpers (DDX_*) and the framework's checks
// (DDV_*) that the panels and dialogs use.
//
// Each DDX_ call prepares its control, so that a failing check right after
// it (its own or the next DDV_) focuses that control. In the load direction
// a helper fills the control; in the save direction it reads the control
// and, for numbers, fails with the framework's message when the text is not
// one. A helper whose control is missing does nothing.
#pragma once

#include <QString>

#include <cstdint>

#include "uikit/data_exchange.h"

// Texts: edit fields, static texts, buttons, editable combo boxes and
// multi-line edits.
void DDX_Text(CDataExchange* pDX, int id, QString& value);

// Numbers in an edit field, shown in decimal; in the save direction the
// text must be one number of the type's range, with blanks around it
// allowed ("Please enter an integer.", "Please enter a positive integer.",
// "Please enter an integer between 0 and 255.").
void DDX_Text(CDataExchange* pDX, int id, int32_t& value);
void DDX_Text(CDataExchange* pDX, int id, uint32_t& value);
void DDX_Text(CDataExchange* pDX, int id, int16_t& value);
void DDX_Text(CDataExchange* pDX, int id, uint8_t& value);

// Check boxes: 0 clear, 1 checked, 2 the third state.
void DDX_Check(CDataExchange* pDX, int id, int& value);

// A group of radio buttons from the one with this id: the index of the
// checked one, -1 for none. The group is the button's QButtonGroup, else the
// radio buttons that follow it under the same parent.
void DDX_Radio(CDataExchange* pDX, int id, int& value);

// Combo boxes: the selected index (-1 for none); the text, which selects the
// item of that text (any letter case) or, in an editable box, is typed into
// its edit field. DDX_CBString falls back to the first item beginning with
// the text in a box that cannot be typed into; DDX_CBStringExact does not.
void DDX_CBIndex(CDataExchange* pDX, int id, int& value);
void DDX_CBString(CDataExchange* pDX, int id, QString& value);
void DDX_CBStringExact(CDataExchange* pDX, int id, QString& value);

// Binds a member to its control (once: an already bound member stays).
template <typename T>
void DDX_Control(CDataExchange* pDX, int id, T*& control)
{
    QWidget* widget = pDX->PrepareCtrl(id);
    if (!control)
        control = dynamic_cast<T*>(widget);
}

// The text may have at most max_chars characters. The check is made in the
// save direction ("Please enter no more than %1 characters."); in the load
// direction the edit field of the last DDX_ call stops taking characters
// beyond the limit, but a longer text already in it is never cut.
void DDV_MaxChars(CDataExchange* pDX, const QString& value, int max_chars);

// The number must lie between min and max, both included, in the save
// direction ("Please enter an integer between %1 and %2.").
void DDV_MinMaxInt(CDataExchange* pDX, int64_t value, int64_t min_value, int64_t max_value);
void DDV_MinMaxUInt(CDataExchange* pDX, uint32_t value, uint32_t min_value, uint32_t max_value);
