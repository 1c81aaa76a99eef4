// splash_wnd.h -- the picture shown while the program starts.
#pragma once

#include <QBasicTimer>
#include <QPixmap>
#include <QWidget>

class QEvent;

// Shown when the main frame is made; goes away after 750 ms or at the first
// key or mouse-button press anywhere in the program, which it swallows.
class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int SHOW_MS = 750;

    // The command line's say whether to show it at all.
    static void EnableSplashScreen(bool enable);
    // Shows it over the parent's screen, once, when enabled.
    static void ShowSplashScreen(QWidget* parent);
    // Seen first for every event of the program: true consumes it.
    static bool PreTranslateAppMessage(QObject* receiver, QEvent* event);
    static void HideSplashScreen();

    // It goes with the frame when that goes first.
    ~CSplashWnd() override;

    // The one splash window, null when none; and the enable flag.
    static CSplashWnd* c_pSplashWnd;
    static bool c_bShowSplashWnd;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    explicit CSplashWnd(QWidget* parent);
    bool Create();
    bool HasWindowsOfItsOwn() const;

    QPixmap m_bitmap;
    QBasicTimer m_timer;
};
