/*
 * Writes a fresh survey for each test, opens it and indexes the loaded features by type, so that a
 * test can speak of places in a type's order instead of entry numbers. The constructor chooses the
 * folders, SetUp writes, opens and walks the file, and the lookup helpers then turn names into
 * dictionary objects or numbers. The services are declared ahead of the feature manager and the
 * selection, so they are built before them and destroyed after them.
 */
#pragma once

// The Mexico data file with attributes opened through the real data file
// and feature manager, with the document's selection over it: what the
// search and form tests share.

#include "core/formats/DisplayFormats.h"
#include "core/messages/ResString.h"
#include "core/settings/TimeManager.h"
#include "data/features/DataDictionary.h"
#include "data/features/DictionaryAttribute.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/DictionaryValue.h"
#include "data/features/Feature.h"
#include "data/features/FeatureIterator.h"
#include "data/features/FeatureManager.h"
#include "data/features/TypedFeature.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/SelectionManager.h"
#include "data/support/FakeProgress.h"
#include "mapview/ConfigurationFolder.h"
#include "platform/user/MessageBeep.h"
#include "views/search/MexicoAttributeSurvey.h"

#include <QDir>

#include <map>
#include <string>
#include <vector>

class MexicoSearchTest : public ConfigurationFolderTest
{
protected:
    MexicoSearchTest()
    {
        // The working folder and the data folder are two different temporary folders, so working
        // files don't end up beside the survey.
        features.GetDataFile().SetWorkingFolder(velmor::test::MakeTempDir(QStringLiteral("work")));
        path = QDir(velmor::test::MakeTempDir(QStringLiteral("data")))
                   .filePath(QStringLiteral("mexico.rvx"));
    }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on an
        // open file.
        ASSERT_TRUE(velmor::test::WriteMexicoAttributeSurvey(path));
        ASSERT_EQ(features.GetDataFile().Open(path, nullptr, tRVXDataFile::kReadWrite, false),
                  tRVXDataFile::kDone);
        // The features of each type in file order, by entry index.
        tFeatureIterator walk(features);
        for (tFeature* feature = walk.First(); feature != nullptr; feature = walk.Next()) {
            // Notes and the loose run are not typed features and are just counted. A typed feature
            // without a dictionary type would go into neither the count nor the lists.
            const auto* typed = dynamic_cast<const tTypedFeature*>(feature);
            untyped += typed == nullptr ? 1 : 0;
            if (typed != nullptr) {
                if (const tDictionaryFeatureType* type = typed->GetDictionaryFeature()) {
                    std::vector<std::int32_t>& list = byType[std::string(type->GetName())];
                    // Taken before the entry is appended, so the size of the list is the place of
                    // the new entry: the first city gets 0.
                    ordinal[feature->GetEntryIndex()] = static_cast<int>(list.size());
                    list.push_back(feature->GetEntryIndex());
                }
            }
        }
    }

    [[nodiscard]] const tDataDictionary& Dictionary() const
    {
        // The cast lets the const helpers reach the data file through the manager. The dictionary
        // is handed out as const, so callers can't change it this way.
        return const_cast<CFeatureManager&>(features).GetDataFile().GetDataDictionary();
    }
    [[nodiscard]] const tDictionaryFeatureType* Type(const char* name) const
    {
        // A null name fails the loop condition at once and gives null, as an unknown name does.
        for (std::int32_t i = 0; name != nullptr && i < Dictionary().GetFeatureTypeCount(); ++i) {
            if (Dictionary().GetFeatureTypeAt(i)->GetName() == name) {
                return Dictionary().GetFeatureTypeAt(i);
            }
        }
        return nullptr;
    }
    [[nodiscard]] const tDictionaryAttribute* Attribute(const char* type, const char* name) const
    {
        // An unknown type gives null here and skips the walk. The walk ends at the attribute count
        // or at a null link, whichever comes first.
        const tDictionaryFeatureType* owner = Type(type);
        const tDictionaryAttribute* attribute = owner ? owner->GetFirstAttribute() : nullptr;
        for (int i = 0; owner && i < owner->GetAttributeCount() && attribute; ++i) {
            if (attribute->GetName() == name) {
                return attribute;
            }
            attribute = attribute->GetNext();
        }
        return nullptr;
    }
    /// The dictionary number of a menu item of an attribute.
    [[nodiscard]] std::int32_t MenuItem(const char* type, const char* name, const char* item) const
    {
        // An unknown type, attribute or item gives -1. The result is the number the dictionary
        // gave the value, not its place in the menu.
        const tDictionaryAttribute* attribute = Attribute(type, name);
        const tDictionaryValue* value = attribute ? attribute->GetFirstValue() : nullptr;
        for (int i = 0; attribute && i < attribute->GetValueCount() && value; ++i) {
            if (value->GetName() == item) {
                return value->GetIndex();
            }
            value = value->GetNext();
        }
        return -1;
    }
    /// The place in its type's file order of the selected feature; -1 without.
    [[nodiscard]] int SelectedOrdinal() const
    {
        const tFeature* feature = selection.GetSelectedFeature();
        if (feature == nullptr) {
            return -1;
        }
        // A selected feature that has no type, such as a note, is missing from the map and gives
        // -1 too.
        const auto found = ordinal.find(feature->GetEntryIndex());
        return found != ordinal.end() ? found->second : -1;
    }

    // Each scope follows the object it registers, so it ends before that object is destroyed. Keep
    // these pairs in this order.
    tDisplayFormats formats{m_hub};
    plat::ServiceScope<tDisplayFormats> formatsScope{formats};
    CTimeManager time{nullptr};
    plat::ServiceScope<CTimeManager> timeScope{time};
    velmor::test::tFakeProgressHost progress;
    plat::ServiceScope<CtProgressHost> progressScope{progress};
    plat::BeepRecorder beeps;
    // The clock is fixed to the first day of the survey, so the results don't depend on the day
    // the tests run.
    CFeatureManager features{m_hub.GetProgramSettings(), &m_hub.GetCoordSysSettings(),
                             &m_hub.GetDisplayStyle(), [] {
                                 return CtTime::FromParts(2030, 6, 1);
                             }};
    // Built over the feature manager, so it has to be declared after it.
    CSelectionManager selection{features, nullptr, &m_hub.GetCoordSysSettings()};
    QString path;
    // Entry indexes by type name, in file order. ordinal is the way back: the third road's entry
    // index maps to 2.
    std::map<std::string, std::vector<std::int32_t>> byType;
    std::map<std::int32_t, int> ordinal;
    /// The notes and the run outside features.
    int untyped = 0;
};
