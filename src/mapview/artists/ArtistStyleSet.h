#pragma once

class tFeatureLineStyle;
class tPointStyle;

/// The styles an artist made for one symbology key. The display list owns
/// the styles; deleting a set deletes none of them.
struct tArtistStyleSet
{
    /// A line record's line; null for a symbol record.
    tFeatureLineStyle* lineStyle = nullptr;
    /// The precision circles' style, the same in every set.
    tFeatureLineStyle* precisionStyle = nullptr;
    /// A line record's vertex marker or a symbol record's bitmap symbol.
    tPointStyle* symbolStyle = nullptr;
    /// A line record's marker of averaged vertices, 2 pixels larger; null
    /// for a symbol record.
    tPointStyle* averagedStyle = nullptr;
};
