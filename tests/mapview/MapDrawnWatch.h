#pragma once

#include "LayerDisplayList.h"
#include "graphics/displaylist/Artist.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/PortNotifier.h"
#include "graphics/support/ListSupport.h"
#include "mapview/ArtistLayer.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/artists/LarunArtist.h"
#include "platform/user/WindowHandle.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <utility>
#include <vector>

// Hears the drawing of the Map window's data. The document's artists attach
// to the view's layers without a window, so the watch registers a window of
// its own for an artist's layer on the artist's display list, and keeps the
// "VORNGDS_PORT" events (started, finished, cancelled) as the user-interface
// thread receives them.

namespace velmor::test {

class MapDrawnWatch
{
public:
    MapDrawnWatch()
        : m_window([this](const PortPost& post) { OnPost(post); })
    {}
    /// The layers watched through WatchAll report to no window again, so
    /// that a later watch can take them.
    ~MapDrawnWatch()
    {
        for (const auto& [list, layer] : m_watched) {
            const tListLock lock(*list);
            static_cast<void>(list->GetPortNotifiers().SetPortWindow(layer, plat::kNoWindow));
        }
    }
    MapDrawnWatch(const MapDrawnWatch&) = delete;
    MapDrawnWatch& operator=(const MapDrawnWatch&) = delete;

    /// The artist's layer in the view reports to the watch from its next
    /// request on; false when the artist has no layer there or the layer
    /// reports to another window.
    bool Watch(tBufferedArtistView& view, tLarunArtist& artist)
    {
        const tArtistLayer* layer = view.FindLayer(&artist);
        if (layer == nullptr) {
            return false;
        }
        tDisplayList& list = artist.GetDisplayList();
        const tListLock lock(list);
        return list.GetPortNotifiers().SetPortWindow(layer, m_window.Handle());
    }

    /// Every layer of the view that a display-list artist draws reports to
    /// the watch. Each port's waiting requests are dropped under its list's
    /// lock, so that the list counts the port's open requests from nothing
    /// (a request queued before the watch would end uncounted). The number
    /// of layers watched.
    std::size_t WatchAll(tArtistView& view)
    {
        for (int i = 0; i < view.LayerCount(); ++i) {
            tArtistLayer* layer = view.GetLayer(i);
            tDisplayList* list = DisplayListOf(*layer);
            if (list == nullptr) {
                continue;
            }
            const tListLock lock(*list);
            if (list->GetPortNotifiers().SetPortWindow(layer, m_window.Handle())) {
                list->CancelRequests(layer);
                m_ports.insert(reinterpret_cast<qintptr>(static_cast<const tPortView*>(layer)));
                m_watched.emplace_back(list, layer);
            }
        }
        return m_ports.size();
    }
    /// Until every layer watched through WatchAll has told of an end since
    /// the last Clear.
    bool WaitForAllDrawn() const
    {
        return WaitUntil([this] {
            return std::includes(m_finished.begin(), m_finished.end(), m_ports.begin(),
                                 m_ports.end());
        });
    }

    /// Until, with everything posted delivered, no layer watched through
    /// WatchAll has a drawing asked and not ended: what a click or a paint
    /// asked has been drawn. Every end is posted, and the post wakes the
    /// wait.
    bool WaitUntilNoneOpen() const
    {
        return WaitUntil([this] {
            QCoreApplication::sendPostedEvents();
            for (const auto& [list, layer] : m_watched) {
                const tListLock lock(*list);
                if (list->GetPortNotifiers().GetOpenCount(layer) != 0) {
                    return false;
                }
            }
            return true;
        });
    }

    /// Every layer watched through WatchAll has told of an end since the
    /// last Clear, and none has begun again since. The posts made so far
    /// are delivered first: a drawing this thread has queued has posted its
    /// start already, and a drawing thread posts an end only once its
    /// picture has reached the window.
    [[nodiscard]] bool AllAtRest()
    {
        QCoreApplication::sendPostedEvents(plat::WindowFromHandle(m_window.Handle()), 0);
        return m_open.empty()
               && std::includes(m_finished.begin(), m_finished.end(), m_ports.begin(),
                                m_ports.end());
    }

