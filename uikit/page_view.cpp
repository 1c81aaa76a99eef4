// page_view.cpp -- the page view.
#include "uikit/page_view.h"

#include <QFileInfo>

CWebBrowser2::CWebBrowser2(QWidget* parent) : QTextBrowser(parent)
{
    // Links are followed here, so that nothing leaves the local pages.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &CWebBrowser2::OnAnchorClicked);
    connect(this, qOverload<const QUrl&>(&QTextBrowser::highlighted), this,
            [this](const QUrl& url) { emit StatusTextChange(url.toString()); });
}

void CWebBrowser2::Navigate(const QString& url)
{
    const QUrl target = url.contains(QLatin1String("://")) ? QUrl(url) : QUrl::fromLocalFile(url);
    if (!target.isLocalFile()) {
        clear();
        return;
    }
    setSource(target);
}

void CWebBrowser2::Refresh2(int)
{
    reload();
}

QVariant CWebBrowser2::loadResource(int type, const QUrl& name)
{
    // Pages and their images come from local files only.
    const QUrl url = source().resolved(name);
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile())
        return QVariant();
    return QTextBrowser::loadResource(type, url);
}

void CWebBrowser2::OnAnchorClicked(const QUrl& url)
{
    const QUrl target = source().resolved(url);
    if (target.isLocalFile())
        setSource(target);
}
