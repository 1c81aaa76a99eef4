// grid_factory.h -- the program's grid control factory: which cell controls
// and grid abilities the configuration grids may use.
#pragma once

#include <QString>

#include <vector>

#include "uikit/grid/grid_kit.h"

struct grid_control_type {
    int id;             // the control type id, also the string id of its name
    const char* name;
};

class CGridControlFactory : public CGridControlFactoryBase {
public:
    // The kit's controls for the types the editors use (edit, masked and
    // password edit, push button, both check boxes, the text-fit combo and
    // the drop-down list); null for the others, which then show as edits.
    std::unique_ptr<CGridControl> CreateCellControl(int control_id, CGridWnd* grid) override;
    // Every type of the table below.
    void RegisterControlTypes(CGridWnd* grid) override;
    // Users may resize rows and columns, select ranges and drag a selection.
    void InitGridComponents(CGridWnd* grid) override;

    // The control types a grid knows by name (not the arrow header, the row
    // header or the colour well).
    static const std::vector<grid_control_type>& ControlTypes();
};

// Hands the program's factory to the grid kit, once; later calls keep the
// factory already installed.
void InitGridControlFactory();
