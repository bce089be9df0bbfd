#pragma once

#include "graphics/displaylist/DisplayList.h"
#include "graphics/items/PointItems.h"

#include <atomic>
#include <thread>

// A gate in a display list that holds its drawing thread in the middle of a
// drawing for as long as a test needs, however fast the drawing is.

namespace velmor::test {

/// A drawing thread that reaches the gate, while it is closed, waits there
/// until it opens or a writer asks for the display list (the list's abort
/// flag, raised by every writer before it takes the lock): a closed gate
/// holds a drawing, and never a writer on the user-interface thread.
class DrawingGate
{
public:
    void Close() { m_closed.store(true); }
    void Open() { m_closed.store(false); }
    /// A drawing thread waits at the gate now.
    [[nodiscard]] bool Holding() const { return m_holding.load(); }

    /// On the drawing thread.
    void Pass(const tDisplayList& list)
    {
        m_holding.store(m_closed.load());
        while (m_closed.load() && !list.IsAbortRequested()) {
            std::this_thread::yield();
        }
        m_holding.store(false);
    }

private:
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_holding{false};
};

/// An item of a display list that draws nothing and passes the gate
/// whenever it is drawn.
class GateItem final : public tMarkerItem
{
public:
    GateItem(double x, double y, tPointStyle* style, const tDisplayList& list, DrawingGate& gate)
        : tMarkerItem(x, y, 0.0, style)
        , m_list(list)
        , m_gate(gate)
    {}
    void Draw(tPortView& /*view*/, bool /*erase*/, const tExtents& /*rect*/) override
    {
        m_gate.Pass(m_list);
    }

private:
    const tDisplayList& m_list;
    DrawingGate& m_gate;
};

}  // namespace velmor::test
