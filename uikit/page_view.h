// page_view.h -- the page view of the report and help panels: local HTML
// files only, shown with their links to other local pages.
#pragma once

#include <QTextBrowser>
#include <QUrl>

class CWebBrowser2 : public QTextBrowser {
    Q_OBJECT
public:
    explicit CWebBrowser2(QWidget* parent = nullptr);

    // Shows the local file at url (a path or a file: URL); anything else is
    // refused and shows nothing.
    void Navigate(const QString& url);
    // Reads the page shown again from its file.
    void Refresh2(int level);
    // Pages load at once: never busy.
    bool GetBusy() const { return false; }
    QString GetLocationURL() const { return source().toString(); }

signals:
    // The text a page wants in the status bar (the link under the mouse).
    void StatusTextChange(const QString& text);

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void OnAnchorClicked(const QUrl& url);
};
