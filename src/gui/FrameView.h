#pragma once

#include "platform/ui/CommandTarget.h"

#include <QSize>

#include <vector>

class QWidget;

/// A child frame's view as its frame sees it (CVelmorView is one): declared
/// low, so that the frames include nothing of the views.
class tFrameView
{
public:
    virtual ~tFrameView() = default;

    /// The view's widget, which becomes the frame's.
    [[nodiscard]] virtual QWidget& GetFrameViewWidget() = 0;
    /// The view's part of the command route, before the frame.
    virtual void AppendViewCommandRoute(std::vector<plat::ui::CommandTarget*>& route) = 0;
    /// Called while the frame is still whole, just before it goes.
    virtual void OnDestroyView() = 0;
    /// The frame became the active child frame (true) or gave that up.
    virtual void OnActivateView(bool active) = 0;
    /// The height the frame must have; 0 leaves it free.
    [[nodiscard]] virtual int GetRequiredFrameHeight() const = 0;
    /// Limits of a resizable tool frame's size; the view may narrow them.
    virtual void GetFrameLimits(QSize& minimum, QSize& maximum) const = 0;
    /// Whether a close of a resizable tool frame by the user goes ahead.
    [[nodiscard]] virtual bool QueryCloseFrame() = 0;
};
