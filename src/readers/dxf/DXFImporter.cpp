/*
 * Settles how a DXF drawing lands in a display list: coordinate mapping, colours, text decoding
 * and the layers that items go to. The constructor stores one line style per palette colour and
 * fixes the factor and offsets that the mapping methods use from then on. While the reader runs,
 * it calls back with header variables, which choose how later texts are decoded, and with LAYER
 * and UCS records. Layer names are decoded and case-folded before they serve as keys, and a layer
 * first met through an entity is made on the spot.
 */
#include "readers/dxf/DXFImporter.h"

#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/paint/LineStyle.h"
#include "graphics/paint/MarkerStyle.h"
#include "graphics/paint/TextStyle.h"
#include "readers/dxf/DXFTextDecoding.h"

#include <cmath>
#include <cstdlib>

tDXFImporter::tDXFImporter(tDisplayList* displayList,
                           const QString& path,
                           const tFontSpec& font,
                           std::int32_t recordMode,
                           std::int32_t formatMode,
                           double unitFactor,
                           double northShift,
                           double eastShift,
                           bool axes)
    : tDXFReader(path, kFileBufferSize, recordMode, formatMode)
    , m_font(font)
    , m_displayList(displayList)
    , m_recordMode(recordMode)
    , m_northShift(northShift)
    , m_eastShift(eastShift)
    , m_axes(axes)
    , m_unitFactor(unitFactor)
{
    CreateColourLineStyles();
    SetupCoordinateMapping();
}

// Layers, styles and items stay with the display list.
tDXFImporter::~tDXFImporter() = default;

// Runs once, from the constructor: it negates the factor in place, so a second run would undo the
// half turn. With factor 2, east shift 10 and x = 3, a set axes flag gives 2·3 − 10 = −4, a clear
// one −2·3 + 10 = 4.
void tDXFImporter::SetupCoordinateMapping()
{
    m_xOffset = m_eastShift;
    m_yOffset = m_northShift;
    if (!m_axes) {
        m_xOffset = -m_eastShift;
        m_yOffset = -m_northShift;
        m_unitFactor = -m_unitFactor;
    }
}

void tDXFImporter::CreateColourLineStyles()
{
    for (int i = 0; i < kPaletteSize; ++i) {
        tLineStyle style;
        MakeDefaultLineStyle(style);
        style.SetColor(tColor::FromPalette(i));
        // The pointer AddStyle returns is kept, not the address of the local, which ends with the
        // loop body.
        m_colourLineStyles[static_cast<std::size_t>(i)] =
            static_cast<tLineStyle*>(m_displayList->AddStyle(style));
    }
}

tDXFPoint3 tDXFImporter::GetDrawingMin() const
{
    const tDXFPoint3 corner = tDXFReader::GetDrawingMin();
    // Mapped, an all-zero corner would become the negated offsets and look like a real position.
    // The qualified call above reaches the reader's own corner instead of this override.
    if (corner.x == 0.0 && corner.y == 0.0 && corner.z == 0.0) {
        return corner;
    }
    tDXFPoint3 out;
    return MapPoint(out, corner);
}

tDXFPoint3 tDXFImporter::GetDrawingMax() const
{
    const tDXFPoint3 corner = tDXFReader::GetDrawingMax();
    if (corner.x == 0.0 && corner.y == 0.0 && corner.z == 0.0) {
        return corner;
    }
    tDXFPoint3 out;
    return MapPoint(out, corner);
}

tDXFPoint3& tDXFImporter::CopyPoint(tDXFPoint3& destination, const tDXFPoint3& source)
{
    return MapPoint(destination, source);
}

tDXFPoint3& tDXFImporter::MapPoint(tDXFPoint3& out, const tDXFPoint3& in) const
{
    // Each component is read before the same one is written, so `out` and `in` may be one object.
    out.x = m_unitFactor * in.x - m_xOffset;
    out.y = m_unitFactor * in.y - m_yOffset;
    out.z = in.z;
    out.hasZ = in.hasZ;
    return out;
}

QPointF tDXFImporter::MapPoint2D(double x, double y) const
{
    return {m_unitFactor * x - m_xOffset, m_unitFactor * y - m_yOffset};
}

