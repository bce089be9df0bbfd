#pragma once

#include "graphics/displaylist/DisplayListBase.h"
#include "graphics/displaylist/ExportContext.h"
#include "graphics/fastbackdrop/FastBackdropFile.h"
#include "graphics/fastbackdrop/FastBackdropPrimitiveList.h"
#include "graphics/fastbackdrop/FastBackdropPrimitives.h"
#include "graphics/geometry/Extents.h"
#include "platform/user/WindowHandle.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class tBitmap;
class tPortView;

/// The display list of a background read from a fast backdrop file: its
/// primitives in left-edge order, its layer table with a visibility flag
/// per layer, up to 16 ports, the bitmaps of its symbols and an optional
/// hook asked before each symbol is drawn. Its drawing thread
/// (tDrawingThread) draws one request at a time, the primitives of the
/// request's window, giving way to the lock between primitives and
/// resuming an interrupted request where it stopped.
///
/// The reader fills the list (CreatePrimitiveList, AddPrimitive,
/// SetLayerTable) before it is handed to its owner. Afterwards the
/// user-interface thread changes it only under the lock, as every method
/// here does; the drawing thread shares the symbol bitmaps as immutable
/// copies.
class tBackdropDisplayList : public tDisplayListBase
{
public:
    static constexpr int kPortSlots = 16;

    tBackdropDisplayList() = default;
    /// Drops the queued requests (the ports hear "cancelled"). The drawing
    /// thread has stopped.
    ~tBackdropDisplayList() override;
    tBackdropDisplayList(const tBackdropDisplayList&) = delete;
    tBackdropDisplayList& operator=(const tBackdropDisplayList&) = delete;

    /// The first free slot takes the view; its window hears of its drawing.
    /// False when all 16 are taken.
    [[nodiscard]] bool AttachPort(tPortView* port, plat::HWND window);
    /// Frees the port's slot, drops its requests (its window hears
    /// "cancelled" when drawing was open) and forgets its window. An
    /// unknown port changes nothing.
    void DetachPort(tPortView* port);
    /// Queues a request for the port's primitives in the extent; with
    /// `replace` the port's waiting requests are dropped first.
    void QueueDraw(tPortView* port, const tExtents& extent, bool replace);
    /// Drops the port's requests (null: every request); a port whose
    /// drawing was open hears "cancelled".
    void CancelRequests(tPortView* port);
    /// The primitives of the extent drawn at once into the port on the
    /// calling thread under the lock, without interruption and without
    /// telling the port's window: printing draws this way.
    void DrawPortNow(tPortView* port, const tExtents& extent);

    [[nodiscard]] std::uint32_t GetObjectCount();
    [[nodiscard]] double GetLargestWidth();
    /// Appends every primitive, in left-edge order (also those a file's
    /// extent leaves out).
    /// The pointers stay the list's and are used under its lock.
    void CollectAll(std::vector<tFBKPrimitive*>& primitives);
    /// With `useLayers` the union of the layer extents (empty without
    /// layers); else the extent of the file.
    [[nodiscard]] tExtents GetExtent(bool useLayers);
    /// The union of the extents of the visible listed layers.
    [[nodiscard]] tExtents GetVisibleExtent();

    [[nodiscard]] std::uint8_t IsLayerVisible(std::uint8_t index);
    void SetLayerVisible(std::uint8_t index, bool visible);
    [[nodiscard]] std::uint8_t GetLayerCount();
    /// Empty, the zero rectangle and 0 for an index not below the count.
    [[nodiscard]] QString GetLayerName(std::uint8_t index);
    [[nodiscard]] tExtents GetLayerExtent(std::uint8_t index);
    [[nodiscard]] std::uint32_t GetLayerUserValue(std::uint8_t index);
    void SetLayerExtent(std::uint8_t index, const tExtents& extent);

