// project_toolbar.h -- the main toolbar with its product-type choice.
#pragma once

#include <QComboBox>
#include <QFont>
#include <QToolBar>

class CFrameWnd;

// The product-type choice: choosing a product writes it into the current
// configuration's version word and refreshes the views.
class CProductTypeCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CProductTypeCombo(QWidget* parent = nullptr);

    void OnSelChange(int index);
};

class CProjectToolBar : public QToolBar {
    Q_OBJECT
public:
    static constexpr int PRODUCT_COMBO_WIDTH = 100;

    explicit CProjectToolBar(QWidget* parent = nullptr);

    // Fills the toolbar with the frame's command buttons and the product
    // choice (six products, "VK-Gold" chosen).
    bool Create(CFrameWnd* parent);

    // Writes the product into the current document's version word, then
    // selects it (an index without an entry selects nothing).
    void SetProductType(int index);

    CProductTypeCombo* m_wndProductType = nullptr;
    QFont m_font;
};