void tDXFImporter::SetUnitFactor(double factor)
{
    // A zero would map all points to one place. The factor is stored with its sign and the offsets
    // stay as they are, so with the axes flag clear the half turn is kept only by a negative
    // value.
    if (factor != 0.0) {
        m_unitFactor = factor;
    }
}

// The factor carries the half turn of a clear axes flag; a length does not
// turn, so only the magnitude scales it.
double tDXFImporter::ScaleLength(double length) const
{
    return std::fabs(m_unitFactor) * std::fabs(length);
}

int tDXFImporter::PaletteIndexFromColourNumber(std::int32_t number)
{
    // The sign only marks a layer that is off. Computed in 64 bits: the
    // lowest 32-bit number has no positive counterpart.
    const std::int64_t n = std::llabs(static_cast<std::int64_t>(number));
    // Indexed by the numbers 0 to 8 directly. The results of this method run up to 16 and index
    // m_colourLineStyles, so the palette must hold at least 17 entries.
    static constexpr int kFirst[9] = {0, 9, 10, 7, 6, 5, 8, 0, 3};
    if (n <= 8) {
        return kFirst[n];
    }
    if (n > 255) {
        return 0;
    }
    // Above 8 the tens pick the group and the last digit splits some of them: 95 gives g = 9, d =
    // 5 and so 13, while 94 gives 7. Only the number 9 reaches case 0.
    const auto g = static_cast<int>(n / 10);
    const auto d = static_cast<int>(n % 10);
    switch (g) {
    case 0:
        return 0;
    case 1:
        return d < 5 ? 9 : 15;
    case 2:
    case 3:
    case 4:
        return 9;
    case 5:
    case 6:
        return 10;
    case 7:
    case 8:
        return 16;
    case 9:
        return d < 5 ? 7 : 13;
    case 10:
        return 7;
    case 11:
    case 12:
    case 15:
    case 16:
        return 12;
    case 13:
        return d < 3 ? 6 : 12;
    case 14:
        return 6;
    case 17:
        return d < 4 ? 5 : 11;
    case 18:
    case 19:
    case 20:
        return 11;
    case 21:
    case 22:
        return 8;
    case 23:
    case 24:
        return 15;
    default:  // 25: 250 to 255
        return d < 5 ? 2 : 4;
    }
}

tColor tDXFImporter::ColourFromNumber(std::int32_t number)
{
    // Only positive numbers are caught by the upper test: −7 is looked up as 7, and −300 ends at
    // palette entry 0.
    if (number == 0 || number > 255) {
        return tColor::FromSysColor(3);
    }
    return tColor::FromPalette(PaletteIndexFromColourNumber(number));
}

tLineStyle* tDXFImporter::GetColourLineStyle(std::int32_t number) const
{
    return m_colourLineStyles[static_cast<std::size_t>(PaletteIndexFromColourNumber(number))];
}

QString tDXFImporter::DecodeText(const std::string& bytes) const
{
    return m_text.Decode(bytes);
}

void tDXFImporter::OnHeaderVariable(const std::string& name, std::int32_t& status)
{
    const auto is = [&name](const char* variable) {
        return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))
                   .compare(QLatin1String(variable), Qt::CaseInsensitive)
               == 0;
    };
    const bool version = is("$ACADVER");
    if (version || is("$DWGCODEPAGE")) {
        // The value is the group after the name, so it is read here, before the base class gets
        // its turn.
        status = ReadGroup();
        if (status != kDXFStatusOk) {
            return;
        }
        // Code 9 starts the next variable, so this one had no value. The group is pushed back to
        // be read again as a name.
        if (Group().code == 9) {
            PushBack();
            return;
        }
        if (version && Group().code == 1) {
            m_text.SetUtf8(DXFVersionIsUtf8(Group().text));
        } else if (!version && Group().code == 3) {
            m_text.SetCodePage(Group().text);
        }
    }
    tDXFReader::OnHeaderVariable(name, status);
}

void tDXFImporter::MakeDefaultLineStyle(tLineStyle& out)
{
    out.SetColor(tColor::FromPalette(0));
    out.SetWidth(0);
    out.SetPattern(0);
}

void tDXFImporter::MakeDefaultPointStyle(tMarkerStyle& out)
{
    out.SetSpace(3);
    out.SetColor(tColor::FromSysColor(3));
    out.SetSize(0.0);
    out.SetAngle(0.0);
}

