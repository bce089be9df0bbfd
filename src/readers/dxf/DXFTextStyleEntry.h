#pragma once

class tTextStyle;

/// One text style of a DXF drawing: the style stored in the display list
/// (not owned).
class tDXFTextStyleEntry
{
public:
    explicit tDXFTextStyleEntry(tTextStyle* styleValue)
        : style(styleValue)
    {}

    tTextStyle* style;
};
