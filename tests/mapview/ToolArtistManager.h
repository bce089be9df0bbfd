#pragma once

#include "mapview/ArtistManagerBase.h"

namespace velmor::test {

/// The base of the tests' artist managers for the map tools, which never
/// bind a Map view.
class ToolArtistManager : public tArtistManagerBase
{
public:
    bool AttachView(tMapViewLink& /*view*/) override { return true; }
    void DetachView(bool /*deleteBackgrounds*/) override {}
};

}  // namespace velmor::test
