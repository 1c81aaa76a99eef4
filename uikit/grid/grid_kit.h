// grid_kit.h -- the grid kit's start: the program's control factory names
// which cell controls and grid abilities the kit offers.
#pragma once

#include <memory>

class CGridControl;
class CGridWnd;

// The program hands one factory to the kit at start-up. Every grid asks it
// for its cell controls and the abilities it switches on.
class CGridControlFactoryBase {
public:
    virtual ~CGridControlFactoryBase() = default;

    // A new cell control of that type for the grid, or null for a type the
    // program does not use.
    virtual std::unique_ptr<CGridControl> CreateCellControl(int control_id, CGridWnd* grid) = 0;
    // Registers the control types with the grid, so that styles can name them.
    virtual void RegisterControlTypes(CGridWnd* grid) = 0;
    // Switches on the abilities every grid has.
    virtual void InitGridComponents(CGridWnd* grid) = 0;
};

// Installs the factory (null removes it). Without one, grids have only the
// edit control and no abilities beyond selecting and editing.
void GridKitInit(std::unique_ptr<CGridControlFactoryBase> factory);
CGridControlFactoryBase* GridKitFactory();