    /// AllAtRest, and the view has no area pending and owes no work: all
    /// it shows is drawn. It only listens and asks the view, never takes a
    /// list's lock, which would stop an image's drawing.
    [[nodiscard]] bool ViewAtRest(const tBufferedArtistView& view)
    {
        return AllAtRest() && view.GetPendingRect().isEmpty() && !view.HasOwedWork();
    }

    /// Forgets the events heard so far.
    void Clear()
    {
        m_events.clear();
        m_finished.clear();
    }
    /// The events heard since the last Clear, in order.
    [[nodiscard]] const std::vector<int>& Events() const { return m_events; }
    /// The last event heard said the drawing started.
    [[nodiscard]] bool IsDrawing() const { return m_drawing; }
    /// A start has been heard since the last Clear, and an end after it.
    [[nodiscard]] bool HasDrawn() const
    {
        return std::find(FirstStart(), m_events.end(), int{tPortNotifier::kDrawingFinished})
               != m_events.end();
    }
    /// Whether the event was heard since the last Clear, before the first
    /// start.
    [[nodiscard]] bool HeardBeforeStart(int event) const
    {
        const auto start = FirstStart();
        return std::find(m_events.begin(), start, event) != start;
    }

    /// Processes events until the condition holds or a minute has passed;
    /// answers the condition.
    template <class Condition>
    bool WaitUntil(Condition condition) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            // A wake-up, so that the deadline is looked at without posts.
            QTimer wake;
            wake.start(50);
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return condition();
    }
    /// Hears only the watch's own posts until the condition holds or a
    /// minute has passed: the user-interface thread late with everything
    /// else (its paints, timers and other posts), as on a busy machine.
    /// Answers the condition.
    template <class Condition>
    bool HearOnlyUntil(Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            m_window.DeliverOwnPosts();
            std::this_thread::yield();
        }
        return condition();
    }
    /// The layer told of a finished drawing since the last Clear.
    [[nodiscard]] bool HasFinished(const tPortView* layer) const
    {
        return m_finished.count(reinterpret_cast<qintptr>(layer)) != 0;
    }
    /// An end (finished or cancelled) has been heard since the last Clear.
    [[nodiscard]] bool HeardAnEnd() const
    {
        return std::any_of(m_events.begin(), m_events.end(), [](int event) {
            return event == tPortNotifier::kDrawingFinished
                   || event == tPortNotifier::kDrawingCancelled;
        });
    }
    /// Until a drawing started since the last Clear has ended.
    bool WaitForDrawn() const
    {
        return WaitUntil([this] { return HasDrawn(); });
    }
    /// Until a drawing has started since the last Clear.
    bool WaitForStart() const
    {
        return WaitUntil([this] { return FirstStart() != m_events.end(); });
    }

private:
    /// The first start heard since the last Clear, or the end.
    [[nodiscard]] std::vector<int>::const_iterator FirstStart() const
    {
        return std::find(m_events.begin(), m_events.end(), int{tPortNotifier::kDrawingStarted});
    }
    void OnPost(const PortPost& post)
    {
        const auto event = static_cast<int>(post.wParam);
        m_events.push_back(event);
        m_drawing = event == tPortNotifier::kDrawingStarted;
        if (event == tPortNotifier::kDrawingStarted) {
            m_open.insert(post.lParam);
        } else if (event == tPortNotifier::kDrawingCancelled && post.lParam == 0) {
            m_open.clear();  // every port's drawing dropped
        } else {
            m_open.erase(post.lParam);
        }
        if (event == tPortNotifier::kDrawingFinished) {
            m_finished.insert(post.lParam);
        }
    }

    PortWindow m_window;
    std::vector<int> m_events;
    bool m_drawing = false;
    /// The ports of WatchAll, and those that told of an end.
    std::set<qintptr> m_ports;
    std::set<qintptr> m_finished;
    /// The ports whose drawing began and has not ended, as heard.
    std::set<qintptr> m_open;
    /// The lists and layers of WatchAll.
    std::vector<std::pair<tDisplayList*, const tPortView*>> m_watched;
};

}  // namespace velmor::test
