// window_fit.h -- bringing the main window back onto the desktop.
#pragma once

// A rectangle by its edges; right and bottom lie just outside it.
struct screen_rect {
    int left;
    int top;
    int right;
    int bottom;

    bool operator==(const screen_rect&) const = default;
};

// Each axis on its own: a window sticking out at the far side is moved back
// by the overlap plus one pixel, one sticking out at the near side forward by
// the overlap plus one; a window larger than the desktop on that axis gets
// the desktop's extent instead.
screen_rect FitRectToDesktop(screen_rect window, const screen_rect& desktop);

// Moves the main window (frame included) onto its screen when it sticks out.
void FitMainWindowToDesktop();
