// about_dlg.cpp -- the About box.
#include "shell/about_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/config_image.h"

namespace {

// The numeric id becomes the object name, so 1293 gives "id1293" and the label can be found by it.
// PlainText stops Qt from reading the text as markup.
QLabel* make_label(const QString& text, int id, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("id%1").arg(id));
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("id100"));
    setWindowTitle(QStringLiteral("About VKAdmin"));
    QString version = QString::fromLatin1(get_version_string());

    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/icons/vkadmin.png")).pixmap(48, 48));
    m_pVersion = make_label(QStringLiteral("VKAdmin Version %1").arg(version), 1293, this);
    // __DATE__ is the day this source file was compiled, so the date moves only when this file is
    // rebuilt. The three-value arg call fills its places in one pass.
    m_pBuild = make_label(QStringLiteral("Build: %1 for %2 %3")
                              .arg(QStringLiteral(__DATE__), QStringLiteral("Velk Box"), version),
                          1076, this);
    m_pEncryption = make_label(QStringLiteral("(encryption disabled)"), 1232, this);
    // An explicit hide holds when the dialog is shown, and the layout gives a hidden label no
    // room.
    m_pEncryption->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("id1"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(m_pVersion);
    texts->addWidget(m_pBuild);
    texts->addWidget(m_pEncryption);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    // Built on the dialog, this layout becomes the dialog's own and takes over the nested ones, so
    // nothing here needs deleting by hand.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
}