    /// Gives the line attributes to every primitive of the layer that takes
    /// them (display mode 1 for markers plus 2 for the outline). A call
    /// with the values last applied to the layer returns at once. Answers
    /// how many primitives changed.
    std::size_t SetLayerLineStyle(std::uint8_t layer,
                                  std::uint8_t colour,
                                  std::uint8_t width,
                                  std::uint8_t pattern,
                                  std::uint8_t markerShape,
                                  std::uint8_t markerSize,
                                  std::uint8_t markerColour,
                                  bool showMarkers,
                                  bool showOutline);
    /// The same for the filled primitives, with the fill: solid, else the
    /// hatch kind when hatched, else none.
    std::size_t SetLayerAreaStyle(std::uint8_t layer,
                                  std::uint8_t colour,
                                  std::uint8_t width,
                                  std::uint8_t pattern,
                                  std::uint8_t fillColour,
                                  bool solid,
                                  bool hatched,
                                  std::uint8_t hatchKind,
                                  std::uint8_t markerShape,
                                  std::uint8_t markerSize,
                                  std::uint8_t markerColour,
                                  bool showMarkers,
                                  bool showOutline);
    /// The bitmap of the symbol index that the layer's first symbol uses;
    /// its width and height are the symbol's size, the hot spot falls on
    /// each anchor. Lower indexes without a bitmap get white 1 by 1
    /// bitmaps. False when no symbol is on the layer or the bitmap
    /// cannot be copied.
    bool SetLayerSymbolBitmap(std::uint8_t layer,
                              const tBitmap& bitmap,
                              std::uint16_t hotSpotX,
                              std::uint16_t hotSpotY,
                              const tColor& transparent);
    /// The hook symbols ask before they draw; null for none.
    void SetSymbolDrawHook(tFbkSymbolHook hook, void* user);
    /// The symbol table's entries, for inspection.
    [[nodiscard]] std::vector<tFbkSymbolEntry> GetSymbolEntries();

    // The reader's services.

    /// A new, empty primitive list for the file's extent, count and largest
    /// width, in place of any earlier one.
    void CreatePrimitiveList(const tExtents& extent, std::uint32_t count, double largestWidth);
    /// Appends the primitive in file order; the list owns it. Ignored
    /// before CreatePrimitiveList.
    void AddPrimitive(std::unique_ptr<tFBKPrimitive> primitive);
    /// The file's layer table, at most 255 entries (more are cut).
    void SetLayerTable(std::vector<tFbkLayerEntry> layers);

    // The writer's services.

    /// Copies the layer table (names, extents, user values) and the symbol
    /// entries into the vectors, and the file's extent; answers the number
    /// of primitives.
    std::uint32_t PrepareWrite(std::vector<QByteArray>& names,
                               std::vector<tExtents>& extents,
                               std::vector<std::uint32_t>& userValues,
                               std::vector<tFbkSymbolEntry>& symbols,
                               tExtents& extent);
    /// Under the lock, every primitive of the extent in left-edge order
    /// writes its record; the progress, when given, is asked before each
    /// and stops the walk with a non-zero answer. With a filter port and
    /// `filterFlag`, primitives of hidden layers are not written. Counts
    /// the records written into `recordCount` (when given). False when the
    /// walk was stopped or the device refused bytes.
    [[nodiscard]] bool WritePrimitives(QIODevice& file,
                                       const tExtents& extent,
                                       tExportProgress progress,
                                       void* user,
                                       const tPortView* filterPort,
                                       bool filterFlag,
                                       std::uint32_t* recordCount);

    /// After a conversion of the coordinates: the file's extent and the
    /// largest width.
    void SetBounds(const tExtents& extent, double largestWidth);
    /// After the order of the left edges or the widths changed (a file out
    /// of order, a conversion of the coordinates): sorts the primitives
    /// stably by left edge, takes the largest width from them (at least
    /// `atLeast`) and gives each waiting request a fresh window query that
    /// starts over, so that no range query misses a primitive.
    void Reorder(double atLeast);

private:
    /// The values a layer style call gave, remembered per layer.
    struct tStyleValues
    {
        std::array<std::uint8_t, 9> bytes{};
        bool operator==(const tStyleValues&) const = default;
    };

    [[nodiscard]] int FindSlot(const tPortView* port) const;
    /// The drawing loop's walk over the primitives (none before the reader
    /// filled the list), and its drawing of one primitive.
    [[nodiscard]] std::unique_ptr<tRangeIterator> WalkRequest(const tIndexQuery& query) override;
    void DrawRequestItem(const tDrawRequest& request, void* item) override;
    [[nodiscard]] tFbkDrawContext DrawContext() const;
    [[nodiscard]] std::unique_ptr<tRangeIterator> WalkAll() const;

    std::array<tPortView*, kPortSlots> m_ports{};
    std::uint16_t m_portMask = 0;
    tFbkLayerVisibility m_visibility = [] {
        tFbkLayerVisibility all{};
        all.fill(1);
        return all;
    }();
    std::unique_ptr<tFbkSymbolTable> m_symbols;
    tFbkSymbolHook m_hook = nullptr;
    void* m_hookUser = nullptr;
    std::unique_ptr<tFBKPrimitiveList> m_primitives;
    std::vector<tFbkLayerEntry> m_layers;
    std::array<std::optional<tStyleValues>, 256> m_lineStyles{};
    std::array<std::optional<tStyleValues>, 256> m_areaStyles{};
};
