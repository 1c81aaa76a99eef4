// grid_factory.cpp -- the control types and abilities of the section grids.
#include "editors/grid_factory.h"

#include "uikit/grid/grid_controls.h"
#include "uikit/grid/grid_wnd.h"

// Supplies the grid kit with the cell controls and abilities that grids get from it. One table
// feeds registration, which hands each id and name to a grid, while CreateCellControl builds an
// object for just some of those ids. InitGridControlFactory gives the kit its factory object, so
// it has to run before grids can draw on this code.
const std::vector<grid_control_type>& CGridControlFactory::ControlTypes()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<grid_control_type> types = {
        {GRID_CTRL_EDIT, "Edit Control"},
        {GRID_CTRL_STATIC, "Static Text"},
        {GRID_CTRL_PUSHBUTTON, "Pushbutton"},
        {GRID_CTRL_RADIO, "Radio Buttons"},
        {GRID_CTRL_CHECKBOX, "Checkbox, 1/0"},
        {GRID_CTRL_COMBOBOX_NOTEXTFIT, "ComboBox, no text-fit"},
        {GRID_CTRL_HOTSPOT, "Hotspot Edit"},
        {GRID_CTRL_SPINEDIT, "Spin Edit"},
        {GRID_CTRL_HEADER, "Header"},
        {GRID_CTRL_SCROLLEDIT, "Edit Control, Scrollbar"},
        {GRID_CTRL_LISTBOX, "Listbox"},
        {GRID_CTRL_CHECKBOX3D, "Checkbox, 3d-Effect"},
        {GRID_CTRL_RADIO3D, "Radio Buttons, 3d-Effect"},
        {GRID_CTRL_COMBOBOX_ZEROBASED, "ComboBox, zero-based"},
        {GRID_CTRL_COMBOBOX_ONEBASED, "ComboBox, one-based"},
        {GRID_CTRL_COMBOBOX_TEXTFIT, "ComboBox, text-fit"},
        {GRID_CTRL_COMBOBOX_MFC, "MFC ComboBox"},
        {GRID_CTRL_DROPDOWNLIST, "MFC DropDownList"},
        {GRID_CTRL_COMBO_CHOICE1, "Combo, disp.choice, 1-base"},
        {GRID_CTRL_COMBO_CHOICE0, "Combo, disp.choice, 0-base"},
        {GRID_CTRL_RICHEDIT, "Rich Edit"},
        {GRID_CTRL_MASKEDIT, "Masked Edit"},
        {GRID_CTRL_PROGRESS, "Progressbar"},
        {GRID_CTRL_PASSWORD, "Password Edit"},
        {GRID_CTRL_TABBED_COMBO_MFC, "Tabbed MFC ComboBox"},
        {GRID_CTRL_TABBED_DROPDOWN, "Tabbed MFC DropDownList"},
        {GRID_CTRL_TABBED_COMBO, "Tabbed ComboBox"},
        {GRID_CTRL_CHECKLIST, "Dropdown CheckListBox"},
        {GRID_CTRL_DATETIME, "Date Time Control with popup calendar"},
        {GRID_CTRL_DATETIME_NOCAL, "Date time control without calendar"},
        {GRID_CTRL_RADIO3D_ACTIVE, "Radio Buttons, 3d-Effect and active state"},
        {GRID_CTRL_RADIO_ACTIVE, "Radio Buttons, with active state"},
    };
    return types;
}

std::unique_ptr<CGridControl> CGridControlFactory::CreateCellControl(int control_id, CGridWnd*)
{
    // Being listed in the table does not mean a type has a control here: GRID_CTRL_SPINEDIT is
    // registered by name, yet it falls through to the default and gives null. A new case therefore
    // needs a table entry as well if grids are to know its name.
    switch (control_id) {
    case GRID_CTRL_EDIT:
    case GRID_CTRL_MASKEDIT:
    case GRID_CTRL_PASSWORD:
        // The id goes along because one class serves all three types.
        return std::make_unique<CGridEditControl>(control_id);
    case GRID_CTRL_PUSHBUTTON:
        return std::make_unique<CGridPushButtonControl>(control_id);
    case GRID_CTRL_CHECKBOX:
    case GRID_CTRL_CHECKBOX3D:
        return std::make_unique<CGridCheckBoxControl>(control_id);
    // Both combo types share a class too; here the flag differs as well as the id.
    case GRID_CTRL_COMBOBOX_TEXTFIT:
        return std::make_unique<CGridComboControl>(control_id, true);
    case GRID_CTRL_DROPDOWNLIST:
        return std::make_unique<CGridComboControl>(control_id, false);
    default:
        return nullptr;
    }
}

void CGridControlFactory::RegisterControlTypes(CGridWnd* grid)
{
    for (const grid_control_type& type : ControlTypes())
        grid->RegisterControl(type.id, QString::fromLatin1(type.name));
}

void CGridControlFactory::InitGridComponents(CGridWnd* grid)
{
    grid->EnableUserResize(true);
    grid->EnableSelectionDrag(true);
}

void InitGridControlFactory()
{
    // Without this test a second call would hand the kit another factory.
    if (!GridKitFactory())
        GridKitInit(std::make_unique<CGridControlFactory>());
}
