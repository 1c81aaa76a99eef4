// socket_watch_check.h -- catches the view watching a socket that is not the
// document's connection (one already closed) whenever the event loop is
// about to look at its sockets. Looking then, rather than only for the event
// loop's warning, catches it also when the closed number was handed out
// again at once, which hides the warning.
#pragma once

#include <QAbstractEventDispatcher>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QString>
#include <QtTest>

#include "rmc/rmc_store.h"
#include "shell/velkadm_doc.h"
#include "shell/velkadm_view.h"

class SocketWatchCheck {
public:
    SocketWatchCheck()
    {
        QTest::failOnWarning(QRegularExpression("QSocketNotifier"));
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        m_aboutToBlock = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { Check(); });
        m_awake = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] { Check(); });
    }
    ~SocketWatchCheck()
    {
        QObject::disconnect(m_aboutToBlock);
        QObject::disconnect(m_awake);
    }
    SocketWatchCheck(const SocketWatchCheck&) = delete;
    SocketWatchCheck& operator=(const SocketWatchCheck&) = delete;

    // The first wrong watch seen; empty while every watch was right.
    const QString& Fault() const { return m_strFault; }

    // The view watches the document's connection now (it takes up a new one
    // on its next look).
    static bool Watching()
    {
        CVelkadmDoc* document = g_pView ? g_pView->GetDocument() : nullptr;
        if (!document || !document->m_pConnection)
            return false;
        for (QSocketNotifier* notifier : g_pView->findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly))
            if (notifier->socket() == store_socket(document->m_pConnection))
                return true;
        return false;
    }

    void Check()
    {
        if (!g_pView || !m_strFault.isEmpty())
            return;
        CVelkadmDoc* document = g_pView->GetDocument();
        const int connection = document && document->m_pConnection ? store_socket(document->m_pConnection) : -1;
        for (QSocketNotifier* notifier : g_pView->findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly))
            if (notifier->socket() != connection)
                m_strFault = QStringLiteral("the view watches socket %1, the connection's is %2")
                                 .arg(notifier->socket())
                                 .arg(connection);
    }

private:
    QMetaObject::Connection m_aboutToBlock;
    QMetaObject::Connection m_awake;
    QString m_strFault;
};