void tDXFImporter::MakeDefaultTextStyle(tTextStyle& out) const
{
    out.SetColour(tColor::FromPalette(0));
    out.SetHeight(2.5);
    out.SetYaw(0.0);
    out.SetHorizontalAlignment(0);
    out.SetVerticalAlignment(1);
    out.SetCoordinateSpace(3);
    out.SetTransparency(1);
    out.SetFont(m_font);
}

tLineStyleBase* tDXFImporter::MakeEntityLineStyle(const tDXFEntity& record,
                                                  tLineStyle& local,
                                                  tLineStyle* fallback)
{
    // The result can be the caller's own `local`, so it is valid only as long as that object
    // lives. The fallback is shared by the layer's entities and is not changed.
    if (!record.HasOwnColour()) {
        return fallback;
    }
    local.SetParent(fallback);
    local.SetColor(tColor::FromPalette(PaletteIndexFromColourNumber(record.colour)));
    return &local;
}

tMarkerStyle* tDXFImporter::MakeEntityPointStyle(const tDXFEntity& record,
                                                 tMarkerStyle& local,
                                                 tMarkerStyle* fallback)
{
    if (!record.HasOwnColour()) {
        return fallback;
    }
    local.SetParent(fallback);
    local.SetColor(tColor::FromPalette(PaletteIndexFromColourNumber(record.colour)));
    return &local;
}

void tDXFImporter::OnLayer(tDXFLayer& layer)
{
    const QString name = DecodeText(layer.name);
    const auto found = m_layers.find(FoldName(name));
    if (found != m_layers.end()) {
        // The first LAYER record of a name wins.
        (void)AcceptLayerRedefinition(*found->second, layer);
        return;
    }
    auto* made = new tLayer(name);  // NOLINT(cppcoreguidelines-owning-memory): the list owns it
    m_displayList->AddLayer(made);
    // Either of the two low flag bits hides the layer: flags 4 leave it visible, flags 5 do not.
    const bool visible = layer.on && (layer.flags & 3) == 0;
    made->SetVisibleInPort(visible, nullptr);

    const tColor colour = tColor::FromPalette(PaletteIndexFromColourNumber(layer.colour));
    tLineStyle line;
    MakeDefaultLineStyle(line);
    line.SetColor(colour);
    auto* storedLine = static_cast<tLineStyle*>(m_displayList->AddStyle(line));
    tMarkerStyle point;
    MakeDefaultPointStyle(point);
    point.SetColor(colour);
    auto* storedPoint = static_cast<tMarkerStyle*>(m_displayList->AddStyle(point));
    m_layers.emplace(FoldName(name),
                     std::make_unique<tDXFLayerEntry>(made, storedPoint, storedLine));
}

tDXFLayerEntry* tDXFImporter::GetLayerEntry(const tDXFEntity& record)
{
    const QString name = DecodeText(record.layer);
    const auto found = m_layers.find(FoldName(name));
    if (found != m_layers.end()) {
        return found->second.get();
    }
    // The hook runs before the layer exists. A LAYER record of this name that comes later finds
    // the entry made here and is treated as a redefinition.
    OnUndeclaredLayer(record);
    auto* made = new tLayer(name);  // NOLINT(cppcoreguidelines-owning-memory): the list owns it
    m_displayList->AddLayer(made);
    tLineStyle line;
    MakeDefaultLineStyle(line);
    line.SetColor(tColor::FromSysColor(3));
    auto* storedLine = static_cast<tLineStyle*>(m_displayList->AddStyle(line));
    tMarkerStyle point;
    MakeDefaultPointStyle(point);
    point.SetColor(tColor::FromPalette(0));
    auto* storedPoint = static_cast<tMarkerStyle*>(m_displayList->AddStyle(point));
    auto entry = std::make_unique<tDXFLayerEntry>(made, storedPoint, storedLine);
    // Taken before the move empties `entry`. The map holds pointers, so the address stays good
    // when other layers are added.
    tDXFLayerEntry* result = entry.get();
    m_layers.emplace(FoldName(name), std::move(entry));
    return result;
}

// try_emplace leaves an existing entry alone, so the first UCS of a name is the one kept.
void tDXFImporter::OnUcs(tDXFUcs& ucs)
{
    // Kept for the drawing's sake; nothing reads the table.
    m_ucs.try_emplace(FoldName(DecodeText(ucs.name)), std::make_unique<tDXFUcs>(ucs));
}
