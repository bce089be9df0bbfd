#pragma once

#include "comui/time/Date.h"
#include "comui/time/TimeSpan.h"
#include "core/values/OptionalString.h"
#include "platform/kernel/Unset.h"

#include <QString>

#include <cstdint>

class CFeatureManager;
class CSelectionManager;
class QObject;
class tDictionaryAttribute;
class tDictionaryFeatureType;
class tFeature;

/// A counted reference on a feature, released when it goes.
class tHeldFeature
{
public:
    tHeldFeature() = default;
    tHeldFeature(CFeatureManager& manager, tFeature* feature);
    ~tHeldFeature();
    tHeldFeature(const tHeldFeature&) = delete;
    tHeldFeature& operator=(const tHeldFeature&) = delete;
    tHeldFeature(tHeldFeature&& other) noexcept;
    tHeldFeature& operator=(tHeldFeature&& other) noexcept;

    [[nodiscard]] tFeature* Get() const { return m_feature; }
    void Reset();

private:
    CFeatureManager* m_manager = nullptr;
    tFeature* m_feature = nullptr;
};

/// A walk over the features of the open data file that selects the first
/// one meeting the search's test. Search modes, in the order of the find
/// windows' radio buttons: 0 first, 1 previous, 2 next, 3 last.
/// User-interface thread.
class tFeatureSearch
{
public:
    static constexpr int kFirst = 0;
    static constexpr int kPrevious = 1;
    static constexpr int kNext = 2;
    static constexpr int kLast = 3;

    /// Boxes are owned by `owner` (may be null).
    tFeatureSearch(CFeatureManager& features, CSelectionManager& selection, QObject* owner);
    virtual ~tFeatureSearch();
    tFeatureSearch(const tFeatureSearch&) = delete;
    tFeatureSearch& operator=(const tFeatureSearch&) = delete;

    /// The error text when the criteria cannot be searched for.
    [[nodiscard]] virtual tOptionalString Validate() = 0;
    [[nodiscard]] virtual bool Matches(tFeature& feature) = 0;
    [[nodiscard]] virtual QString GetNotFoundText() const = 0;

    /// One search step from the selected feature (modes previous and next)
    /// or from an end of the file (first, last); the match is selected.
    /// Invalid criteria always show their error. With messages, a fruitless
    /// walk shows the not-found text, and a match beeps and puts "found"
    /// into the status bar. Answers the next mode: after a match first
    /// becomes next and last previous; without one the mode is kept.
    /// `feature`, when given, holds the match.
    int Find(int mode, bool& found, bool showMessages, tHeldFeature* feature = nullptr);

protected:
    [[nodiscard]] CFeatureManager& Features() const { return m_features; }
    [[nodiscard]] CSelectionManager& Selection() const { return m_selection; }
    [[nodiscard]] QObject* Owner() const { return m_owner; }
    /// The step of Find from a given feature instead of the selected one;
    /// the criteria are already valid.
    int FindFrom(int mode, tFeature* start, bool& found, bool showMessages, tHeldFeature* feature);
    void ShowBox(const QString& text, unsigned type) const;

private:
    CFeatureManager& m_features;
    CSelectionManager& m_selection;
    QObject* m_owner;
};

/// The criteria of the Find Feature and Delete Features windows: a feature
/// type and, optionally, one of its attributes compared with a value.
/// Operators, 1-based: number, time and date 1 equal, 2 not equal, 3 less
/// (earlier), 4 greater (later); menu 1 same item, 2 other item; text 1
/// contains, 2 does not contain (without case); 0 no condition.
class tAttributeSearch : public tFeatureSearch
{
public:
    using tFeatureSearch::tFeatureSearch;

    struct tCriteria
    {
        const tDictionaryFeatureType* featureType = nullptr;
        const tDictionaryAttribute* attribute = nullptr;
        std::int32_t operatorIndex = 0;
        QString valueText;
        std::int32_t menuItemNumber = -1;
    };

    /// Stores the criteria for finding and runs Find with messages.
    int FindFeature(const tCriteria& criteria, int mode, tHeldFeature* feature = nullptr);
    /// Counts the matches from the first feature: deleted ones when
    /// `includeDeleted` (restoring), live ones otherwise. The error text
    /// when the criteria are not valid.
    [[nodiscard]] tOptionalString CountMatches(const tCriteria& criteria,
                                               bool includeDeleted,
                                               std::int32_t& count);
    /// Deletes (restores) every live (deleted) match under a progress dialog
    /// of the total; `count` comes back as the number handled. Cancel stops
    /// after the current feature.
    [[nodiscard]] tOptionalString DeleteMatches(const tCriteria& criteria, std::int32_t& count);
    [[nodiscard]] tOptionalString RestoreMatches(const tCriteria& criteria, std::int32_t& count);

    [[nodiscard]] tOptionalString Validate() override;
    [[nodiscard]] bool Matches(tFeature& feature) override;
    [[nodiscard]] QString GetNotFoundText() const override;

    [[nodiscard]] const tCriteria& GetCriteria() const { return m_criteria; }
    [[nodiscard]] double GetNumberValue() const { return m_numberValue; }

private:
    [[nodiscard]] tOptionalString RunPass(const tCriteria& criteria,
                                          bool restore,
                                          std::int32_t& count);
    [[nodiscard]] bool MatchesValue(const tFeature& feature) const;

    tCriteria m_criteria;
    CtTimeSpan m_timeValue;
    CtDate m_dateValue;
    double m_numberValue = kUnset;
    bool m_includeDeleted = false;
};

/// The criteria of the Find Note window: the notes whose text contains the
/// search text without regard to case (every note for an empty text).
class tNoteSearch : public tFeatureSearch
{
public:
    using tFeatureSearch::tFeatureSearch;

    /// Stores the text and runs Find with messages.
    int FindNote(const QString& text, int mode);

    [[nodiscard]] tOptionalString Validate() override { return {}; }
    [[nodiscard]] bool Matches(tFeature& feature) override;
    [[nodiscard]] QString GetNotFoundText() const override;

    QString searchText;
    int mode = kFirst;
};
