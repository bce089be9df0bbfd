#include "mapview/BufferedArtistView.h"

#include "graphics/displaylist/Artist.h"
#include "graphics/paint/Bitmap.h"
#include "mapview/ArtistLayer.h"
#include "mapview/BufferedLayerPort.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/ImageRows.h"
#include "platform/gdi/SysColors.h"

#include <QPainter>

#include <algorithm>
#include <cassert>
#include <utility>

namespace {

QRgb WindowColour()
{
    return plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindow));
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

bool IsRgb32(const QImage& image)
{
    return !image.isNull() && image.format() == QImage::Format_RGB32;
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
    m_images.Reset();
}

tBitmap* tLayerBuffer::Acquire()
{
    std::unique_lock hold(m_lock);
    m_hold = std::move(hold);
    m_inUse.store(true);
    // A drawing thread may draw into it from now on.
    m_blank.reset();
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

void tBufferedArtistView::InsertArtist(tArtist* artist, tPort*& port, int order)
{
    tArtistView::InsertArtist(artist, port, order);
    NumberLayers();
}

void tBufferedArtistView::RemoveArtist(tArtist* artist)
{
    tArtistView::RemoveArtist(artist);
    NumberLayers();
}

void tBufferedArtistView::NumberLayers()
{
    for (int i = 0; i < LayerCount(); ++i) {
        const tRefHandle<tPort> port = GetLayer(i)->GetPort();
        if (auto* buffered = dynamic_cast<tBufferedLayerPort*>(port.Get())) {
            buffered->SetLayerPlace(i);
        }
    }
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
    UpdateClientRect();
    m_sizeOwed = QSize(width, height);
    if (HoldArtists()) {
        UnlockArtists();
    }
    AddPending(QRect(0, 0, width, height));
}

bool tBufferedArtistView::HoldArtists()
{
    // An artist inside an item would keep the user-interface thread for as
    // long as the item takes (an internet map's picture, stretched to the
    // window): what needs the artists waits instead. A failed try leaves
    // the drawing thread stopped after its item until the next try, so
    // only a window that retries is given one.
    if (!GetWindow().RetriesOwedWork()) {
        LockArtists();
    } else if (!TryLockArtists()) {
        GetWindow().RetryLater();
        return false;
    }
    ResizeOwed();
    if (!m_eraseOwed.isEmpty()) {
        EraseHeld(std::exchange(m_eraseOwed, QRect()));
    }
    return true;
}

void tBufferedArtistView::SettleSize()
{
    if (!m_sizeOwed) {
        return;
    }
    LockArtists();
    ResizeOwed();
    UnlockArtists();
}

void tBufferedArtistView::ResizeOwed()
{
    if (const std::optional<QSize> size = std::exchange(m_sizeOwed, std::nullopt)) {
        ResizeHeld(*size);
    }
}

void tBufferedArtistView::ResizeView(int width, int height)
{
    tArtistView::OnSize(width, height);
}

bool tBufferedArtistView::HasOwedWork() const
{
    return m_sizeOwed.has_value() || !m_eraseOwed.isEmpty() || !m_paintOwed.isEmpty();
}

void tBufferedArtistView::RetryOwedWork()
{
    if (!HasOwedWork() || !HoldArtists()) {
        return;
    }
    UnlockArtists();
    const QRect paint = std::exchange(m_paintOwed, QRect());
    if (!paint.isEmpty()) {
        GetWindow().Invalidate(paint, true);
    }
}

void tBufferedArtistView::ResizeHeld(QSize size)
{
    const int width = size.width();
    const int height = size.height();
    // The artists are held (their locks are recursive): nothing here waits.
    ResizeView(width, height);
    // No drawing thread is between a port's attach and detach meanwhile.
    // The shown copies keep the picture until the new drawings show (the
    // window shows them cut): only a buffer's first shown copy is made here,
    // in the window colour, and a buffer without a bitmap shows nothing.
    const QRgb window = WindowColour();
    for (const std::unique_ptr<tLayerBuffer>& buffer : m_buffers) {
        (void)buffer->AcquireFree();
        std::unique_ptr<tBitmap> bitmap = MakeBufferBitmap(width, height);
        const bool made = bitmap != nullptr;
        buffer->SetBitmap(bitmap);
        buffer->SetBlank(made ? std::optional<QRgb>(window) : std::nullopt);
        buffer->Release();
        const std::scoped_lock lock(buffer->shownLock);
        if (!made) {
            buffer->shown = QImage();
            buffer->shownBlank.reset();
        } else if (buffer->shown.isNull()) {
            buffer->shown = QImage(width, height, QImage::Format_RGB32);
            buffer->shown.fill(window);
            buffer->shownBlank = window;
        }
    }
}

void tBufferedArtistView::EraseBackground(const QRect& rect)
{
    const QRect area = PendingInClip(rect);
    if (area.isEmpty()) {
        return;
    }
    if (!HoldArtists()) {
        m_eraseOwed = m_eraseOwed.isEmpty() ? area : m_eraseOwed.united(area);
        return;
    }
    EraseHeld(area);
    UnlockArtists();
}

void tBufferedArtistView::EraseHeld(const QRect& rect)
{
    const QRect area = PendingInClip(rect);
    if (area.isEmpty()) {
        return;
    }
    // A bitmap or shown copy in the window colour alone (a layer nothing
    // drew into since) is left as it is: erasing it changes no pixel.
    const QRgb window = WindowColour();
    const auto erase = [this, &area, window](QImage& image, std::optional<QRgb>& blank) {
        if (blank == window) {
            return;
        }
        const QRect erased = area.intersected(image.rect());
        FillWindowColour(image, erased);
        m_layerPixels += static_cast<std::int64_t>(erased.width()) * erased.height();
        if (erased == image.rect()) {
            blank = window;
        }
    };
    for (const std::unique_ptr<tLayerBuffer>& buffer : m_buffers) {
        tBitmap* bitmap = buffer->AcquireFree();
        QSize size;
        if (bitmap != nullptr && bitmap->GetHandle()) {
            QImage& image = bitmap->GetHandle()->image;
            std::optional<QRgb> blank;
            if (buffer->IsBlankIn(window)) {
                blank = window;
            }
            erase(image, blank);
            buffer->SetBlank(blank);
            buffer->GetImageStack().Forget(area);
            size = image.size();
        }
        {
            const std::scoped_lock lock(buffer->shownLock);
            if (buffer->shown.size() == size) {
                erase(buffer->shown, buffer->shownBlank);
            }
        }
        buffer->Release();
    }
}

void tBufferedArtistView::OnDraw(const QRect& rect)
{
    const QRect clip = rect.intersected(ClientRecordRect());
    if (clip.isEmpty()) {
        return;
    }
    const QRect pending = PendingInClip(clip);
    if (!pending.isEmpty()) {
        if (HoldArtists()) {
            // Queuing takes each list's lock, which this thread holds.
            tArtistView::OnDraw(clip);
            SubtractPending(pending);
            UnlockArtists();
        } else {
            m_paintOwed = m_paintOwed.isEmpty() ? clip : m_paintOwed.united(clip);
        }
    }
    if (!m_buffers.empty()) {
        (void)TryCopyLayers(clip);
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

tImageStack* tBufferedArtistView::GetHeldImageStack(int index)
{
    if (index < 0 || index >= BufferCount()) {
        return nullptr;
    }
    return &m_buffers[static_cast<std::size_t>(index)]->GetImageStack();
}

void tBufferedArtistView::ReleaseBuffer(int index)
{
    if (index < 0 || index >= BufferCount()) {
        return;
    }
    m_buffers[static_cast<std::size_t>(index)]->Release();
}

bool tBufferedArtistView::ShowBuffer(int index, const plat::RECT& rect)
{
    if (index < 0 || index >= BufferCount()) {
        return false;
    }
    tLayerBuffer& buffer = *m_buffers[static_cast<std::size_t>(index)];
    const tBitmap* bitmap = buffer.GetHeld();
    if (bitmap == nullptr || !bitmap->GetHandle()) {
        return false;
    }
    const QImage& image = bitmap->GetHandle()->image;
    {
        const std::scoped_lock lock(buffer.shownLock);
        if (SameRgb32(image, buffer.shown)) {
            const QRect area =
                QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top)
                    .intersected(image.rect());
            if (!area.isEmpty()) {
                plat::CopyImageRows(buffer.shown, image, area);
                // Still all one colour only when the bitmap is.
                if (buffer.shownBlank && !buffer.IsBlankIn(*buffer.shownBlank)) {
                    buffer.shownBlank.reset();
                }
            }
            return false;
        }
        // The picture before a resize gives way to the new drawing: the
        // whole buffer, which holds all that was drawn at the new size (by
        // every port of the buffer), not only this rectangle, which would
        // leave the old picture beside it.
        buffer.shownBlank.reset();
        if (!IsRgb32(image)) {
            return false;
        }
        buffer.shown = image.copy();
        if (buffer.shown.isNull()) {
            return false;
        }
        if (buffer.IsBlankIn(WindowColour())) {
            buffer.shownBlank = WindowColour();
        }
    }
    // The window showed the old picture everywhere: all of it is composed
    // again by the next composition.
    const QRect client = ClientRecordRect();
    const std::scoped_lock lock(m_owedLock);
    m_owedRect = m_owedRect.isEmpty() ? client : m_owedRect.united(client);
    return true;
}

void tBufferedArtistView::FlushRect(plat::RECT* rect)
{
    if (rect == nullptr) {
        return;
    }
    if (rect->IsEmpty()) {
        // What is owed (a picture before a resize replaced) is still
        // composed.
        CopyLayers(QRect(), true);
        return;
    }
    const QRect area =
        QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top)
            .intersected(ClientRecordRect());
    if (area.isEmpty()) {
        // What the window left owed is still composed.
        CopyLayers(QRect(), true);
        return;
    }
    CopyLayers(area, true);
    *rect = {};
}

QRect tBufferedArtistView::GetOwedRect() const
{
    const std::scoped_lock lock(m_owedLock);
    return m_owedRect;
}

bool tBufferedArtistView::IsShownCopyHeld()
{
    return std::any_of(
        m_buffers.begin(), m_buffers.end(), [](const std::unique_ptr<tLayerBuffer>& buffer) {
            const std::unique_lock<std::mutex> lock(buffer->shownLock, std::try_to_lock);
            return !lock.owns_lock();
        });
}

QRect tBufferedArtistView::TakeOwed()
{
    const std::scoped_lock lock(m_owedLock);
    return std::exchange(m_owedRect, QRect());
}

void tBufferedArtistView::CopyLayers(const QRect& rect, bool post)
{
    if (m_buffers.empty()) {
        return;
    }
    QRect area = rect;
    for (;;) {
        const QRect owed = TakeOwed();
        if (!owed.isEmpty()) {
            // The window painted without it: it is shown by an update.
            area = area.isEmpty() ? owed : area.united(owed);
            post = true;
        }
        if (area.isEmpty()) {
            return;
        }
        {
            std::vector<std::unique_lock<std::mutex>> shown;
            shown.reserve(m_buffers.size());
            for (const std::unique_ptr<tLayerBuffer>& buffer : m_buffers) {
                shown.emplace_back(buffer->shownLock);
            }
            ComposeHeld(area, post);
        }
        // The window may have left an area owed while the copies were held.
        area = QRect();
    }
}

bool tBufferedArtistView::TryCopyLayers(const QRect& rect)
{
    if (rect.isEmpty() || m_buffers.empty()) {
        return true;
    }
    // Owed before the copies are tried: a drawing thread that holds one
    // now looks for owed areas after it lets them go, and finds this one.
    {
        const std::scoped_lock lock(m_owedLock);
        m_owedRect = m_owedRect.isEmpty() ? rect : m_owedRect.united(rect);
    }
    std::vector<std::unique_lock<std::mutex>> shown;
    shown.reserve(m_buffers.size());
    for (const std::unique_ptr<tLayerBuffer>& buffer : m_buffers) {
        std::unique_lock<std::mutex> lock(buffer->shownLock, std::try_to_lock);
        if (!lock.owns_lock()) {
            return false;
        }
        shown.push_back(std::move(lock));
    }
    const QRect owed = TakeOwed();
    if (!owed.isEmpty()) {
        // More than the painted rectangle was owed: shown by an update.
        ComposeHeld(owed, owed != rect);
    }
    return true;
}

void tBufferedArtistView::ComposeHeld(const QRect& rect, bool post)
{
    const std::shared_ptr<plat::WindowSurface> surface = GetWindow().GetSurface();
    if (!surface) {
        return;
    }
    const QImage& bottom = m_buffers.front()->shown;
    const QSize client = GetClientRecord();
    if (!IsRgb32(bottom) || client.isEmpty()) {
        return;
    }
    const QRect area = rect.adjusted(-1, -1, 1, 1).intersected(QRect(QPoint(0, 0), client));
    const QRgb window = WindowColour();
    surface->ComposeFront(
        client, window, area,
        [&](QImage& front, const QRect& composed) {
            // A shown copy of another size (before a resize) is cut to the
            // window; beyond it the window colour.
            const QRect inBottom = composed.intersected(bottom.rect());
            if (inBottom != composed) {
                FillWindowColour(front, composed);
            }
            if (!inBottom.isEmpty()) {
                plat::CopyImageRows(front, bottom, inBottom);
                m_layerPixels += static_cast<std::int64_t>(inBottom.width()) * inBottom.height();
            }
            for (std::size_t i = 1; i < m_buffers.size(); ++i) {
                // A layer in the window colour alone would change no pixel.
                if (m_buffers[i]->shownBlank == window) {
                    continue;
                }
                const QImage& layer = m_buffers[i]->shown;
                const QRect inLayer = composed.intersected(layer.rect());
                if (IsRgb32(layer) && !inLayer.isEmpty()) {
                    CopyMasked(front, layer, inLayer, window);
                    m_layerPixels += static_cast<std::int64_t>(inLayer.width()) * inLayer.height();
                }
            }
        },
        post);
}
