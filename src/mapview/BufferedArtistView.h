#pragma once

#include "graphics/paint/ImageStack.h"
#include "mapview/ArtistView.h"
#include "mapview/SecondsClock.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class tBitmap;
class tPalette;

/// One off-screen layer of a buffered artist view: the bitmap its drawing
/// thread draws into, held under its lock from a port's attach to its
/// detach, and the shown copy the window is composed from, under a short
/// lock of its own.
class tLayerBuffer
{
public:
    tLayerBuffer();
    ~tLayerBuffer();
    tLayerBuffer(const tLayerBuffer&) = delete;
    tLayerBuffer& operator=(const tLayerBuffer&) = delete;

    /// Deletes the current bitmap and takes the given one (the caller's
    /// pointer becomes null), whose pixels no image drew. The caller holds
    /// the buffer.
    void SetBitmap(std::unique_ptr<tBitmap>& bitmap);
    /// Takes the lock (without time-out) and answers the bitmap, null
    /// without one.
    tBitmap* Acquire();
    /// The same on the user-interface thread, which touches a buffer only
    /// while no drawing thread can hold it: the lock must be free.
    tBitmap* AcquireFree();
    void Release();
    [[nodiscard]] bool IsInUse() const { return m_inUse.load(); }
    /// The bitmap, for the one who holds the buffer.
    [[nodiscard]] tBitmap* GetHeld() const { return m_bitmap.get(); }
    /// Whether the whole bitmap is in that colour: true from the making of
    /// a bitmap in it, or an erase of all of it, to the next Acquire (a
    /// drawing thread's, which may draw). For the one who holds the buffer.
    [[nodiscard]] bool IsBlankIn(QRgb colour) const { return m_blank == colour; }
    void SetBlank(std::optional<QRgb> colour) { m_blank = colour; }
    /// Which image drew each pixel, for the one who holds the buffer: the
    /// images that share it stack by their layers' order.
    [[nodiscard]] tImageStack& GetImageStack() { return m_images; }

    /// The shown copy and its lock; null without a bitmap.
    std::mutex shownLock;
    QImage shown;
    /// The colour the whole shown copy is in, unset when it shows more
    /// (guarded by shownLock): a layer in the window colour alone adds
    /// nothing to the window's picture, and an erase leaves it as it is.
    std::optional<QRgb> shownBlank;

private:
    std::unique_ptr<tBitmap> m_bitmap;
    std::optional<QRgb> m_blank;  // for the holder
    tImageStack m_images;         // for the holder
    std::mutex m_lock;
    std::unique_lock<std::mutex> m_hold;  // owns m_lock from Acquire to Release
    std::atomic<bool> m_inUse{false};
};

/// The artist view the program's windows use: its artists draw, on their
/// drawing threads, into off-screen buffers of the client size (buffer 0,
/// the data, on top; the backgrounds' buffers under it), and the window shows the composition of
/// the buffers' shown copies, so that a paint never waits for the data. Only the part of the window
/// marked pending is drawn again by the artists; the rest is shown as the buffers hold it.
///
/// A buffered layer port shows what it drew by copying its rectangle into
/// its buffer's shown copy and composing the shown copies into the
/// window's picture (buffer 0 plain, each further buffer only where what
/// lies above it is still the window colour), then asks the window for one
/// update.
///
/// The user-interface thread touches a buffer (erase, resize) only while
/// it holds the artists, so that no drawing thread is between a port's
/// attach and detach then. Lock order: the artists' locks in layer order, a
/// buffer, the shown copies by index, the window's picture.
///
/// Over a window that retries owed work (the program's), a resize or a
/// paint never waits for an artist that is drawing: it holds the artists
/// only by TryLockArtists. While one draws an item, the resize of the ports
/// and buffers and the paint's erase and drawing of the pending area are
/// owed, and the window is asked to retry (RetryLater); the drawing thread
/// stops after its item, and RetryOwedWork does them. Over another window
/// they wait for the artists.
///
/// The user-interface thread never waits for a shown copy: when a drawing
/// thread holds one while the window paints, the area is left owed to that
/// thread, which composes it (and asks for an update) once it lets the
/// shown copies go. After a resize the shown copies keep the old picture,
/// cut to the window, until a layer's first drawing at the new size ends
/// or first shows: the resize copies no image. Then that layer's shown copy
/// is its whole buffer and the whole window is composed again.
class tBufferedArtistView : public tArtistView
{
public:
    /// Buffers and their shown copies larger than this a side are not made.
    static constexpr int kMaxBufferSide = 16384;

