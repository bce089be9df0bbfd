#pragma once

#include <QIODevice>

#include <cstddef>
#include <cstdint>
#include <vector>

class tBitmapSymbolStyle;
class tLayer;
class tPortView;
class tViewTransform;

/// The progress of an export: called before item `index` (counting from
/// 0) with the caller's data and a `share` of 0, and within an item of many
/// records with the share of it written so far (below 1); a non-zero
/// answer stops the export.
using tExportProgress = int (*)(void* data, std::uint32_t index, double share);

/// What every item is handed when it writes its fast backdrop record: the
/// output, the port whose visible layers filter the items (null: none),
/// whether only those layers are written, the tables of layers and bitmap
/// symbol styles the records refer to by position, the transform the
/// extents are taken through, the count of records written, raised by
/// one per record, and whether a write failed: the first failure ends the
/// export, an item's further records included. An item of many records
/// asks the progress again every kRecordsPerAsk records, with its own
/// number; a stop ends the export as a failure does.
class tExportContext
{
public:
    /// A line of a million points is 250 records of 4000: its writing
    /// asks every 64,000 points.
    static constexpr std::uint32_t kRecordsPerAsk = 16;

    QIODevice* output = nullptr;
    const tPortView* filterPort = nullptr;
    bool onlyVisible = false;
    const std::vector<tLayer*>* layers = nullptr;
    const std::vector<tBitmapSymbolStyle*>* bitmaps = nullptr;
    const tViewTransform* transform = nullptr;
    std::uint32_t* recordCount = nullptr;
    bool failed = false;
    tExportProgress progress = nullptr;
    void* progressData = nullptr;
    std::uint32_t itemNumber = 0;  // the item being written
    /// Within an item, after its record `record` (from 0), with the share
    /// of the item written: the progress asked every kRecordsPerAsk
    /// records; a stop ends the export.
    void AskWithinItem(std::size_t record, double share)
    {
        if ((record + 1) % kRecordsPerAsk == 0 && progress != nullptr
            && progress(progressData, itemNumber, share) != 0) {
            failed = true;
        }
    }
};
