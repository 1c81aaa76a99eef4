// wait_cursor.h -- the busy cursor over a long operation.
#pragma once

// Shows the wait cursor from construction until Restore or destruction. They
// nest. Off the GUI thread, or without a GUI, it does nothing.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

    void Restore();

private:
    bool m_bActive = false;
};
