#include "backgrounds/images/RasterBackgroundItem.h"

#include "backgrounds/images/BackgroundRasterFile.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/paint/Port.h"
#include "graphics/paint/PortView.h"
#include "mapview/BufferedLayerPort.h"

tRasterBackgroundItem::tRasterBackgroundItem(std::unique_ptr<tBackgroundRasterFile> file,
                                             tPalette* palette,
                                             plat::ColorRef background)
    : tImageItem(std::move(file), palette, static_cast<std::int32_t>(background))
    , m_file(static_cast<tBackgroundRasterFile*>(GetLayer()))
{
    SetCancelFlag(&m_cancelled);
}

tRasterBackgroundItem::~tRasterBackgroundItem() = default;

tItem* tRasterBackgroundItem::QueryType(std::uint16_t type)
{
    return type == kType ? this : tImageItem::QueryType(type);
}

void tRasterBackgroundItem::Draw(tPortView& view, bool erase, const tExtents& rect)
{
    const tRefHandle<tPort> port = view.GetPort();
    if (m_file == nullptr || !port) {
        return;
    }
    const int technology = port->GetTechnology();
    if (technology == plat::kDtPlotter || technology == plat::kDtCharStream) {
        return;
    }
    m_file->SetPort(technology == plat::kDtRasPrinter
                        ? nullptr
                        : dynamic_cast<tBufferedLayerPort*>(port.Get()));
    // On a screen the image yields to the writers of its list; one drawn by
    // another item (an internet map's) is in no list of its own, and yields
    // to its display layer's list. A print holds the list's lock itself,
    // and the lock raises the list's abort flag: it yields to nobody, or it
    // would stop before its first tile.
    const tDisplayList* list = nullptr;
    if (technology != plat::kDtRasPrinter) {
        list = GetDisplayList();
        if (list == nullptr && tItem::GetLayer() != nullptr) {
            list = tItem::GetLayer()->GetDisplayList();
        }
    }
    m_file->SetAbortSource(list);
    tImageItem::Draw(view, erase, rect);
    m_file->SetPort(nullptr);
}
