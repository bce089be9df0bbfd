#pragma once

#include <QIODevice>

#include <cstdint>
#include <vector>

class tBitmapSymbolStyle;
class tLayer;
class tPortView;
class tViewTransform;

/// What every item is handed when it writes its fast backdrop record: the
/// output, the port whose visible layers filter the items (null: none),
/// whether only those layers are written, the tables of layers and bitmap
/// symbol styles the records refer to by position, the transform the
/// extents are taken through, the count of records written, raised by
/// one per record, and whether a write failed: the first failure ends the
/// export, an item's further records included.
class tExportContext
{
public:
    QIODevice* output = nullptr;
    const tPortView* filterPort = nullptr;
    bool onlyVisible = false;
    const std::vector<tLayer*>* layers = nullptr;
    const std::vector<tBitmapSymbolStyle*>* bitmaps = nullptr;
    const tViewTransform* transform = nullptr;
    std::uint32_t* recordCount = nullptr;
    bool failed = false;
};

/// The progress of an export: called before item `index` (counting from
/// 0) with the caller's data; a non-zero answer stops the export.
using tExportProgress = int (*)(void* data, std::uint32_t index);
