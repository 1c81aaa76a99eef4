// window_fit.cpp -- fitting the main window onto the desktop.
#include "shell/window_fit.h"

#include <QGuiApplication>
#include <QScreen>

#include "uikit/frame_wnd.h"
#include "uikit/win_app.h"

namespace {

// One axis: low and high edges of the window and the desktop.
void fit_axis(int& low, int& high, int desk_low, int desk_high)
{
    // Measured before either edge moves. A window that doesn't fit sticks out on at least one
    // side, so one of the branches below gives it the desktop's extent.
    bool fits = high - low <= desk_high - desk_low;
    if (high > desk_high) {
        if (fits) {
            // With a desktop of 0 to 1920, a window at 1800 to 2200 shifts by 281 and ends at 1519
            // to 1919, its width of 400 kept.
            int shift = high - desk_high + 1;
            low -= shift;
            high -= shift;
        } else {
            low = desk_low;
            high = desk_high;
        }
    }
    if (low < desk_low) {
        if (fits) {
            int shift = desk_low - low + 1;
            low += shift;
            high += shift;
        } else {
            low = desk_low;
            high = desk_high;
        }
    }
}

}  // namespace

screen_rect FitRectToDesktop(screen_rect window, const screen_rect& desktop)
{
    fit_axis(window.left, window.right, desktop.left, desktop.right);
    fit_axis(window.top, window.bottom, desktop.top, desktop.bottom);
    return window;
}

void FitMainWindowToDesktop()
{
    CWinApp* app = AfxGetApp();
    CFrameWnd* frame = app ? app->m_pMainWnd : nullptr;
    if (!frame)
        return;
    // A frame without a screen of its own is measured against the primary one.
    QScreen* screen = frame->screen() ? frame->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect outer = frame->frameGeometry();
    QRect desk = screen->geometry();
    // QRect::right() is x + width - 1, so the edges are summed here to lie just outside.
    screen_rect window{outer.x(), outer.y(), outer.x() + outer.width(), outer.y() + outer.height()};
    screen_rect fitted = FitRectToDesktop(window, {desk.x(), desk.y(), desk.x() + desk.width(), desk.y() + desk.height()});
    if (fitted == window)
        return;
    // The frame's border stays as it is; the client area takes the change.
    frame->resize(frame->width() + (fitted.right - fitted.left) - outer.width(),
                  frame->height() + (fitted.bottom - fitted.top) - outer.height());
    // move() places the outer frame while resize() sets the client size, so only the size needed
    // the border taken out.
    frame->move(fitted.left, fitted.top);
    frame->update();
}
