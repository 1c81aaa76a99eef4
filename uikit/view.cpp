// view.cpp -- the framework's part of a view.
#include "uikit/view.h"

#include "uikit/document.h"

// Gives a view its default behaviour: it repaints on update and detaches itself from its document
// when destroyed.
CView::CView(QWidget* parent) : QWidget(parent) {}

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0);
}

void CView::OnUpdate(CView*, int)
{
    update();
}

command_route CView::GetCommandRoute()
{
    return {this};
}
