#pragma once

#include <cstdint>

/// How the window of a kind is framed.
enum class tKindFrame : std::uint8_t
{
    Child,          ///< a normal child window of the main frame (the Map)
    FixedHeight,    ///< a child window as tall as its view needs, only its width changes
    Tool,           ///< a tool window of fixed size: the size its view asks for
    ResizableTool,  ///< a tool window sized within its view's limits, whose view decides a close
    Dialog,         ///< a modeless dialog of its own, kept while the program runs
};

/// One window kind as the program knows it besides its view: the library
/// that owns the view declares it beside the view (CMapView::kWindowKind),
/// the application collects the declarations in one table, and the window
/// manager, the child frames and the main frame's commands read it from
/// there. The view's factory is registered with the window manager
/// (tViewWindows::RegisterView) by the same library.
struct tWindowKind
{
    /// Its number, as the window layout stores it (tViewWindows::kMap ...).
    int kind = 0;
    /// Its title string (the first line is the window's title; the string is
    /// also its help page), or a dialog kind's dialog resource.
    int titleId = 0;
    /// The command that opens it, whose picture its frame shows; 0 for
    /// none.
    unsigned command = 0;
    tKindFrame frame = tKindFrame::Tool;
    /// The name its placement is stored by in the window layout ("Map",
    /// "Time Line", ...).
    const char16_t* layoutName = u"";
};
