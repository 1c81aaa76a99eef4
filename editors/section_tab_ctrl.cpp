// section_tab_ctrl.cpp -- the section tab row.
#include "editors/section_tab_ctrl.h"

CSectionTabCtrl::CSectionTabCtrl(QWidget* parent) : QTabBar(parent)
{
    // No frame of its own; its ground is white, as the panel's forms are
    // drawn beside it.
    setDrawBase(false);
    setExpanding(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);
}
