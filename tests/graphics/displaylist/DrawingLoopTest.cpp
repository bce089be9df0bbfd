/*
 * Runs a display list with its real drawing thread and checks how the two sides share the lock,
 * where drawing resumes after an interruption, which messages the ports get and how the thread
 * stops. Gates hold the thread inside a chosen item, so that the test acts at a known moment; the
 * items' counters and the window's posts then show what happened. The last test makes thousands of
 * random changes during drawing and compares the images with a drawing made on one thread.
 */
#include "graphics/support/ListSupport.h"
#include "platform/kernel/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using velmor::test::Canvas;
using velmor::test::Gate;
using velmor::test::Key;
using velmor::test::PointItem;
using velmor::test::PortPost;
using velmor::test::PortWindow;

// Only an upper limit: a wait ends as soon as its condition holds.
constexpr auto kPatience = 20s;

// Far larger than any canvas or item position used here, so a request for it takes in the whole
// list.
tExtents Everything()
{
    tExtents e;
    e.Set(-1e6, -1e6, 1e6, 1e6);
    return e;
}

/// A display list with a drawing thread, one layer and one port; items
/// at x = 0, 1, 2, ... on a row.
struct Drawing
{
    // Item k has x = k and index k in row. Nothing is queued by adding, and the thread does not
    // run before Start, so a test can prepare the queue first.
    explicit Drawing(int items)
    {
        list->AddLayer(layer);
        EXPECT_TRUE(list->AddPort(canvas.view.get(), window.Handle()));
        marker.SetColor(tColor(255, 0, 0));
        for (int k = 0; k < items; ++k) {
            auto* item = new PointItem(k, 5, &marker);
            item->SetLayer(layer);
            list->AddItem(item, false);
            row.push_back(item);
        }
    }
    ~Drawing() { Delete(); }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    void Start() { ASSERT_TRUE(thread->Start()); }
    /// Stops the drawing thread, as every owner does.
    void Stop()
    {
        // The reset makes a second call do nothing, so a test can stop the thread itself and leave
        // the rest to the destructor.
        if (thread) {
            StopDrawingThread(*list, *thread);
            thread.reset();
        }
    }
    /// Stops the thread and deletes the list with its items right after.
    void Delete()
    {
        // The thread works on the list and its items, so it has to end before any of them goes.
        Stop();
        if (!list) {
            return;
        }
        // The pointers would dangle once RemoveAllItems has run.
        row.clear();
        list->RemovePort(canvas.view.get());
        list->RemoveAllItems();
        list->RemoveAllLayers();
        list.reset();
    }
    void QueueAll() { list->QueueDraw(canvas.view.get(), Everything(), true, false); }
    /// Waits, processing events, until the window heard `count` posts.
    bool WaitForPosts(std::size_t count)
    {
        // The posts reach the window through this thread's event loop, so a wait that blocked it
        // would never see them.
        return plat::WaitProcessingEvents([&] { return window.Posts().size() >= count; },
                                          kPatience);
    }
    std::vector<int> Drawn() const
    {
        std::vector<int> drawn;
        drawn.reserve(row.size());
        for (const PointItem* item : row) {
            drawn.push_back(item->drawn.load());
        }
        return drawn;
    }

    Canvas canvas;
    PortWindow window;
    tMarkerStyle marker;
    tLayer* layer = new tLayer(QStringLiteral("row"));
    std::unique_ptr<tDisplayList> list = std::make_unique<tDisplayList>();
    // Built on *list, so it must be declared after it.
    std::unique_ptr<tDrawingThread> thread = std::make_unique<tDrawingThread>(*list);
    std::vector<PointItem*> row;
};

/// Waits without sleeping until the condition holds.
template <class Condition>
void SpinUntil(Condition condition)
{
    // Has no time limit, so use it only for conditions that another thread is certain to bring
    // about.
    while (!condition()) {
        std::this_thread::yield();
    }
}