    tBufferedArtistView(tArtistViewWindow& window, int bufferCount);
    ~tBufferedArtistView() override;
    tBufferedArtistView(const tBufferedArtistView&) = delete;
    tBufferedArtistView& operator=(const tBufferedArtistView&) = delete;

    /// An overlay artist gets a view port (it draws over the window);
    /// another a buffered layer port for buffer 0.
    void AddArtist(tArtist* artist, int order) override;
    /// The artist view's; then each buffered layer port learns its layer's
    /// place, by which the images of a shared buffer stack.
    void InsertArtist(tArtist* artist, tPort*& port, int order) override;
    void RemoveArtist(tArtist* artist) override;
    /// The artist view's; a change marks the whole client pending.
    bool ApplyViewTransform() override;
    /// The client record takes the new size and the whole client becomes
    /// pending; then, once the artists are held (at once unless one is
    /// drawing, else owed), the artist view's size handling, and every
    /// buffer gets a bitmap of the new size (none for a side of 0 or above
    /// kMaxBufferSide). The shown copies keep their pictures (a buffer's
    /// first is made in the window colour; a buffer without a bitmap has
    /// none).
    void OnSize(int width, int height) override;
    /// The pending part of the rectangle, in every buffer and its shown
    /// copy, in the window colour, once the artists are held (owed while
    /// one draws); a shown copy of the size before a resize keeps its
    /// picture.
    void EraseBackground(const QRect& rect) override;
    /// The artists draw the pending part of the rectangle again (which is
    /// no longer pending), once they are held; while one draws, the
    /// rectangle is owed and painted again after RetryOwedWork held them.
    /// The buffers are composed into the window's picture over the
    /// rectangle, or, while a drawing thread holds a shown copy, by that
    /// thread once it lets it go.
    void OnDraw(const QRect& rect) override;
    /// The owed resize and erase are done, and the owed paint asked of the
    /// window (erased and drawn again), when the artists can be held
    /// without waiting; else the window is asked to retry once more.
    void RetryOwedWork() override;
    /// The owed resize, waiting for the artists (as the view change that
    /// asks for it does).
    void SettleSize() override;
    /// Whether a resize, erase or paint waits for RetryOwedWork.
    [[nodiscard]] bool HasOwedWork() const;

    [[nodiscard]] int BufferCount() const { return static_cast<int>(m_buffers.size()); }
    /// The clock the ports made here read.
    void SetSecondsClock(tSecondsClock clock) { m_clock = std::move(clock); }
    [[nodiscard]] const tSecondsClock& GetSecondsClock() const { return m_clock; }

    void SetPalette(const tPalette* palette) { m_palette = palette; }
    [[nodiscard]] const tPalette* GetPalette() const { return m_palette; }
    /// With a palette, the whole window is shown again.
    void RedrawIfPalette();

    /// The client size record, which any thread reads; UpdateClientRect
    /// reads the window's client size into it (user-interface thread).
    [[nodiscard]] QSize GetClientRecord() const;
    void UpdateClientRect();

    /// The rectangle, clipped to the client, joins the pending one.
    void AddPending(const QRect& rect);
    /// The pending rectangle loses the rectangle when what remains is a
    /// rectangle; otherwise it stays as it is.
    void SubtractPending(const QRect& rect);
    /// The clip rectangle within the pending one.
    [[nodiscard]] QRect PendingInClip(const QRect& clip) const;
    void MarkAllPending();
    [[nodiscard]] QRect GetPendingRect() const { return m_pendingRect; }

