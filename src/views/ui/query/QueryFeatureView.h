#pragma once

#include "core/notify/Notifier.h"
#include "gui/VelmorView.h"
#include "views/ui/query/FeatureAttributePage.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class CDialogSheet;
class CFeatureManager;
class CNotePageDialog;
class COwnerCancelDialog;
class CSelectionManager;
class CtAreaField;
class CtDistanceField;
class tAttributeHistory;
class tAttributeValueList;
class tBearingField;
class tFeature;
class tFlagpinFeature;
class tLineFeature;
class tMapDocument;
class tSelection;
class tTypedFeature;

namespace plat::ui {
class Dialog;
}

/// The view of the Edit Feature window (window kind 4): the feature, Flagpin
/// or note that the selection holds, on the note page, the attribute page
/// (details, values, precision) or the empty page. The user steps through
/// the file's features (401-406, runs of positions outside features
/// skipped), edits attribute values or the note's text, the offset and the
/// feature flags, and deletes or restores the feature (202). Pending edits
/// are stored or given up, as the user says, before another feature is
/// shown, the window closes, the file closes or the program ends; a save
/// stores them without asking. It holds a counted reference on the shown,
/// the first and the last feature, each released on every path.
/// User-interface thread.
class CQueryFeatureView
    : public CVelmorView
    , public tEditFeatureView
    , public tFeatureAttributePageOwner
{
public:
    static constexpr int kFormId = 28334;
    static constexpr int kFirst = 401;
    static constexpr int kPrevious = 402;
    static constexpr int kPrevious2 = 403;
    static constexpr int kNext = 404;
    static constexpr int kNext2 = 405;
    static constexpr int kLast = 406;
    static constexpr int kDelete = 202;
    static constexpr int kTitle = 206;
    static constexpr int kPageHost = 1005;
    static constexpr unsigned kOffsetCommand = 501;

    /// Page types.
    static constexpr int kNoPage = 0;
    static constexpr int kValuesPage = 1;
    static constexpr int kDetailsPage = 2;
    static constexpr int kNotePage = 3;
    static constexpr int kPrecisionPage = 4;
    static constexpr int kEmptyPage = 5;

    /// The longest note text, in bytes.
    static constexpr int kMaxNoteBytes = 255;

    CQueryFeatureView(tMapDocument& document, std::function<tAttributeHistory*()> history);
    ~CQueryFeatureView() override;
    CQueryFeatureView(const CQueryFeatureView&) = delete;
    CQueryFeatureView& operator=(const CQueryFeatureView&) = delete;

    [[nodiscard]] bool OnCreate() override;
    void OnInitialUpdate() override;
    void OnDestroyView() override;
    void GetFrameLimits(QSize& minimum, QSize& maximum) const override;
    [[nodiscard]] bool QueryCloseFrame() override;

    // tEditFeatureView: the document's close question and the selection.
    [[nodiscard]] bool QueryDiscardEdits() override;
    void EndFeatureEdit(int feature, bool discard) override;
    void ShowSelection() override { FollowSelection(); }

    // tFeatureAttributePageOwner
    [[nodiscard]] QObject* GetOwnerWindow() override { return this; }
    void MarkAttributesChanged() override;
    void RefreshCurrentAttribute() override;
    void OpenOffsetDialog() override;
    void EditFeatureFlags() override;
    [[nodiscard]] int GetShownPageType() const override { return m_pageType; }
    void ShowPageType(int type) override;
    void OnAttributeTabChanged(int tab) override;

    /// Stores or gives up pending edits: with ask, the user says (Yes, No,
    /// Cancel); without, they are stored. False keeps the feature.
    [[nodiscard]] bool QueryLeave(bool ask);
    /// The edits into the feature: false, the edits kept, when an editor
    /// refuses, a required attribute is empty or the note is refused.
    [[nodiscard]] bool StoreChanges();
    void ToggleDeleted();
    /// A new offset record from the vector, for the shown feature.
    void StoreOffset(const class tVector& vector);
    /// The feature flags by the choice of the status dialog (0, 1, 2).
    void StoreFeatureFlags(int choice);

    [[nodiscard]] tFeature* GetShownFeature() const { return m_current; }
    [[nodiscard]] tFeature* GetFirstFeature() const { return m_first; }
    [[nodiscard]] tFeature* GetLastFeature() const { return m_last; }
    [[nodiscard]] bool IsModified() const { return m_modified; }
    [[nodiscard]] bool IsDeletedShown() const { return m_deleted; }
    [[nodiscard]] plat::ui::Dialog& GetForm() const { return *m_form; }
    [[nodiscard]] CFeatureAttributePage& GetAttributePage() const { return *m_attributes; }
    [[nodiscard]] CNotePageDialog& GetNotePage() const { return *m_note; }
    [[nodiscard]] tAttributeValueList* GetValueList() const { return m_list.get(); }
    [[nodiscard]] QString GetTitleText() const;
    [[nodiscard]] QString GetItemText(int page, int id) const;
    /// The tool tip of a stepping button; empty for other controls.
    [[nodiscard]] static QString GetToolTipText(int id);

private:
    [[nodiscard]] CFeatureManager& Features() const;
    [[nodiscard]] CSelectionManager& Selection() const;
    [[nodiscard]] bool IsFileOpen() const;
    [[nodiscard]] bool IsFileReadOnly() const;
    void CreateFormatters();
    void Subscribe();
    void Unsubscribe();

    void OnFileEvent(std::int32_t code, std::int32_t value);
    void OnFeatureEvent(std::int32_t code, tFeature* feature, std::int32_t value);
    void OnSelectionChanging(tSelection* selection);
    void OnSelectionChanged(tSelection* previous);
    void OnDisplayStyleChanged(std::uint16_t bits);
    void OnUnitsChanged(std::uint16_t bits);

    /// Cancel: the window closes after the click, when the view lets it.
    void CloseLater();
    void FollowSelection();
    /// The feature next to from (none: from the file's other end) in the
    /// direction, runs of positions outside features skipped; held by one
    /// reference, or none.
    [[nodiscard]] tFeature* StepFeature(tFeature* from, int direction);
    void ResetEnds();
    void AddToEnds(tFeature* feature);
    void ReleaseAll();
    void EnableCommands();
    void UpdateNavigation();
    void RestoreFocus();
    void SelectFirst();
    void SelectLast();
    void Step(int direction);

    void ShowFeature(tFeature* feature);
    void ShowObject(tFeature* feature, bool readOnly);
    void RefreshShownFeature();
    void RefreshAll();
    void SetReadOnly(bool readOnly);
    void SetDeletedState(bool deleted);
    void ShowDetails();
    void ShowOffsetLine(tTypedFeature& typed);
    void ShowPointFigures(tTypedFeature& point);
    void ShowLineFigures(tLineFeature& line);
    void ShowFlagpinFigures(tFlagpinFeature& flagpin);
    /// The details page's captions and values: 504/507, 505/508, 1055/1056.
    void SetFigures(const std::array<QString, 6>& figures);
    /// The precision page's four captions (string numbers, 0 empty) and
    /// values.
    void SetPrecisions(const std::array<int, 4>& captions, const std::array<QString, 4>& values);
    void ShowNoteText();
    void LimitNoteText();

    tMapDocument& m_document;
    std::function<tAttributeHistory*()> m_history;
    plat::ui::Dialog* m_form = nullptr;  // children of the view
    std::unique_ptr<CDialogSheet> m_sheet;
    CNotePageDialog* m_note = nullptr;
    CFeatureAttributePage* m_attributes = nullptr;
    COwnerCancelDialog* m_empty = nullptr;
    int m_notePage = -1;
    int m_attributePage = -1;
    int m_emptyPage = -1;

    std::unique_ptr<CtDistanceField> m_distance;
    std::unique_ptr<CtDistanceField> m_precision;
    std::unique_ptr<tBearingField> m_bearing;
    std::unique_ptr<CtAreaField> m_area;

    tFeature* m_current = nullptr;  // one reference each
    tFeature* m_first = nullptr;
    tFeature* m_last = nullptr;
    std::unique_ptr<tAttributeValueList> m_list;
    std::string m_noteText;

    bool m_deleted = false;
    bool m_modified = false;
    bool m_positional = false;
    bool m_checkRequired = false;
    bool m_readOnly = false;
    bool m_storing = false;
    bool m_limitingNote = false;
    int m_pageType = kNoPage;
    int m_lastTabType = kDetailsPage;
    QSize m_minimumSize;

    tNotifier::tSubscription m_fileSubscription;
    tNotifier::tSubscription m_featureSubscription;
    tNotifier::tSubscription m_changingSubscription;
    tNotifier::tSubscription m_changedSubscription;
    tNotifier::tSubscription m_styleSubscription;
    tNotifier::tSubscription m_unitsSubscription;
};