TEST(DrawingLoopThreads, WriterGetsTheLockAfterTheCurrentItemAndDrawingResumesThere)
{
    Drawing d(6);
    Gate gate;
    bool held = false;
    d.row[3]->gate = [&](PointItem&) {
        // The exchange returns false only at the first drawing, so the second drawing of item 3,
        // after the interruption, does not wait at the gate.
        if (!std::exchange(held, true)) {
            gate.Pass();
        }
    };
    d.Start();
    d.QueueAll();
    gate.WaitForArrivals(1);  // item 3 is being drawn

    // Lock blocks this thread while item 3 is held, so another one must open the gate. It waits
    // for depth 1, which shows that the writer has announced itself; opened earlier, the loop
    // could go on to item 4 first.
    std::thread opener([&] {
        SpinUntil([&] { return d.list->GetLockDepth() == 1; });
        gate.Open();
    });
    d.list->Lock();
    // The writer got the lock after item 3 and before item 4.
    EXPECT_EQ(d.Drawn(), (std::vector<int>{1, 1, 1, 1, 0, 0}));
    tItemList removed;
    // Taking out an item before the resume point must not make the loop skip or repeat one of the
    // others.
    d.list->RemoveItem(removed, d.row[1]);  // an item drawn already
    d.list->Unlock();
    opener.join();

    ASSERT_TRUE(d.WaitForPosts(2));
    // Item 3 was interrupted and is drawn again; none before it twice, none
    // after it missed.
    EXPECT_EQ(d.Drawn(), (std::vector<int>{1, 1, 1, 2, 1, 1}));
    EXPECT_EQ(d.row[1]->erased.load(), 1);
    const qintptr key = Key(d.canvas.view.get());
    // The interruption is not visible to the port: it hears one start and one end.
    EXPECT_EQ(d.window.Posts(), (std::vector<PortPost>{{0, key}, {1, key}}));
    delete d.row[1];  // NOLINT(cppcoreguidelines-owning-memory): handed back by RemoveItem
    // The removed item stayed in the row until now so that the indices in Drawn still matched.
    d.row.erase(d.row.begin() + 1);
}

TEST(DrawingLoopThreads, TwoRequestsGiveOneStartAndOneEnd)
{
    Drawing d(3);
    d.QueueAll();
    d.QueueAll();  // both wait: the loop has not started
    d.Start();
    ASSERT_TRUE(d.WaitForPosts(2));
    d.Stop();
    // With the thread gone nothing new can be posted; this delivers what is still pending, so a
    // surplus message would show in the comparison.
    QCoreApplication::sendPostedEvents();
    const qintptr key = Key(d.canvas.view.get());
    EXPECT_EQ(d.window.Posts(), (std::vector<PortPost>{{0, key}, {1, key}}));
    // The requests share their messages but are not merged: each draws all three items.
    EXPECT_EQ(d.Drawn(), (std::vector<int>{2, 2, 2}));
}

TEST(DrawingLoopThreads, RequestWithoutAQueryStillEndsItsPortsDrawing)
{
    Drawing d(1);
    // Has a port but no query, so there are no items to walk; the port must still hear an end
    // after its start.
    tDrawRequest empty(0, 0);
    empty.port = d.canvas.view.get();
    d.list->EnqueueRequest(std::move(empty));
    d.Start();
    ASSERT_TRUE(d.WaitForPosts(2));
    const qintptr key = Key(d.canvas.view.get());
    EXPECT_EQ(d.window.Posts(), (std::vector<PortPost>{{0, key}, {1, key}}));
}

TEST(DrawingLoopThreads, ItemHiddenAfterItsRedrawWasQueuedIsNotDrawn)
{
    Drawing d(2);
    d.list->InvalidateItem(d.row[0], true);
    d.list->InvalidateItem(d.row[1], true);
    // Hidden before the thread starts, so the request is certain to be waiting still when the item
    // disappears.
    d.row[0]->SetVisible(false);
    d.Start();
    ASSERT_TRUE(d.WaitForPosts(2));
    EXPECT_EQ(d.Drawn(), (std::vector<int>{0, 1}));
    EXPECT_EQ(d.canvas.At(0, 5), qRgb(255, 255, 255)) << "no stale image of the hidden item";
    EXPECT_EQ(d.canvas.At(1, 5), qRgb(255, 0, 0));
}

