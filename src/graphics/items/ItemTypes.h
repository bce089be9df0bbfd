#pragma once

#include <cstdint>

/// Type ids of the library's drawable items (tItem::GetType); each item
/// also answers the ids of its bases and 0.
enum tItemType : std::uint16_t
{
    kImageItemType = 1,
    kPointItemType = 10,
    kSymbolItemType = 11,
    kMarkerItemType = 12,
    kLinkItemType = 20,
    kLinkLineItemType = 21,
    kLinkArcItemType = 22,
    kLineSegmentItemType = 23,
    kArcItemType = 24,
    kCircleItemType = 30,
    kPolylineItemType = 31,
    kLineStringItemType = 33,
    kMarkedLineStringItemType = 34,
    kFilledPolylineItemType = 35,
    kAreaItemType = 36,
    kTextItemBaseType = 40,
    kAnchoredTextItemType = 41,
    kStyledTextItemType = 42,
    kMultiLineTextItemType = 43,
    kBitmapItemType = 50,
    /// The program's own point item, written like the library's.
    kProgramPointItemType = 100,
    /// The program's own polyline item.
    kProgramPolylineItemType = 101,
};
