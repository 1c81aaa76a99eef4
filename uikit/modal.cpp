// modal.cpp -- the modal dialog runner.
#include "uikit/modal.h"

#include <QDialog>

#include <utility>

namespace {

// Holds the one runner that SetModalRunner swaps and DoModal tries first; while it is empty,
// dialogs run exec().
modal_runner g_runner;

}  // namespace

modal_runner SetModalRunner(modal_runner runner)
{
    return std::exchange(g_runner, std::move(runner));
}

int DoModal(QDialog& dialog)
{
    if (g_runner)
        return g_runner(dialog);
    return dialog.exec();
}
