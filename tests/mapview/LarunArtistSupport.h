#pragma once

// A symbology of hand-made special styles, a recording artist host over a
// buffered view, and small drawables over real map items: what the tests
// of the artist chain share.

#include "LayerDisplayList.h"
#include "Styles.h"
#include "SurfaceWindow.h"
#include "comui/time/Time.h"
#include "core/settings/ProgramSettings.h"
#include "data/features/FeatureHost.h"
#include "data/file/RVXDataFile.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/support/ListSupport.h"
#include "mapview/ArtistLayer.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/artists/ArtistHost.h"
#include "mapview/artists/FeatureLineStyle.h"
#include "mapview/artists/LarunArtist.h"
#include "mapview/artists/MapDisplayList.h"
#include "mapview/artists/MapGeometry.h"
#include "mapview/artists/MapPointItem.h"
#include "mapview/artists/MapPolylineItem.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/symbology/FeatureSymbols.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/SysColors.h"

#include <QEventLoop>

#include <array>
#include <memory>
#include <vector>

namespace maptest {

inline constexpr QRgb kRed = 0x00FF0000u;
inline constexpr QRgb kBlue = 0x000000FFu;
inline constexpr QRgb kGreen = 0x0000FF00u;
inline constexpr QRgb kYellow = 0x00FFFF00u;

inline QRgb WindowRgb()
{
    return plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindow)) & 0x00FFFFFFu;
}

/// Symbol 0 shows a red pixel on its hot spot, symbol 1 a blue one; the
/// rest is the white key colour.
class TestSymbols final : public tFeatureSymbols
{
public:
    TestSymbols()
    {
        const std::array<QRgb, 2> colours = {0xFFFF0000u, 0xFF0000FFu};
        for (std::size_t i = 0; i < m_bitmaps.size(); ++i) {
            (void)m_bitmaps[i].Attach(plat::CreateCompatibleBitmap(16, 16));
            m_bitmaps[i].GetHandle()->image.fill(0xFFFFFFFFu);
            m_bitmaps[i].GetHandle()->image.setPixel(7, 7, colours[i]);
        }
    }
    [[nodiscard]] const tBitmap* GetFeatureSymbol(const tNamedFeature& style) const override
    {
        return &m_bitmaps[style.GetNumber() == 1 ? 1 : 0];
    }
    [[nodiscard]] tColor GetSymbolColour() const override { return {255, 255, 255}; }
    [[nodiscard]] const tBitmap* Bitmap(int number) const
    {
        return &m_bitmaps[static_cast<std::size_t>(number)];
    }

private:
    std::array<tBitmap, 2> m_bitmaps;
};

/// The special styles of the symbology: positions outside features as a
/// red joined line of width 1 (key -2), waypoints as symbol 0 (key -3), the
/// default point as symbol 1 (key -4), precision circles green (key -5).
struct SymbologyFixture
{
    SymbologyFixture()
    {
        SetOutside(tColor(255, 0, 0), 1, true, 1);
        auto waypoint = Point("Waypoint", 0);
        waypoint->SetDefaultIndex(1);
        symbology.SetWaypointStyle(*waypoint);
        auto point = Point("Point", 1);
        point->SetDefaultIndex(0);
        symbology.SetDefaultPointStyle(*point);
        SetCircles(tColor(0, 255, 0), 1, 1);
    }
    void SetOutside(const tColor& colour, int width, bool join, std::uint8_t visible)
    {
        auto outside = Line("Outside", visible);
        outside->SetDefaultIndex(4);
        outside->SetColour(colour);
        outside->SetLineWidth(width);
        outside->SetJoinPositions(join);
        symbology.SetNotInFeatureStyle(*outside, 0);
    }
    void SetCircles(const tColor& colour, int width, std::uint8_t visible)
    {
        auto circles = Line("Circles", visible);
        circles->SetDefaultIndex(6);
        circles->SetColour(colour);
        circles->SetLineWidth(width);
        symbology.SetPrecisionCircleStyle(*circles);
    }
    void SetWaypointSymbol(int number)
    {
        auto waypoint = Point("Waypoint", number);
        waypoint->SetDefaultIndex(1);
        symbology.SetWaypointStyle(*waypoint);
    }

