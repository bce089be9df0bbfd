#include "mapview/BufferedArtistView.h"

#include "graphics/displaylist/Artist.h"
#include "graphics/paint/Bitmap.h"
#include "mapview/ArtistLayer.h"
#include "mapview/BufferedLayerPort.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/SysColors.h"

#include <QPainter>

#include <cassert>
#include <cstring>

namespace {

QRgb WindowColour()
{
    return plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindow));
}

/// Row by row, the rectangle (inside both) of one RGB32 image into another
/// of the same size.
void CopyRows(QImage& target, const QImage& source, const QRect& rect)
{
    const auto offset = static_cast<std::size_t>(rect.left()) * sizeof(QRgb);
    const auto length = static_cast<std::size_t>(rect.width()) * sizeof(QRgb);
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        std::memcpy(target.scanLine(y) + offset, source.constScanLine(y) + offset, length);
    }
}

/// The source's pixels under the target: they show only where the target
/// is still the window colour (nothing drawn there yet).
void CopyMasked(QImage& target, const QImage& source, const QRect& rect, QRgb window)
{
    const QRgb key = window & 0x00FFFFFFU;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(y)) + rect.left();
        auto* to = reinterpret_cast<QRgb*>(target.scanLine(y)) + rect.left();
        for (int x = 0; x < rect.width(); ++x) {
            if ((to[x] & 0x00FFFFFFU) == key) {
                to[x] = from[x];
            }
        }
    }
}

bool SameRgb32(const QImage& a, const QImage& b)
{
    return a.size() == b.size() && a.format() == QImage::Format_RGB32
           && b.format() == QImage::Format_RGB32;
}

}  // namespace

// ---------------------------------------------------------------------------
// tLayerBuffer

tLayerBuffer::tLayerBuffer() = default;

tLayerBuffer::~tLayerBuffer() = default;

void tLayerBuffer::SetBitmap(std::unique_ptr<tBitmap>& bitmap)
{
    m_bitmap = std::move(bitmap);
    bitmap = nullptr;
}

tBitmap* tLayerBuffer::Acquire()
{
    std::unique_lock hold(m_lock);
    m_hold = std::move(hold);
    m_inUse.store(true);
    return m_bitmap.get();
}

tBitmap* tLayerBuffer::AcquireFree()
{
    std::unique_lock hold(m_lock, std::try_to_lock);
    assert(hold.owns_lock() && "a drawing thread holds a buffer the user-interface thread touches");
    if (!hold.owns_lock()) {
        hold = std::unique_lock(m_lock);
    }
    m_hold = std::move(hold);
    m_inUse.store(true);
    return m_bitmap.get();
}

void tLayerBuffer::Release()
{
    m_inUse.store(false);
    if (m_hold.owns_lock()) {
        // The member is emptied while the mutex is still held; the local
        // lets it go. Emptying the member itself would write it after the
        // unlock, when another thread may be taking it over.
        const std::unique_lock<std::mutex> hold = std::move(m_hold);
    }
}

// ---------------------------------------------------------------------------
// tBufferedArtistView

tBufferedArtistView::tBufferedArtistView(tArtistViewWindow& window, int bufferCount)
    : tArtistView(window)
{
    for (int i = 0; i < bufferCount; ++i) {
        m_buffers.push_back(std::make_unique<tLayerBuffer>());
    }
}

tBufferedArtistView::~tBufferedArtistView()
{
    m_palette = nullptr;
    // The layers' ports draw into the buffers: they go first.
    while (LayerCount() > 0) {
        tArtistView::RemoveArtist(GetLayer(0)->GetArtist());
    }
    m_buffers.clear();
}

void tBufferedArtistView::AddArtist(tArtist* artist, int order)
{
    tPort* port = nullptr;
    if (artist->IsDirectDraw()) {
        auto* overlay = new tViewPort(*this);
        overlay->MakeOverlay();
        port = overlay;
    } else {
        port = new tBufferedLayerPort(*this, 0, m_clock);
    }
    InsertArtist(artist, port, order);
}

