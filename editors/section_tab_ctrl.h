// section_tab_ctrl.h -- the tabs of a panel's sections (the DNS server's
// domains): a plain tab row on a white ground.
#pragma once

#include <QTabBar>

class CSectionTabCtrl : public QTabBar {
    Q_OBJECT
public:
    explicit CSectionTabCtrl(QWidget* parent = nullptr);
};
