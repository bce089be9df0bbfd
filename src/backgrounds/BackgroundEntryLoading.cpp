// The loading half of a background entry: how it is prepared for the
// loader (its cache or its own file, the transform into the current
// system), and the drawing, artist and layer items the loader gives it.

#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/LayerItems.h"
#include "backgrounds/webmap/WebMapLayer.h"
#include "comui/fields/Units.h"
#include "core/geo/CoordTransform.h"
#include "core/messages/ResString.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/fastbackdrop/FastBackdropReader.h"
#include "mapview/artists/BackdropArtist.h"
#include "mapview/artists/ThreadedArtist.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kMissingFile = 6713;
constexpr int kImageNotInSystem = 6724;
constexpr int kBadBackdrop = 6733;
constexpr int kKindNotLoaded = 6734;
// π/180, the factor from degrees to radians.
constexpr double kRadiansPerDegree = 0.017453292519943295;

}  // namespace

// A backdrop file must be readable itself, as it has no other source. For other file kinds the
// cache is tried first, and a refused cache is no error: ReadFastBackdrop changes the entry only
// on success, so PrepareTransform starts from an untouched one.
bool CBackgroundEntry::Prepare(const CtCoordinateSystem& current,
                               const QString& fbkFolder,
                               std::int64_t offset,
                               QString& error)
{
    error.clear();
    if (kind == background_kind::kInternet) {
        return PrepareTransform(current, error);
    }
    if (!QFileInfo(fileName).isFile()) {
        // The resource text marks the file name with %s, which QString::arg would not fill.
        error = LoadResString(kMissingFile).replace(QStringLiteral("%s"), fileName);
        return false;
    }
    if (background_kind::IsBackdropKind(kind)) {
        const bool read = ReadFastBackdrop(current, fileName, offset, true);
        if (!read) {
            error = LoadResString(kBadBackdrop);
        }
        return read;
    }
    if (ReadFastBackdrop(current, GetFastBackdropName(fbkFolder), offset, false)) {
        return true;
    }
    return PrepareTransform(current, error);
}

// Checks run from the header to the transform, and each failure returns before a member is set.
// The description and identity checks apply to a cache alone; a file that is itself the background
// may be in another system and is then marked for conversion.
bool CBackgroundEntry::ReadFastBackdrop(const CtCoordinateSystem& current,
                                        const QString& path,
                                        std::int64_t offset,
                                        bool asBackground)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The reader needs a list to work on; only the header is read, so this one is dropped on
    // return.
    tBackdropDisplayList headerOnly;
    tFastBackdropReader reader(file, headerOnly);
    if (FbkFailed(reader.ReadHeader())) {
        return false;
    }
    if (!asBackground && reader.GetDescription() != GetDescription(offset)) {
        return false;
    }
    // The owner data holds the registry text of the system the file's coordinates are in.
    QByteArray blob;
    if (!reader.GetOwnerData(blob)) {
        return false;
    }
    CtCoordinateSystem system;
    if (!CtCoordinateSystem::FromRegistryText(QString::fromUtf8(blob), system)
        || !system.IsDefined()) {
        return false;
    }
    auto transform = std::make_unique<tCoordTransform>(system, current);
    if (!transform->IsValid()) {
        return false;
    }
    if (!asBackground && !transform->IsIdentity()) {
        // A cache made in another system is never used: the source is
        // read again.
        return false;
    }
    m_loadedFile = path;
    m_loadedKind = 8;
    // The header tag restores the kind of the source: kind 3 is stored as 3 * 32 + 1 = 97, and 97
    // >> 5 gives 3 again. m_loadedKind stays apart from it and describes the file actually read.
    kind = KindFromCacheTag(static_cast<int>(reader.GetOwnerValue()));
    if (asBackground) {
        mayCache = false;
        needsReprojection = !transform->IsIdentity();
    }
    m_transform = std::move(transform);
    return true;
}

