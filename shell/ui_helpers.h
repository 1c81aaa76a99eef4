// ui_helpers.h -- small services of the application to the panels.
#pragma once

#include <QString>

class QWidget;

// The main window's status text.
void SetStatusBarText(const QString& text);

// Enables or disables each listed control ("idNNNN") of a dialog.
void EnableDlgItems(QWidget* dialog, int count, const int* ids, bool enable);