TEST(DrawingLoopThreads, CancelWhileDrawingTellsThePort)
{
    Drawing d(3);
    Gate gate;
    d.row[0]->gate = [&](PointItem&) {
        gate.Pass();
    };
    d.Start();
    d.QueueAll();
    gate.WaitForArrivals(1);
    std::thread opener([&] {
        // CancelRequests raises the abort flag, and only then may item 0 finish; otherwise the
        // loop could reach item 1 before the cancel.
        SpinUntil([&] { return d.list->IsAbortRequested(); });
        gate.OpenWide();
    });
    d.list->CancelRequests(d.canvas.view.get());
    opener.join();
    const qintptr key = Key(d.canvas.view.get());
    ASSERT_TRUE(d.WaitForPosts(2));
    // The port hears 2 for cancelled in place of the 1 that ends a completed drawing.
    EXPECT_EQ(d.window.Posts(), (std::vector<PortPost>{{0, key}, {2, key}}));
    // The counters are final only when the thread has ended.
    d.Stop();
    EXPECT_EQ(d.Drawn(), (std::vector<int>{1, 0, 0})) << "the rest was dropped";
}

TEST(DrawingLoopThreads, StopWhileWaitingReturnsAtOnce)
{
    Drawing d(2);
    d.Start();
    // The queue is empty, so the stop itself has to wake the thread if it is already waiting for
    // work.
    d.Stop();
    EXPECT_EQ(d.Drawn(), (std::vector<int>{0, 0}));
}

TEST(DrawingLoopThreads, StopWhileDrawingReturnsAfterTheCurrentItem)
{
    Drawing d(4);
    Gate gate;
    d.row[1]->gate = [&](PointItem&) {
        gate.Pass();
    };
    d.Start();
    d.QueueAll();
    gate.WaitForArrivals(1);
    std::thread opener([&] {
        // Stop sets this flag and then waits for the thread, which is held in item 1, so the gate
        // has to be opened from a third thread.
        SpinUntil([&] { return d.list->IsStopRequested(); });
        gate.Open();
    });
    d.Stop();
    opener.join();
    // Item 1 is finished but not repeated, as the loop ends instead of taking up its request
    // again.
    EXPECT_EQ(d.Drawn(), (std::vector<int>{1, 1, 0, 0}));
    // The list goes right after its thread: nothing may touch it any more.
    d.Delete();
}

/// Item i sits at one of 16 places of its own, so no two items ever share a
/// pixel.
QPoint PlaceOf(int i, int v)
{
    // The lowest bit of v moves the point by one column, the other three by 0 to 7 rows, within a
    // cell 2 wide and 10 high. For i = 130 and v = 5 this gives x = 2 * 2 + 1 = 5 and y = 10 + 2 =
    // 12. The largest values, i = 2047 and v = 15, give (255, 157), still inside 256 by 160.
    return {(i % 128) * 2 + (v & 1), (i / 128) * 10 + (v >> 1)};
}