    tProgramSettings settings;
    tRVXDataFile file{settings, static_cast<tFeatureHost*>(nullptr), [] {
                          return CtTime();
                      }};
    TestSymbols symbols;
    CFeatureSymbology symbology{file, symbols};
};

/// The artist manager's part, over a buffered view (100 × 100 pixels with
/// two buffers unless told) that shows world (0, 0) to (width, height): an
/// added artist is shown in the view and its layer reports to a port
/// window; every call is recorded.
class RecordingHost : public tArtistHost
{
public:
    explicit RecordingHost(int width = 100, int height = 100, int buffers = 2)
        : window(QSize(width, height))
        , view(window, buffers)
        , m_width(width)
        , m_height(height)
    {
        view.SetMargins(0, 0);
        view.OnSize(width, height);
    }
    void OnArtistAdded(tLarunArtist* artist, bool fit) override
    {
        added.push_back(fit);
        view.AddArtist(artist, 1);
        tExtents world;
        world.Set(0.0, 0.0, m_width, m_height);
        view.ZoomToExtents(world);
        tArtistLayer* layer = view.FindLayer(artist);
        tDisplayList& list = artist->GetDisplayList();
        const tListLock lock(list);
        (void)list.GetPortNotifiers().SetPortWindow(layer, portWindow.Handle());
    }
    void OnArtistRemoved(tLarunArtist* artist) override
    {
        ++removed;
        view.RemoveArtist(artist);
    }
    void RedrawRect(const plat::RECT& rect) override { redrawn.push_back(rect); }
    void InvalidateView(bool erase) override { invalidated.push_back(erase); }
    void CloseMapWindow() override { ++closeAsked; }