bool tBufferedArtistView::ApplyViewTransform()
{
    const bool changed = tArtistView::ApplyViewTransform();
    if (changed) {
        MarkAllPending();
    }
    return changed;
}

void tBufferedArtistView::RedrawIfPalette()
{
    if (m_palette != nullptr) {
        GetWindow().Invalidate(ClientRecordRect(), false);
    }
}

QSize tBufferedArtistView::GetClientRecord() const
{
    const std::scoped_lock lock(m_clientLock);
    return m_clientRecord;
}

void tBufferedArtistView::UpdateClientRect()
{
    const QSize size = GetWindow().GetClientSize();
    const std::scoped_lock lock(m_clientLock);
    m_clientRecord = size;
}

QRect tBufferedArtistView::ClientRecordRect() const
{
    return {QPoint(0, 0), GetClientRecord()};
}

std::unique_ptr<tBitmap> tBufferedArtistView::MakeBufferBitmap(int width, int height)
{
    if (width <= 0 || height <= 0 || width > kMaxBufferSide || height > kMaxBufferSide) {
        return nullptr;
    }
    plat::BitmapHandle handle = plat::CreateCompatibleBitmap(width, height);
    if (!handle) {
        return nullptr;
    }
    handle->image.fill(WindowColour());
    auto bitmap = std::make_unique<tBitmap>();
    if (!bitmap->Attach(std::move(handle))) {
        return nullptr;
    }
    return bitmap;
}

void tBufferedArtistView::FillWindowColour(QImage& image, const QRect& rect)
{
    const QRect area = rect.intersected(image.rect());
    if (area.isEmpty()) {
        return;
    }
    QPainter(&image).fillRect(area, QColor::fromRgb(WindowColour()));
}

void tBufferedArtistView::OnSize(int width, int height)
{
    tArtistView::OnSize(width, height);
    UpdateClientRect();
    // No drawing thread is between a port's attach and detach meanwhile.
    LockArtists();
    for (const std::unique_ptr<tLayerBuffer>& buffer : m_buffers) {
        (void)buffer->AcquireFree();
        std::unique_ptr<tBitmap> bitmap = MakeBufferBitmap(width, height);
        {
            const std::scoped_lock lock(buffer->shownLock);
            buffer->shown = bitmap ? bitmap->GetHandle()->image.copy() : QImage();
        }
        buffer->SetBitmap(bitmap);
        buffer->Release();
    }
    UnlockArtists();
    AddPending(QRect(0, 0, width, height));
}

void tBufferedArtistView::EraseBackground(const QRect& rect)
{
    const QRect area = PendingInClip(rect);
    if (area.isEmpty()) {
        return;
    }
    LockArtists();
    for (const std::unique_ptr<tLayerBuffer>& buffer : m_buffers) {
        tBitmap* bitmap = buffer->AcquireFree();
        if (bitmap != nullptr && bitmap->GetHandle()) {
            FillWindowColour(bitmap->GetHandle()->image, area);
        }
        {
            const std::scoped_lock lock(buffer->shownLock);
            FillWindowColour(buffer->shown, area);
        }
        buffer->Release();
    }
    UnlockArtists();
}

void tBufferedArtistView::OnDraw(const QRect& rect)
{
    const QRect clip = rect.intersected(ClientRecordRect());
    if (clip.isEmpty()) {
        return;
    }
    const QRect pending = PendingInClip(clip);
    if (!pending.isEmpty()) {
        tArtistView::OnDraw(clip);
        SubtractPending(pending);
    }
    if (!m_buffers.empty()) {
        CopyLayers(clip, false);
    }
}

void tBufferedArtistView::AddPending(const QRect& rect)
{
    const QRect clipped = rect.intersected(ClientRecordRect());
    if (clipped.isEmpty()) {
        return;
    }
    m_pendingRect = m_pendingRect.isEmpty() ? clipped : m_pendingRect.united(clipped);
}

