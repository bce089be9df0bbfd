/*
 * Puts the internet map on a printed page by fetching one image for the rectangle and keeping it
 * for later draws of that rectangle. DrawForPrint looks for the kept image first; without one,
 * PrintRequest works out the area and the pixel size, RequestPrintImage waits for the server's
 * answer, and KeepPrintImage opens and stores it. The kept image and its rectangle are shared
 * state under m_lock, which is held for short steps but not during the request or the drawing.
 * When a step fails, that draw goes without the map.
 */
#include "backgrounds/images/RasterBackgroundItem.h"
#include "backgrounds/webmap/WebMapLayer.h"
#include "backgrounds/webmap/WebMapLayerParts.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/ResString.h"
#include "core/messages/StatusBarText.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/ProgramSettings.h"
#include "graphics/geometry/Viewport.h"
#include "graphics/paint/PortView.h"
#include "platform/kernel/Services.h"
#include "platform/kernel/SystemMemory.h"
#include "platform/kernel/Thread.h"
#include "platform/user/SystemMetrics.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

// A raster printer's drawing of the internet map: its image is asked for
// synchronously on the thread that prints.

namespace {

using webmap_layer::Clip;
using webmap_layer::IsFinite;
using webmap_layer::TryLockFor;

/// The progress text while a print waits for the map's image (%1 its URL).
constexpr int kWaitingForImageText = 6795;

}  // namespace

// The kept image is matched by the exact rectangle, so a changed rectangle leads to a new request.
// Nothing is drawn when the lock does not come in time.
void tWebMapLayer::DrawForPrint(tPortView& view, bool erase, const tExtents& rect)
{
    // Shared references taken under the lock: the image being drawn stays alive even if another
    // call replaces m_printImage meanwhile.
    std::shared_ptr<tRasterBackgroundItem> print;
    std::shared_ptr<tRasterBackgroundItem> old;
    tExtents clip;
    CMapServerAdapter* adapter = nullptr;
    {
        std::unique_lock<std::mutex> guard = TryLockFor(m_lock);
        if (!guard.owns_lock()) {
            return;
        }
        // The screen's port stays remembered: an answer arriving while
        // printing redraws the window.
        if (m_printImage && m_printRect == rect) {
            print = m_printImage;
        } else {
            // Moved out here but released after the lock is gone, because ReleaseImage deletes
            // files and would keep other threads waiting.
            old = std::move(m_printImage);
            m_printImage.reset();
            clip = Clip(rect, m_limit);
            adapter = m_adapter;
        }
    }
    if (print) {
        print->Draw(view, erase, rect);
        return;
    }
    ReleaseImage(std::move(old));
    // PrintRequest uses the viewport without a check of its own, so a view without one has to stop
    // here. The clip is empty when the rectangle lies outside m_limit.
    if (adapter == nullptr || !IsFinite(rect) || clip.IsEmpty() || !IsFinite(clip)
        || view.PeekViewport() == nullptr) {
        return;
    }
    tExtents service;
    int width = 0;
    int height = 0;
    if (!PrintRequest(view, clip, service, width, height)) {
        return;
    }
    const std::optional<tMapServerResult> answer =
        RequestPrintImage(*adapter, view, service, width, height);
    if (!answer) {
        return;
    }
    // Stored under the full rectangle, not the clipped one, because the next call compares its own
    // unclipped rectangle with it.
    if (const std::shared_ptr<tRasterBackgroundItem> item =
            KeepPrintImage(*answer, width, height, rect)) {
        item->Draw(view, erase, rect);
    }
}

// Works out the area in the service's system and the image size in pixels. The size comes from the
// device rectangle, so neither the converter nor m_unitScale changes it. The outputs count only on
// true; some may already be written when it fails.
bool tWebMapLayer::PrintRequest(const tPortView& view,
                                const tExtents& clip,
                                tExtents& service,
                                int& width,
                                int& height)
{
    // The clipped rectangle in whole device pixels, and back.
    const tMatrix& toDevice = view.PeekViewport()->GetFull();
    const QPointF a = toDevice.TransformPoint(clip.x1, clip.y1);
    const QPointF b = toDevice.TransformPoint(clip.x2, clip.y2);
    // Corners at (10.4, 200.6) and (110.7, 50.2) give left 10, right 111, top 50 and bottom 201,
    // an area of 101 by 151 device pixels.
    const double left = std::round(std::min(a.x(), b.x()));
    const double right = std::round(std::max(a.x(), b.x()));
    const double top = std::round(std::min(a.y(), b.y()));
    const double bottom = std::round(std::max(a.y(), b.y()));
    const tMatrix& toWorld = view.PeekViewport()->GetInverseFull();
    const QPointF c = toWorld.TransformPoint(left, bottom);
    const QPointF d = toWorld.TransformPoint(right, top);
    service.Set(c.x(), c.y(), d.x(), d.y());
    service.Normalize(0);

    // The program settings are read on the user-interface thread alone; a print on another thread
    // takes the default percentage.
    const int factor = [] {
        if (plat::IsUiThread()) {
            return plat::Services::Get<tCommonSettings>()
                .GetProgramSettings()
                .GetWebMapPrintingFactor();
        }
        return tProgramSettings::kDefaultWebMapPrintingFactor;
    }();
    if (!PrintImageSize(right - left, bottom - top, plat::GetSystemMetrics(plat::SM_CXSCREEN),
                        plat::GetSystemMetrics(plat::SM_CYSCREEN), factor, width, height)) {
        return false;
    }
    {
        // The drawing thread converts with the same converter under the lock.
        std::unique_lock<std::mutex> guard = TryLockFor(m_lock);
        if (!guard.owns_lock()) {
            return false;
        }
        // Without a converter the map's own coordinates go to the service, changed by nothing but
        // the scale below.
        if (m_converter
            && (!ConvertCorner(service.x1, service.y1) || !ConvertCorner(service.x2, service.y2))) {
            return false;
        }
    }
    // As on the screen, so that the print shows the area the screen shows.
    if (m_unitScale != 1.0) {
        service.x1 *= m_unitScale;
        service.y1 *= m_unitScale;
        service.x2 *= m_unitScale;
        service.y2 *= m_unitScale;
    }
    return true;
}

