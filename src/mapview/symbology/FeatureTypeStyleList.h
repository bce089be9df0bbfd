#pragma once

#include "core/notify/Notifier.h"
#include "graphics/paint/Color.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CFeatureSymbology;
class CSelectionManager;
class tRVXDataFile;
class tSelection;
struct tSymbologyChange;

/// How one feature type of the open data file looks in lists: its name,
/// kind and code, whether the map shows it, its symbol or line style, and
/// which of its features was finished last.
struct tFeatureTypeStyle
{
    QString name;
    std::int32_t kind = 0;  // 0 point, 1 line, 2 area
    std::int32_t typeIndex = 0;
    std::uint8_t shown = 0;
    std::int32_t symbolNumber = 0;
    tColor colourA;  // a point type's: the symbols' colour
    tColor colourB;  // a line or area type's line colour
    std::int32_t lineWidth = 0;
    std::uint8_t linePattern = 0;
    std::uint8_t selected = 0;
    std::int32_t lastEntry = -1;
    QString code;

    [[nodiscard]] QString GetCode() const { return code; }
};

/// The feature types of the open data file's dictionary as display
/// entries, in dictionary order, following the data file, the selection and
/// the symbology. The capture controller makes one for the choose-feature
/// dialog and the attribute entry view. User-interface thread only.
class tFeatureTypeStyleList
{
public:
    /// Built from the dictionary's current content; subscribes to all three.
    tFeatureTypeStyleList(tRVXDataFile& dataFile,
                          CFeatureSymbology& symbology,
                          CSelectionManager& selection);
    ~tFeatureTypeStyleList();
    tFeatureTypeStyleList(const tFeatureTypeStyleList&) = delete;
    tFeatureTypeStyleList& operator=(const tFeatureTypeStyleList&) = delete;

    /// The entries in list order: with `shownOnly` none while the symbology
    /// hides everything (show mode 2), else those shown; with `pointsOnly`
    /// only point types.
    [[nodiscard]] std::vector<const tFeatureTypeStyle*> GetTypes(bool pointsOnly,
                                                                 bool shownOnly) const;
    /// The entry index of the type's last finished feature; -1 when none or
    /// no entry has that type.
    [[nodiscard]] std::int32_t GetLastEntryOfType(std::int32_t typeIndex) const;
    [[nodiscard]] bool IsReady() const { return m_ready; }

private:
    void Build();
    /// Shown flag and style of an entry from the symbology.
    void ReadStyle(tFeatureTypeStyle& entry) const;
    void OnDataFileEvent(std::int32_t code, std::int32_t value);
    void OnSelectionChanged(tSelection* previous);
    void OnSymbologyChanged(tSymbologyChange change);
    void MarkSelected(const tSelection* selection, bool selected);

    tRVXDataFile& m_dataFile;
    CFeatureSymbology& m_symbology;
    CSelectionManager& m_selection;
    std::vector<std::unique_ptr<tFeatureTypeStyle>> m_entries;
    bool m_ready = false;
    tNotifier::tSubscription m_dataFileSubscription;
    tNotifier::tSubscription m_selectionSubscription;
    tNotifier::tSubscription m_symbologySubscription;
};