void tBufferedArtistView::SubtractPending(const QRect& rect)
{
    const QRect cut = m_pendingRect.intersected(rect);
    if (cut.isEmpty()) {
        return;
    }
    if (cut == m_pendingRect) {
        m_pendingRect = QRect();
        return;
    }
    const QRect& p = m_pendingRect;
    // What remains is a rectangle only when the cut spans the pending
    // rectangle one way and lies at one of its ends the other way.
    if (cut.left() == p.left() && cut.right() == p.right()) {
        if (cut.top() == p.top()) {
            m_pendingRect.setTop(cut.bottom() + 1);
        } else if (cut.bottom() == p.bottom()) {
            m_pendingRect.setBottom(cut.top() - 1);
        }
    } else if (cut.top() == p.top() && cut.bottom() == p.bottom()) {
        if (cut.left() == p.left()) {
            m_pendingRect.setLeft(cut.right() + 1);
        } else if (cut.right() == p.right()) {
            m_pendingRect.setRight(cut.left() - 1);
        }
    }
}

QRect tBufferedArtistView::PendingInClip(const QRect& clip) const
{
    return clip.intersected(m_pendingRect);
}

void tBufferedArtistView::MarkAllPending()
{
    const QRect client = ClientRecordRect();
    m_pendingRect = client.isEmpty() ? QRect() : client;
}

tBitmap* tBufferedArtistView::AcquireBuffer(int index)
{
    if (index < 0 || index >= BufferCount()) {
        return nullptr;
    }
    return m_buffers[static_cast<std::size_t>(index)]->Acquire();
}

void tBufferedArtistView::ReleaseBuffer(int index)
{
    if (index < 0 || index >= BufferCount()) {
        return;
    }
    m_buffers[static_cast<std::size_t>(index)]->Release();
}

void tBufferedArtistView::ShowBuffer(int index, const plat::RECT& rect)
{
    if (index < 0 || index >= BufferCount() || rect.IsEmpty()) {
        return;
    }
    tLayerBuffer& buffer = *m_buffers[static_cast<std::size_t>(index)];
    const tBitmap* bitmap = buffer.GetHeld();
    if (bitmap == nullptr || !bitmap->GetHandle()) {
        return;
    }
    const QImage& image = bitmap->GetHandle()->image;
    const std::scoped_lock lock(buffer.shownLock);
    if (!SameRgb32(image, buffer.shown)) {
        return;
    }
    const QRect area = QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top)
                           .intersected(image.rect());
    if (!area.isEmpty()) {
        CopyRows(buffer.shown, image, area);
    }
}

void tBufferedArtistView::FlushRect(plat::RECT* rect)
{
    if (rect == nullptr || rect->IsEmpty()) {
        return;
    }
    const QRect area =
        QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top)
            .intersected(ClientRecordRect());
    if (area.isEmpty()) {
        return;
    }
    CopyLayers(area, true);
    *rect = {};
}

void tBufferedArtistView::CopyLayers(const QRect& rect, bool post)
{
    if (rect.isEmpty() || m_buffers.empty()) {
        return;
    }
    const std::shared_ptr<plat::WindowSurface> surface = GetWindow().GetSurface();
    if (!surface) {
        return;
    }
    std::vector<std::unique_lock<std::mutex>> shown;
    shown.reserve(m_buffers.size());
    for (const std::unique_ptr<tLayerBuffer>& buffer : m_buffers) {
        shown.emplace_back(buffer->shownLock);
    }
    const QImage& bottom = m_buffers.front()->shown;
    if (bottom.isNull() || bottom.format() != QImage::Format_RGB32) {
        return;
    }
    const QRect area = rect.adjusted(-1, -1, 1, 1).intersected(bottom.rect());
    const QRgb window = WindowColour();
    surface->ComposeFront(
        bottom.size(), window, area,
        [&](QImage& front, const QRect& composed) {
            CopyRows(front, bottom, composed);
            for (std::size_t i = 1; i < m_buffers.size(); ++i) {
                const QImage& layer = m_buffers[i]->shown;
                if (SameRgb32(layer, bottom)) {
                    CopyMasked(front, layer, composed, window);
                }
            }
        },
        post);
}
