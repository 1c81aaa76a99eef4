// modal.h -- every modal dialog runs through one replaceable runner.
#pragma once

#include <functional>

class QDialog;

// Runs a dialog modally and returns its result (QDialog::Accepted or
// Rejected). The default runner calls exec(); offscreen tests install one that
// fills in and closes the dialog instead.
using modal_runner = std::function<int(QDialog& dialog)>;

// Installs a runner; an empty one puts the default back. Returns the former.
modal_runner SetModalRunner(modal_runner runner);

int DoModal(QDialog& dialog);
