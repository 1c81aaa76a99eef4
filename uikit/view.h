// view.h -- the view side of the single-document framework.
#pragma once

#include <QWidget>

#include "uikit/cmd_target.h"

class CDocument;

// A widget that shows a document and takes part in the command route.
class CView : public QWidget, public CCmdTarget {
    Q_OBJECT
public:
    explicit CView(QWidget* parent = nullptr);
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    // Once after the view got its document (and again for every new or
    // opened document): by default an update.
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, int hint);

    // The view's part of the command route: the view itself; a view with
    // panels puts its current panel first.
    virtual command_route GetCommandRoute();

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};
