/*
 * Prepares and writes an export of the items in a rectangle, in two passes over the index.
 * CollectExportTables gathers the distinct layers and bitmap symbol styles into the caller's
 * vectors; ExportItems then takes those two tables back and hands them, with the output and the
 * index transform, to each item in a shared context. Each pass takes the list's lock for itself,
 * so the tables describe the items as they were during the first pass.
 */
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/paint/BitmapSymbolStyle.h"

#include <algorithm>

// The display list's side of writing its items as a fast backdrop file:
// the tables the records refer to, and the walk that has each item write.

namespace {

// An item without a layer is never hidden, and without a port or with onlyVisible false nothing
// is.
bool IsHiddenIn(const tItem& item, const tPortView* port, bool onlyVisible)
{
    return port != nullptr && onlyVisible && item.GetLayer() != nullptr
           && !item.GetLayer()->IsVisibleInPort(port);
}

template <class T>
bool Holds(const std::vector<T*>& table, const T* entry)
{
    return std::find(table.begin(), table.end(), entry) != table.end();
}

}  // namespace

void tDisplayList::CollectItemLayer(tLayer* layer,
                                    std::vector<tLayer*>& layers,
                                    std::vector<QString>& names,
                                    std::vector<tExtents>& extents,
                                    std::vector<std::int32_t>& userValues)
{
    // The file counts its layers in a byte: a further layer is not listed,
    // and its objects say so (index 255).
    if (layer == nullptr || layers.size() >= kMaxExportLayers || Holds(layers, layer)) {
        return;
    }
    // The four vectors grow together, so one position means the same layer in each. With at most
    // 255 entries the positions run from 0 to 254, which keeps 255 free for unlisted layers.
    names.push_back(layer->GetName());
    // Layer extents are current only while they are kept; otherwise every layer gets the bounds of
    // the whole index, which may be wider than its own items.
    extents.push_back(m_keepLayerExtents ? layer->GetExtents() : GetExtents(false));
    layers.push_back(layer);
    userValues.push_back(layer->GetUserValue());
}

void tDisplayList::CollectItemBitmapStyle(tItem& item, std::vector<tBitmapSymbolStyle*>& bitmaps)
{
    const std::uint16_t type = item.GetType();
    tStyle* symbol = item.GetSymbolStyle();
    // The style's type has to be checked before the cast below, which does no check of its own.
    if ((type != 11 && type != 12) || symbol == nullptr
        || symbol->GetType() != kBitmapSymbolStyle) {
        return;
    }
    auto* style = static_cast<tBitmapSymbolStyle*>(symbol);
    if (bitmaps.size() < kMaxExportBitmaps && !Holds(bitmaps, style)) {
        bitmaps.push_back(style);
    }
}

std::size_t tDisplayList::CollectExportTables(std::vector<tLayer*>& layers,
                                              std::vector<QString>& names,
                                              std::vector<tExtents>& extents,
                                              std::vector<std::int32_t>& userValues,
                                              std::vector<tBitmapSymbolStyle*>& bitmaps,
                                              const tExtents& rect,
                                              const tPortView* port,
                                              bool onlyVisible)
{
    const tListLock lock(*this);
    std::size_t count = 0;
    std::unique_ptr<tRangeIterator> walk = m_index->IteratorForExtents(rect, nullptr, nullptr);
    for (void* current = walk->Current(); current != nullptr; current = walk->Advance()) {
        auto* item = static_cast<tItem*>(current);
        if (IsHiddenIn(*item, port, onlyVisible)) {
            // A hidden item adds neither its layer nor its style, and is left out of the count.
            continue;
        }
        CollectItemLayer(item->GetLayer(), layers, names, extents, userValues);
        CollectItemBitmapStyle(*item, bitmaps);
        ++count;
    }
    return count;
}

bool tDisplayList::ExportItems(QIODevice& output,
                               const tExtents& rect,
                               tExportProgress progress,
                               void* progressData,
                               const tPortView* port,
                               bool onlyVisible,
                               const std::vector<tLayer*>& layers,
                               const std::vector<tBitmapSymbolStyle*>& bitmaps,
                               std::uint32_t* recordCount)
{
    const tListLock lock(*this);
    // The walk goes through an index of range queries; another kind of
    // index is copied into a temporary one first.
    const tItemCollection* index = m_index.get();
    std::unique_ptr<tSpatialIndex> temporary;
    {
        // The probe is made only to learn whether this index answers range queries; its scope ends
        // before the walk starts.
        const std::unique_ptr<tIndexQuery> probe = m_index->MakeQuery(rect, nullptr, nullptr);
        if (probe == nullptr || probe->QueryType(tIndexQuery::kRangeQueryType) == nullptr) {
            temporary = std::make_unique<tSpatialIndex>();
            IndexItemsInto(*temporary);
            index = temporary.get();
        }
    }
    tExportContext context;
    context.output = &output;
    context.filterPort = port;
    context.onlyVisible = onlyVisible;
    context.layers = &layers;
    context.bitmaps = &bitmaps;
    context.transform = &GetIndexTransform();
    context.recordCount = recordCount;
    context.progress = progress;
    context.progressData = progressData;
    bool complete = true;
    {
        // This scope destroys the walk before the temporary index it runs over is emptied.
        std::unique_ptr<tRangeIterator> walk = index->IteratorForExtents(rect, nullptr, nullptr);
        std::uint32_t number = 0;
        for (void* current = walk->Current(); current != nullptr; current = walk->Advance()) {
            // Asked before each item with the number already finished, so the first call gets 0,
            // and a nonzero answer leaves the current item unwritten.
            if (progress != nullptr && progress(progressData, number, 0.0) != 0) {
                complete = false;
                break;
            }
            context.itemNumber = number;
            static_cast<tItem*>(current)->WriteFastBackdrop(context);
            if (context.failed) {
                complete = false;
                break;
            }
            // Numbers count each item walked: items of hidden layers are not skipped here, the
            // context only passes on the port and the flag.
            ++number;
        }
    }
    if (temporary) {
        temporary->Clear();
    }
    return complete;
}