TEST(DrawingLoopThreads, ChangesWhileDrawingIntoTwoPortsEndAsASingleThreadedDrawing)
{
    constexpr int kWidth = 256;
    constexpr int kHeight = 160;
    Canvas first(kWidth, kHeight);
    Canvas second(kWidth, kHeight);
    PortWindow firstWindow;
    PortWindow secondWindow;
    tMarkerStyle marker;
    marker.SetColor(tColor(0, 0, 255));
    auto* layer = new tLayer(QStringLiteral("all"));
    auto list = std::make_unique<tDisplayList>();
    list->AddLayer(layer);
    ASSERT_TRUE(list->AddPort(first.view.get(), firstWindow.Handle()));
    ASSERT_TRUE(list->AddPort(second.view.get(), secondWindow.Handle()));
    auto thread = std::make_unique<tDrawingThread>(*list);
    ASSERT_TRUE(thread->Start());

    // The fixed seed repeats the same changes in each run; only their timing against the drawing
    // thread differs.
    std::mt19937 random(25);
    std::map<int, std::pair<PointItem*, int>> live;  // id -> item, place
    int nextId = 0;
    for (int step = 0; step < 10000; ++step) {
        const int choice = static_cast<int>(random() % 10);
        // Of ten choices four add, three move, one switches visibility and two remove. Once 2048
        // ids are used up, the choices for adding become moves. Ids are not reused, so a new item
        // never gets the places of a removed one.
        if (live.empty() || (choice < 4 && nextId < 2048)) {
            const int place = static_cast<int>(random() % 16);
            const QPoint at = PlaceOf(nextId, place);
            auto* item = new PointItem(at.x(), at.y(), &marker);
            item->SetLayer(layer);
            list->AddItem(item, true);
            live[nextId++] = {item, place};
            continue;
        }
        auto it = live.begin();
        std::advance(it, static_cast<long>(random() % live.size()));
        PointItem* item = it->second.first;
        if (choice < 7) {
            const int place = static_cast<int>(random() % 16);
            const QPoint at = PlaceOf(it->first, place);
            item->MoveTo(at.x(), at.y());
            it->second.second = place;
        } else if (choice < 8) {
            item->SetVisible(!item->IsVisible());
        } else {
            tItemList removed;
            list->RemoveItem(removed, item);
            delete item;  // NOLINT(cppcoreguidelines-owning-memory): handed back by RemoveItem
            live.erase(it);
        }
    }
    // A last full redraw of both ports: when each hears its end, everything
    // queued before has been drawn.
    const std::size_t firstSeen = firstWindow.Posts().size();
    const std::size_t secondSeen = secondWindow.Posts().size();
    list->QueueDraw(first.view.get(), Everything(), true, false);
    list->QueueDraw(second.view.get(), Everything(), true, false);
    const auto ended = [](PortWindow& window, std::size_t seen) {
        const std::vector<PortPost>& posts = window.Posts();
        return std::any_of(posts.begin() + static_cast<long>(seen), posts.end(),
                           [](const PortPost& p) { return p.wParam == 1; });
    };
    ASSERT_TRUE(plat::WaitProcessingEvents(
        [&] { return ended(firstWindow, firstSeen) && ended(secondWindow, secondSeen); },
        kPatience));
    // Stopped before the images are read, so that nothing draws into them during the comparison.
    StopDrawingThread(*list, *thread);

    // The same items drawn on this thread alone.
    Canvas reference(kWidth, kHeight);
    tDisplayList single;
    auto* singleLayer = new tLayer(QStringLiteral("all"));
    single.AddLayer(singleLayer);
    ASSERT_TRUE(single.AddPort(reference.view.get(), plat::kNoWindow));
    std::vector<std::unique_ptr<PointItem>> copies;
    for (const auto& [id, entry] : live) {
        // Hidden items are left out, since they must have left no pixel in the two ports.
        if (entry.first->IsVisible()) {
            auto copy = std::make_unique<PointItem>(entry.first->X(), entry.first->Y(), &marker);
            copy->SetLayer(singleLayer);
            single.AddItem(copy.get(), false);
            copies.push_back(std::move(copy));
        }
    }
    single.QueueDraw(reference.view.get(), Everything(), false, false);
    // No two items share a pixel, so the order of drawing cannot matter: a difference means a
    // missed drawing or a stale image.
    EXPECT_EQ(first.Image(), reference.Image());
    EXPECT_EQ(second.Image(), reference.Image());

    // The copies belong to the vector, which is destroyed before the list, so each is taken out
    // with RemoveItem, which does not delete it. Collecting them first avoids changing the list
    // while walking it.
    std::vector<tItem*> all;
    single.CollectItems(all, nullptr, nullptr);
    for (tItem* item : all) {
        tItemList gone;
        single.RemoveItem(gone, item);
    }
    single.RemoveAllLayers();
    thread.reset();
    list->RemoveAllItems();
    list->RemoveAllLayers();
}

}  // namespace