    /// Holds the buffer and answers its bitmap; null without one (an index
    /// out of range takes no lock). Drawing threads, through their ports.
    tBitmap* AcquireBuffer(int index);
    void ReleaseBuffer(int index);
    /// The image record of a buffer, for the one who holds it; null for an
    /// index out of range.
    [[nodiscard]] tImageStack* GetHeldImageStack(int index);
    /// Copies the rectangle of the held buffer into its shown copy. A shown
    /// copy of another size (the picture before a resize) becomes a copy
    /// of the whole buffer instead, also for an empty rectangle, and the
    /// whole client is owed to the next composition (FlushRect, CopyLayers),
    /// so that nothing of the old picture stays beside the new drawing:
    /// true then.
    bool ShowBuffer(int index, const plat::RECT& rect);
    /// The rectangle, clipped to the client, of the shown copies into the
    /// window's picture, and the window is asked for an update; then the
    /// rectangle is empty. For an empty rectangle or one outside the
    /// client (which stays as it was) only what is owed. Any thread.
    virtual void FlushRect(plat::RECT* rect);
    /// Composes the shown copies into the window's picture over the
    /// rectangle, waiting for them; with `post` the window is asked for an
    /// update. Any area owed by the user-interface thread is composed with
    /// it. A shown copy of another size than the client is cut to it.
    void CopyLayers(const QRect& rect, bool post);
    /// The same without waiting: when a shown copy is held, the rectangle
    /// is owed to its holder and false is answered.
    bool TryCopyLayers(const QRect& rect);
    /// The area owed to the holder of the shown copies; empty when none.
    [[nodiscard]] QRect GetOwedRect() const;
    /// Whether another thread holds a shown copy at this moment; for
    /// inspection.
    [[nodiscard]] bool IsShownCopyHeld();
    /// The pixels of buffers and shown copies erased and of shown copies
    /// composed into the window's picture so far: what the view's fixed
    /// costs grow with. A layer that holds nothing but the window colour
    /// is neither erased nor composed. For inspection.
    [[nodiscard]] std::int64_t GetLayerPixelsTouched() const { return m_layerPixels.load(); }

    /// A bitmap of that size in the window colour; null for a side of 0 or
    /// above kMaxBufferSide, or without memory.
    [[nodiscard]] static std::unique_ptr<tBitmap> MakeBufferBitmap(int width, int height);
    /// Paints the rectangle of the image in the window colour.
    static void FillWindowColour(QImage& image, const QRect& rect);

protected:
    /// The artist view's size handling (transform and ports), with the
    /// artists held: at once from OnSize, or later when the resize was owed
    /// while an artist drew. A view that keeps something through a size
    /// change does it here, where the transform still has the size before.
    virtual void ResizeView(int width, int height);

private:
    [[nodiscard]] QRect ClientRecordRect() const;
    /// Tells each buffered layer port its layer's place in the list.
    void NumberLayers();
    /// TryLockArtists, then the owed resize and erase; without the artists,
    /// the window is asked to retry and false is answered.
    [[nodiscard]] bool HoldArtists();
    /// The owed resize, if any, with the artists held.
    void ResizeOwed();
    /// The buffers at the new size, with the artists held.
    void ResizeHeld(QSize size);
    /// The pending part of the rectangle erased, with the artists held.
    void EraseHeld(const QRect& rect);
    /// Composes the rectangle with the shown copies held.
    void ComposeHeld(const QRect& rect, bool post);
    /// Takes the owed area, empty when none.
    [[nodiscard]] QRect TakeOwed();

    std::vector<std::unique_ptr<tLayerBuffer>> m_buffers;
    const tPalette* m_palette = nullptr;  // not owned
    QRect m_pendingRect;                  // user-interface thread
    std::optional<QSize> m_sizeOwed;      // user-interface thread
    QRect m_eraseOwed;                    // user-interface thread
    QRect m_paintOwed;                    // user-interface thread
    mutable std::mutex m_owedLock;
    QRect m_owedRect;  // guarded by m_owedLock
    mutable std::mutex m_clientLock;
    QSize m_clientRecord;  // guarded by m_clientLock
    tSecondsClock m_clock = SteadySeconds;
    std::atomic<std::int64_t> m_layerPixels{0};
};
