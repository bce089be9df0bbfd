/*
 * Turns the features of an open data file into plain values that a test can compare. The walk goes
 * over the entries by index, asks the manager for a feature only at attribute entries and run
 * ends, and copies out what it needs before giving the feature back. The result therefore holds no
 * pointers into the manager.
 */
#pragma once

// What the feature model shows of a data file: every feature that is not
// deleted with its kind, its type's name and the (longitude, latitude) of
// its shown positions (offset where the feature has an offset), in file
// order.

#include "data/features/DictionaryFeatureType.h"
#include "data/features/Feature.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/FeatureManager.h"
#include "data/features/TypedFeature.h"
#include "data/file/RVXDataFile.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velmor::test {

struct tFeatureShape
{
    std::int32_t kind = 0;
    // Stays empty for a feature that is not a tTypedFeature or has no dictionary type.
    std::string name;
    // Longitude comes first here, the reverse of the order in which GetLatLongHeight fills its
    // arguments.
    std::vector<std::pair<double, double>> lonLat;
};

inline std::vector<tFeatureShape> FeatureShapes(CFeatureManager& manager)
{
    tRVXDataFile& file = manager.GetDataFile();
    std::vector<tFeatureShape> shapes;
    for (std::int32_t i = 0; i < file.GetEntryCount(); ++i) {
        const std::int32_t type = file.GetEntryType(i);
        const bool runEnd = (file.GetEntryFlags(i) & tRVXDataFile::kRunEnd) != 0;
        if (type != tFeatureAttributes::kType && !runEnd) {
            continue;
        }
        tFeature* feature = manager.GetFeature(i);
        // Nothing was handed out, so there is nothing to release.
        if (feature == nullptr) {
            continue;
        }
        // A feature is listed only at the index it reports as its own, so a lookup that yields one
        // belonging to another entry adds no duplicate.
        if (feature->GetEntryIndex() == i && !feature->IsDeleted()) {
            tFeatureShape shape;
            shape.kind = feature->GetKind();
            if (const auto* typed = dynamic_cast<const tTypedFeature*>(feature)) {
                if (const tDictionaryFeatureType* dictionary = typed->GetDictionaryFeature()) {
                    shape.name = std::string(dictionary->GetName());
                }
            }
            for (const auto& position : feature->GetPositions()) {
                if (position->IsDeleted()) {
                    continue;
                }
                double latitude = 0.0;
                double longitude = 0.0;
                double height = 0.0;
                // A position whose conversion fails is left out, so lonLat can be shorter than the
                // feature's position list.
                if (position->GetCoordinates().GetLatLongHeight(latitude, longitude, height)) {
                    shape.lonLat.emplace_back(longitude, latitude);
                }
            }
            shapes.push_back(std::move(shape));
        }
        // Also reached for deleted and foreign features, because each non-null GetFeature needs
        // its matching release.
        manager.ReleaseFeature(feature);
    }
    return shapes;
}

}  // namespace velmor::test
