// persistent_frame.h -- a frame that remembers where it was and how big.
#pragma once

#include <QRect>
#include <QString>

#include "uikit/frame_wnd.h"

// The rectangle of the "Rect" entry: left, top, right, bottom.
QString FormatPlacementRect(const QRect& rect);
// Reads "%04d %04d %04d %04d" back, each number at its character offset (0,
// 5, 10, 15). An entry that gives no usable rectangle answers the default.
QRect ParsePlacementRect(const QString& text, const QRect& default_rect);

// Where a first start puts the frame: the placement rectangle is the
// frame's outer one (title bar and borders included, as margins around the
// client area); the client area keeps at least its minimum size, and the
// whole frame is moved inside the available desktop, to its top-left when it
// is larger. Answers the frame's outer rectangle.
QRect FirstStartFrameRect(const QRect& placement, const QMargins& frame, const QSize& min_client,
                          const QRect& available);

class CPersistentFrame : public CFrameWnd {
    Q_OBJECT
public:
    // The rectangle of a first start: left 10, top 10, right 500, bottom 400.
    static const QRect s_rectDefault;

    CPersistentFrame();

    // The first time: the saved placement and bar state, which replace the
    // show command. Then the framework's activation.
    void ActivateFrame(int show_command = -1) override;
    // Saves the placement and the bar state.
    void OnDestroy() override;

    bool m_bFirstTime = true;
};
