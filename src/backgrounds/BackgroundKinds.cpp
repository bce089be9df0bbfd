#include "backgrounds/BackgroundKinds.h"

#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundLoader.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"

#include <algorithm>
#include <array>
#include <memory>

/// Each kind's loader: the loader's reader for the format, its drawing
/// attached to the entry; and the table of kinds that names them.
struct tBackgroundKindLoaders
{
    using tDescriptor = background_kind::tDescriptor;
    using tFamily = background_kind::tFamily;
    using tRead = std::unique_ptr<tDisplayList> (CBackgroundLoader::*)(CBackgroundEntry&,
                                                                       tLoadProgress&);

    template <tRead Read>
    static void Drawing(CBackgroundLoader& loader, CBackgroundEntry& entry, tLoadProgress& progress)
    {
        entry.AttachDisplayList((loader.*Read)(entry, progress));
    }
    static void Backdrop(CBackgroundLoader& loader,
                         CBackgroundEntry& entry,
                         tLoadProgress& progress)
    {
        entry.AttachBackdrop(loader.LoadFastBackdrop(entry, progress));
    }
    static void MrSid(CBackgroundLoader& loader,
                      CBackgroundEntry& entry,
                      tLoadProgress& /*progress*/)
    {
        entry.AttachDisplayList(loader.LoadMrSid(entry));
    }
    static void Internet(CBackgroundLoader& loader,
                         CBackgroundEntry& entry,
                         tLoadProgress& /*progress*/)
    {
        entry.AttachDisplayList(loader.LoadInternetMap(entry));
        // The layer asks its images through the entry's proxy.
        static_cast<void>(entry.SetInternetLayerProxy(entry.GetProxy()));
    }

    /// One row per kind, by the number the settings store.
    static const std::array<tDescriptor, 18>& Table()
    {
        constexpr background_kind::tLoad kDataFile = &Drawing<&CBackgroundLoader::LoadDataFile>;
        constexpr background_kind::tLoad kDxf = &Drawing<&CBackgroundLoader::LoadDxf>;
        constexpr background_kind::tLoad kShapefile = &Drawing<&CBackgroundLoader::LoadShapefile>;
        constexpr background_kind::tLoad kImage = &Drawing<&CBackgroundLoader::LoadImage>;
        static const std::array<tDescriptor, 18> kTable = {{
            {0, "RVX", tFamily::kDataFile, true, kDataFile},
            {1, "RVX", tFamily::kDataFile, true, kDataFile},
            {2, "DXF", tFamily::kDrawing, true, kDxf},
            {3, "DXF", tFamily::kDrawing, true, kDxf},
            {4, "DXF", tFamily::kDrawing, true, kDxf},
            {5, "DXF", tFamily::kDrawing, true, kDxf},
            {6, "SHP", tFamily::kDrawing, true, kShapefile},
            {7, "SHP", tFamily::kDrawing, true, kShapefile},
            {8, "", tFamily::kBackdrop, true, &Backdrop},
            {9, "", tFamily::kBackdrop, true, &Backdrop},
            {10, "BMP", tFamily::kRaster, true, kImage},
            {11, "TIF", tFamily::kRaster, true, kImage},
            {background_kind::kTiffOther, "TIF", tFamily::kRaster, true, kImage},
            {13, "SID", tFamily::kRaster, true, &MrSid},
            {14, "JPG", tFamily::kRaster, true, kImage},
            {background_kind::kInternet, "WEB", tFamily::kRaster, false, &Internet},
            {background_kind::kUnknown, "", tFamily::kNone, true, nullptr},
            {background_kind::kUnreadable, "", tFamily::kNone, true, nullptr},
        }};
        return kTable;
    }
};

namespace {

bool InFamily(int kind, background_kind::tFamily family)
{
    const background_kind::tDescriptor* row = background_kind::Find(kind);
    return row != nullptr && row->family == family;
}

}  // namespace

const background_kind::tDescriptor* background_kind::Find(int kind)
{
    const auto& table = tBackgroundKindLoaders::Table();
    const auto row =
        std::find_if(table.begin(), table.end(), [kind](const background_kind::tDescriptor& each) {
            return each.stored == kind;
        });
    return row != table.end() ? &*row : nullptr;
}

bool background_kind::IsDataFileKind(int kind)
{
    return InFamily(kind, background_kind::tFamily::kDataFile);
}

bool background_kind::IsBackdropKind(int kind)
{
    return InFamily(kind, background_kind::tFamily::kBackdrop);
}

bool background_kind::IsRasterKind(int kind)
{
    return InFamily(kind, background_kind::tFamily::kRaster);
}

bool background_kind::IsVectorKind(int kind)
{
    return InFamily(kind, background_kind::tFamily::kDataFile)
           || InFamily(kind, background_kind::tFamily::kDrawing);
}

bool background_kind::IsFileKind(int kind)
{
    const background_kind::tDescriptor* row = Find(kind);
    return row == nullptr || row->isFile;
}

QString background_kind::KindName(int kind)
{
    const background_kind::tDescriptor* row = Find(kind);
    return row != nullptr ? QString::fromLatin1(row->name) : QString();
}
