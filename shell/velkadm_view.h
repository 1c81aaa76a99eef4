// velkadm_view.h -- the form view: section tree on the left, the current
// section's panel on the right.
//
// PLACEHOLDER: the tree, the panels and the view's commands come with the
// view's own work. This one stands in the frame as an empty, labelled panel
// area, does the parts of the initial update that the application and the
// toolbar own (name lists, product choice) and drives the ONLINE / OFFLINE
// pane.
#pragma once

#include "uikit/view.h"

class CVelkadmDoc;

class CVelkadmView : public CView {
    Q_OBJECT
public:
    explicit CVelkadmView(QWidget* parent = nullptr);

    CVelkadmDoc* GetDocument() const;

    void OnInitialUpdate() override;
    void OnUpdateConnectionIndicator(CCmdUI* ui);
};
