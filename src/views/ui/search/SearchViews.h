#pragma once

#include "gui/VelmorView.h"
#include "gui/ViewWindows.h"
#include "gui/WindowKind.h"
#include "resources/ResourceIds.h"

#include <functional>

class CDeleteFeaturesForm;
class CFindFeatureForm;
class CFindNoteForm;
class tMapDocument;

/// The search windows: kinds 5, 6 and 7, tool windows.
inline constexpr tWindowKind kFindNoteKind{tViewWindows::kFindNote, wnd::kFindNote,
                                           cmd::ID_FIND_NOTE, tKindFrame::Tool, u"Find Note"};
inline constexpr tWindowKind kFindFeatureKind{tViewWindows::kFindFeature, wnd::kFindFeature,
                                              cmd::ID_FIND_FEATURE, tKindFrame::Tool,
                                              u"Find Feature"};
inline constexpr tWindowKind kDeleteFeaturesKind{tViewWindows::kDeleteFeatures,
                                                 wnd::kDeleteFeatures, cmd::ID_DELETE_FEATURES,
                                                 tKindFrame::Tool, u"Delete Features"};

/// The view of a search window (Find Note, Find Feature, Delete Features):
/// it holds its form over the document's feature and selection managers
/// in a fixed-size tool frame; the form's Close button closes the kind's
/// window once the click has been handled.
template <class Form>
class CSearchView : public CVelmorView
{
public:
    explicit CSearchView(tMapDocument& document);
    [[nodiscard]] Form& GetForm() const { return *m_form; }

private:
    void CloseLater();

    Form* m_form;
};

using CFindFeatureView = CSearchView<CFindFeatureForm>;
using CDeleteFeaturesView = CSearchView<CDeleteFeaturesForm>;
using CFindNoteView = CSearchView<CFindNoteForm>;

extern template class CSearchView<CFindFeatureForm>;
extern template class CSearchView<CDeleteFeaturesForm>;
extern template class CSearchView<CFindNoteForm>;

/// Registers the views of the three search windows (kinds 5, 6 and 7) over
/// the document the function gives (none: the kind is not opened).
void RegisterSearchViews(tViewWindows& windows, const std::function<tMapDocument*()>& document);