    /// The whole view drawn again, as a paint of the window does it, and
    /// the drawing thread waited for until it reports the end.
    void RedrawAndWait()
    {
        (void)portWindow.Take();
        const QRect all(0, 0, m_width, m_height);
        view.MarkAllPending();
        view.EraseBackground(all);
        view.OnDraw(all);
        WaitForDrawn();
    }
    /// Until the port window hears "drawn" (wParam 1), and then until no
    /// drawing of the view's layers is open once everything posted has been
    /// delivered: a paint the wait let through, or a drawing asked before
    /// the one awaited that ended after it, ends before this does. Every
    /// end is posted, and the post wakes the wait.
    void WaitForDrawn()
    {
        bool drawn = false;
        while (!drawn) {
            for (const velmor::test::PortPost& post : portWindow.Take()) {
                drawn = drawn || post.wParam == 1;
            }
            if (!drawn) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
        }
        for (;;) {
            QCoreApplication::sendPostedEvents();
            if (!AnyDrawingOpen()) {
                break;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        (void)portWindow.Take();
    }
    /// A layer of the view has a drawing asked and not ended.
    [[nodiscard]] bool AnyDrawingOpen() const
    {
        for (int i = 0; i < view.LayerCount(); ++i) {
            const tArtistLayer* layer = view.GetLayer(i);
            tDisplayList* list = velmor::test::DisplayListOf(*layer);
            if (list == nullptr) {
                continue;
            }
            const tListLock lock(*list);
            if (list->GetPortNotifiers().GetOpenCount(layer) != 0) {
                return true;
            }
        }
        return false;
    }
    /// A pixel of the window for world (x, y).
    [[nodiscard]] QRgb At(int x, int y) const { return window.Shown(x, m_height - y); }

    SurfaceWindow window;
    tBufferedArtistView view;
    velmor::test::PortWindow portWindow;
    std::vector<bool> added;
    int removed = 0;
    std::vector<plat::RECT> redrawn;
    std::vector<bool> invalidated;
    int closeAsked = 0;

private:
    int m_width;
    int m_height;
};

/// A drawable over a real map item, made as the survey drawables make
/// theirs: the item's owner is the drawable, it joins its layer and list
/// hidden and is shown once listed.
class TestDrawable : public tSurveyDrawable
{
public:
    /// A point drawable (type 2) at (x, y).
    TestDrawable(std::int32_t key,
                 tDisplayList& list,
                 tLayer& layer,
                 const tArtistStyleSet& set,
                 double x,
                 double y,
                 double radius)
        : tSurveyDrawable(key)
        , m_type(2)
    {
        Adopt(list, layer, new tMapPointItem(x, y, radius, set.symbolStyle, set.precisionStyle));
    }
    /// A line drawable (type 1) through the points.
    TestDrawable(std::int32_t key,
                 tDisplayList& list,
                 tLayer& layer,
                 const tArtistStyleSet& set,
                 tPointVector points)
        : tSurveyDrawable(key)
        , m_type(1)
        , m_vertices(static_cast<int>(points.size()))
    {
        Adopt(list, layer,
              new tMapPolylineItem(std::make_unique<tPointVector>(std::move(points)), nullptr,
                                   set.lineStyle, set.symbolStyle, set.precisionStyle,
                                   set.averagedStyle));
    }
    ~TestDrawable() override
    {
        if (m_item != nullptr) {
            tItemList removed;
            m_list->RemoveItem(removed, m_item);
            delete m_item;  // NOLINT(cppcoreguidelines-owning-memory)
        }
    }
    TestDrawable(const TestDrawable&) = delete;
    TestDrawable& operator=(const TestDrawable&) = delete;

    [[nodiscard]] tSurveyDrawable* QueryType(std::uint16_t type) override
    {
        return type == m_type ? this : tSurveyDrawable::QueryType(type);
    }
    [[nodiscard]] std::uint16_t GetType() const override { return m_type; }
    [[nodiscard]] tPoint3 GetFirstPoint() const override
    {
        if (auto* point = dynamic_cast<tMapPointItem*>(m_item)) {
            return point->GetPosition();
        }
        const tPoint3& first = dynamic_cast<tMapPolylineItem*>(m_item)->GetPoints().front();
        return {first.x, first.y, 0.0};
    }
    [[nodiscard]] int NearestVertex(const tPoint3& point) const override
    {
        auto* line = dynamic_cast<tMapPolylineItem*>(m_item);
        if (line == nullptr) {
            return 0;
        }
        int nearest = 0;
        double best = 0.0;
        for (int i = 0; i < m_vertices; ++i) {
            const tPoint3& p = line->GetPoints()[static_cast<std::size_t>(i)];
            const double d = PlanarDistance(point.x, point.y, p.x, p.y);
            if (i == 0 || d < best) {
                best = d;
                nearest = i;
            }
        }
        return nearest;
    }
    [[nodiscard]] int VertexCount() const override { return m_vertices; }
    void ForgetItem() override
    {
        ++forgotten;
        m_item = nullptr;
    }
    [[nodiscard]] plat::RECT GetDeviceRect(tPortView& /*port*/) const override
    {
        return {m_key4, m_key4, m_key4 + 1, m_key4 + 1};
    }
    [[nodiscard]] tItem* GetItem() const override { return m_item; }

    int forgotten = 0;

private:
    void Adopt(tDisplayList& list, tLayer& layer, tItem* item)
    {
        m_list = &list;
        m_item = item;
        m_key4 = GetKey() * 4;
        item->SetOwner(this);
        item->SetVisible(false);
        item->SetLayer(&layer);
        list.AddItem(item, true);
        item->SetVisible(true);
    }

    std::uint16_t m_type;
    int m_vertices = 0;
    int m_key4 = 0;
    tDisplayList* m_list = nullptr;
    tItem* m_item = nullptr;  // owned until the list deletes it
};

/// A drawable for the key: a point of key -3 (waypoints) or -4, a line of
/// any other key.
inline std::unique_ptr<TestDrawable> MakePoint(tLarunArtist& artist,
                                               std::int32_t key,
                                               std::int32_t styleKey,
                                               double x,
                                               double y,
                                               double radius = kUnset)
{
    return std::make_unique<TestDrawable>(key, artist.GetDisplayList(), *artist.GetLayer(styleKey),
                                          *artist.GetStyleSet(styleKey), x, y, radius);
}

inline std::unique_ptr<TestDrawable> MakeLine(tLarunArtist& artist,
                                              std::int32_t key,
                                              std::int32_t styleKey,
                                              tPointVector points)
{
    return std::make_unique<TestDrawable>(key, artist.GetDisplayList(), *artist.GetLayer(styleKey),
                                          *artist.GetStyleSet(styleKey), std::move(points));
}

inline tExtents Rect(double x1, double y1, double x2, double y2)
{
    tExtents rect;
    rect.Set(x1, y1, x2, y2);
    return rect;
}

}  // namespace maptest
