#pragma once

#include "core/settings/WindowLayout.h"

#include <functional>
#include <memory>

class CVelmorView;
class QWidget;

/// The window manager as the views reach it: the fourteen window kinds by
/// number (each described by the tWindowKind its library declares) (1 Map, 2 Time Line, 3 Position
/// Properties, 4 Edit Feature, 5 Find Note, 6 Find Feature, 7 Delete Features, 8 Waypoint
/// Properties, 9 New Waypoint, 10 Edit Waypoint, 11 Local Site, 12 Add Vector, 13 Edit Vector, 14
/// Enter Attributes), their views' factories, their opening and their placement. Declared low, so
/// that the views of the libraries below the program's frame include nothing of the frame. It is a
/// program-wide service (plat::Services) while the window manager lives. User-interface thread.
class tViewWindows
{
public:
    static constexpr int kMap = 1;
    static constexpr int kTimeLine = 2;
    static constexpr int kPositionProperties = 3;
    static constexpr int kEditFeature = 4;
    static constexpr int kFindNote = 5;
    static constexpr int kFindFeature = 6;
    static constexpr int kDeleteFeatures = 7;
    static constexpr int kWaypointProperties = 8;
    static constexpr int kNewWaypoint = 9;
    static constexpr int kEditWaypoint = 10;
    static constexpr int kLocalSite = 11;
    static constexpr int kAddVector = 12;
    static constexpr int kEditVector = 13;
    static constexpr int kEnterAttributes = 14;
    static constexpr int kNoKind = tWindowLayout::kNoKind;

    using tViewFactory = std::function<std::unique_ptr<CVelmorView>()>;

    virtual ~tViewWindows() = default;

    /// Registers the view of a template kind. `requiredHeight` is the Time
    /// Line frame's height, which replaces a remembered one.
    virtual void RegisterView(int kind, tViewFactory factory, int requiredHeight = 0) = 0;
    /// Opens the kind, or activates its window when it is open. A dialog
    /// window is shown only with show 1. False when the kind cannot be
    /// opened (nothing changes then) or its view refuses its creation (its
    /// frame goes again).
    [[nodiscard]] virtual bool Open(int kind, int show = 1) = 0;
    /// Closes the kind's window; true when there was none.
    virtual bool Close(int kind) = 0;
    /// The view of an open template kind; null otherwise.
    [[nodiscard]] virtual CVelmorView* GetView(int kind) const = 0;
    /// The view of the active child frame; null when none.
    [[nodiscard]] virtual CVelmorView* GetActiveView() const = 0;
    /// The greatest kind number: the kinds are 1 to it.
    [[nodiscard]] virtual int GetLastKind() const = 0;
    /// Gives the kind's window (null: its own) the remembered placement.
    virtual void PlaceWindow(int kind, QWidget* window) = 0;
    /// Stores the placement of a kind's window that is about to go; kind 0
    /// (the main frame closing) also records the open windows in their
    /// stacking order and the active one.
    virtual void RememberPlacement(int kind) = 0;

    /// The first view of a type among the open windows.
    template <class T>
    [[nodiscard]] T* FindView() const
    {
        for (int kind = 1; kind <= GetLastKind(); ++kind) {
            if (T* view = dynamic_cast<T*>(GetView(kind))) {
                return view;
            }
        }
        return nullptr;
    }

protected:
    tViewWindows() = default;
    tViewWindows(const tViewWindows&) = default;
    tViewWindows& operator=(const tViewWindows&) = default;
};
