/*
 * Answers which bitmap stands for a point style or a symbol number. Construction takes over the
 * symbol file's bitmaps and loads the four fallback pictures once; after that each lookup is a
 * range check and an index into one of these two stores. The set keeps ownership of the fallbacks,
 * so their pointers end with it. A fallback whose picture could not be loaded is null, so callers
 * must be ready for a null result.
 */
#include "mapview/symbology/SymbolSet.h"

#include "graphics/paint/Bitmap.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "mapview/symbology/SymbolBitmaps.h"
#include "platform/gdi/Dib.h"
#include "resources/BitmapResources.h"

#include <QImage>

namespace {

/// A fallback picture of the resources as a 16 × 16 symbol bitmap; a larger
/// picture is scaled to the symbol size. Null when the picture is missing.
std::unique_ptr<tBitmap> LoadFallback(int resource)
{
    const std::vector<std::uint8_t> packed = FindBitmapResource(QString::number(resource));
    const std::optional<plat::DibView> dib = plat::ReadPackedDib(packed);
    if (!dib) {
        return nullptr;
    }
    const plat::BitmapHandle read = plat::CreateDIBitmap(*dib);
    if (!read) {
        return nullptr;
    }
    constexpr int size = tSymbolBitmaps::kSymbolSize;
    const plat::BitmapHandle cell = plat::CreateCompatibleBitmap(size, size);
    auto bitmap = std::make_unique<tBitmap>();
    if (!cell || !bitmap->Attach(cell)) {
        return nullptr;
    }
    QImage image = read->image.convertToFormat(QImage::Format_RGB32);
    // Smaller pictures are scaled too, and proportions are not kept: 32 × 16 is squeezed to half
    // its width.
    if (image.size() != QSize(size, size)) {
        image = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    cell->image = image;
    return bitmap;
}

}  // namespace

tSymbolSet::tSymbolSet()
    : tSymbolSet(std::make_unique<tSymbolBitmaps>())
{}

tSymbolSet::tSymbolSet(std::unique_ptr<tSymbolBitmaps> symbols)
    : m_colour(tColor::FromPalette(1))
    , m_symbols(std::move(symbols))
{
    for (int k = 0; k < kFallbackCount; ++k) {
        // Slots 0 to 3 take pictures 133 to 136; a failed load leaves its slot null and
        // construction goes on.
        m_fallbacks[static_cast<std::size_t>(k)] = LoadFallback(kFirstFallback + k);
    }
}

tSymbolSet::~tSymbolSet() = default;

const tBitmap* tSymbolSet::GetFallback(int resource) const
{
    if (resource < kFirstFallback || resource >= kFirstFallback + kFallbackCount) {
        return nullptr;
    }
    return m_fallbacks[static_cast<std::size_t>(resource - kFirstFallback)].get();
}

const tBitmap* tSymbolSet::GetFeatureSymbol(const tNamedFeature& style) const
{
    const int count = m_symbols ? m_symbols->GetCount() : 0;
    if (const auto* point =
            dynamic_cast<const tNamedPointFeature*>(style.QueryType(tNamedPointFeature::kTypeId))) {
        const int number = point->GetSymbolNumber();
        // Style numbers count from 0 and file symbols from 1: with 100 symbols, 99 gives bitmap
        // 100, while 100 drops to the fallbacks.
        if (number >= 0 && number < count) {
            return m_symbols->GetBitmap(number + 1);
        }
    }
    switch (style.GetDefaultIndex()) {
    case 0:
        return GetFallback(134);
    case 1:
        return GetFallback(135);
    case 2:
        return GetFallback(133);
    default:
        return GetFallback(136);
    }
}

const tBitmap* tSymbolSet::GetSymbol(int number) const
{
    const int count = m_symbols ? m_symbols->GetCount() : 0;
    // This number already counts from 1, so nothing is added; without a symbol file count is 0 and
    // no number passes.
    if (number >= 1 && number <= count) {
        return m_symbols->GetBitmap(number);
    }
    return GetFallback(136);
}