// Returns no value when the print was cancelled before the request went out. A request that fails
// later still returns its answer, which KeepPrintImage sorts out.
std::optional<tMapServerResult> tWebMapLayer::RequestPrintImage(CMapServerAdapter& adapter,
                                                                const tPortView& view,
                                                                const tExtents& service,
                                                                int width,
                                                                int height)
{
    // A print's progress names the map while the page waits for it, and its
    // Cancel (the program's end among them) ends the wait.
    tDrawProgress* const progress = view.GetPort() ? view.GetPort()->GetDrawProgress() : nullptr;
    if (progress != nullptr) {
        if (progress->IsCancelled()) {
            return std::nullopt;
        }
        progress->SetWaitingFor(FormatMessage(LoadResString(kWaitingForImageText),
                                              {QString::fromStdString(adapter.GetServerURL())}));
        adapter.SetProgressCallback(
            [progress](const tHttpProgress& /*transfer*/) { return progress->IsCancelled(); });
    }
    tStatusBarText::PostBusy(true);
    // The height goes before the width here. Both are plain integers, so swapping them would still
    // compile.
    tMapServerResult answer = adapter.RequestImageSync(service, height, width);
    tStatusBarText::PostBusy(false);
    if (progress != nullptr) {
        // The adapter outlives this call, so the callback with its bare progress pointer must be
        // taken out before returning.
        adapter.SetProgressCallback({});
        progress->SetWaitingFor({});
    }
    return answer;
}

// Takes charge of the answer's files: they are deleted on failure, unless the client logs, and
// otherwise stay with the kept image. Returns null when there is nothing to draw.
std::shared_ptr<tRasterBackgroundItem> tWebMapLayer::KeepPrintImage(const tMapServerResult& answer,
                                                                    int width,
                                                                    int height,
                                                                    const tExtents& rect)
{
    const bool logging = IsClientLogging();
    if (answer.result.IsError() || answer.imageFile.empty()) {
        DeleteImageFiles(answer.imageFile, logging);
        return nullptr;
    }
    // A limit set on the layer wins; 0 means a share of the physical memory free at this moment.
    const std::uint64_t limit =
        m_memoryLimit != 0 ? m_memoryLimit : MemoryLimit(plat::GetAvailablePhysicalMemory());
    // A reply larger than asked for prints without the map, as a failed one.
    std::shared_ptr<tRasterBackgroundItem> item = MakeImageItem(
        OpenImage(answer.imageFile, MakeImageConverter(), limit, tImageSize{width, height}).file);
    if (!item) {
        DeleteImageFiles(answer.imageFile, logging);
        return nullptr;
    }
    std::shared_ptr<tRasterBackgroundItem> old;
    {
        // Waits for the lock as long as it takes, unlike TryLockFor, so an image already fetched
        // is not dropped because the lock is busy.
        const std::lock_guard<std::mutex> guard(m_lock);
        old = std::exchange(m_printImage, item);
        m_printRect = rect;
    }
    ReleaseImage(std::move(old));
    return item;
}

// Scales the drawn area until it covers the screen in both directions, then applies the
// percentage. An area of 4000 by 2000 on a 1600 by 1000 screen has the ratios 0.4 and 0.5; the
// larger gives 2000 by 1000, and 150 percent makes it 3000 by 1500 before the cap.
bool tWebMapLayer::PrintImageSize(double drawnWidth,
                                  double drawnHeight,
                                  int screenWidth,
                                  int screenHeight,
                                  int factorPercent,
                                  int& width,
                                  int& height)
{
    width = 0;
    height = 0;
    // Written as a negated comparison so that NaN is turned away too.
    if (!(drawnWidth > 0.0) || !(drawnHeight > 0.0) || !std::isfinite(drawnWidth)
        || !std::isfinite(drawnHeight) || screenWidth <= 0 || screenHeight <= 0
        || factorPercent <= 0) {
        return false;
    }
    const double ratio = std::max(screenWidth / drawnWidth, screenHeight / drawnHeight);
    const double factor = factorPercent / 100.0;
    double w = ratio * drawnWidth * factor;
    double h = ratio * factor * drawnHeight;
    const double largest = std::max(w, h);
    if (largest > kLargestPrintSide) {
        // Both sides alike, so that the image keeps its proportions.
        w *= kLargestPrintSide / largest;
        h *= kLargestPrintSide / largest;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    // A long, thin strip can fall below 4 pixels on its short side once the cap has shrunk it. The
    // sizes are already set then, so callers must look at the result.
    return width >= 4 && height >= 4;
}