bool CBackgroundEntry::PrepareTransform(const CtCoordinateSystem& current, QString& error)
{
    const background_kind::tDescriptor* row = background_kind::Find(kind);
    if (row == nullptr || row->load == nullptr || background_kind::IsBackdropKind(kind)) {
        error = LoadResString(kKindNotLoaded);
        return false;
    }
    const CtCoordinateSystem* own = GetCoordinateSystem();
    // This test comes before the plain null check so that an image without a system gets a
    // message; other kinds without one fail with no text.
    if (background_kind::IsRasterKind(kind) && (own == nullptr || !own->Equals(current))) {
        error = LoadResString(kImageNotInSystem);
        return false;
    }
    if (own == nullptr) {
        return false;
    }
    auto transform = std::make_unique<tCoordTransform>(*own, current);
    if (!transform->IsValid()) {
        return false;
    }
    // State is set only now that the transform is valid, so a failed call leaves the earlier
    // values in place.
    m_loadedKind = kind;
    m_loadedFile = fileName;
    needsReprojection = !transform->IsIdentity();
    cachePending = mayCache;
    m_transform = std::move(transform);
    return true;
}

// Without a system the units count as angles, as for a geographic one: unit 0 is radians, and any
// other is taken as degrees, so 180 becomes π.
double CBackgroundEntry::GetUnitsFactor() const
{
    const CtCoordinateSystem* own = GetCoordinateSystem();
    if (own == nullptr || own->IsGeographic()) {
        return units == 0 ? 1.0 : kRadiansPerDegree;
    }
    const double metres = CtUnits::FromUnit(CtUnits::Family::Length, units, 1.0);
    // A factor of zero would collapse all coordinates onto one point, so a unit without a positive
    // length counts as metres.
    return metres > 0.0 ? metres : 1.0;
}

void CBackgroundEntry::AttachDisplayList(std::unique_ptr<tDisplayList> list)
{
    // The artist was built over the old list and must go before it. A null list leaves the entry
    // with neither drawing nor artist.
    m_artist.reset();
    m_backdropList.reset();
    DestroyDisplayList(std::move(m_displayList));
    m_displayList = std::move(list);
    if (m_displayList) {
        m_artist = std::make_unique<tThreadedArtist>(*m_displayList);
    }
}

void CBackgroundEntry::AttachBackdrop(std::unique_ptr<tBackdropDisplayList> list)
{
    m_artist.reset();
    DestroyDisplayList(std::move(m_displayList));
    // The assignment frees the previous backdrop list, which no artist uses any more.
    m_backdropList = std::move(list);
    if (m_backdropList) {
        m_artist = std::make_unique<tBackdropArtist>(*m_backdropList);
    }
}

std::unique_ptr<tDisplayList> CBackgroundEntry::ReleaseDisplayList()
{
    m_artist.reset();
    // The adapter stays with the entry: an internet map layer leaving with
    // the list must not keep asking through it, nor the adapter answer it.
    if (tWebMapLayer* layer = GetWebMapLayer()) {
        layer->SetServer(nullptr);
    }
    // The move comes last because GetWebMapLayer finds the layer through m_displayList, which is
    // null afterwards.
    return std::move(m_displayList);
}

// Each step accepts an empty member, so a second call, such as the destructor's after an earlier
// release, does nothing more.
void CBackgroundEntry::FreeContent()
{
    m_artist.reset();
    m_layerItems.reset();
    DestroyDisplayList(std::move(m_displayList));
    m_backdropList.reset();
    inView = false;
}

void CBackgroundEntry::SetTransform(std::unique_ptr<tCoordTransform> transform)
{
    // needsReprojection is not recomputed here; it keeps the value from the last preparation.
    m_transform = std::move(transform);
}

void CBackgroundEntry::SetLayerItems(std::unique_ptr<tLayerItemMap> items)
{
    m_layerItems = std::move(items);
}

std::size_t CBackgroundEntry::GetObjectCount() const
{
    // The two attach methods each drop the other list, so at most one is set and the order of
    // these tests does not matter.
    if (m_displayList) {
        return m_displayList->GetItemCount();
    }
    if (m_backdropList) {
        return m_backdropList->GetObjectCount();
    }
    return 0;
}

// Takes ownership: items go first, then layers, and the list itself is freed when the parameter
// ends. Null is accepted, which lets callers pass a member that was never filled.
void CBackgroundEntry::DestroyDisplayList(std::unique_ptr<tDisplayList> list)
{
    if (list) {
        list->RemoveAllItems();
        list->RemoveAllLayers();
    }
}
