/*
 * Ties the three search forms to the window manager: each kind gets a factory that builds a view
 * over the current document. The view makes the form its child widget and takes the form's close
 * request, which reaches the window manager by way of the event loop.
 */
#include "views/ui/search/SearchViews.h"

#include "gui/ViewWindows.h"
#include "mapview/ui/MapDocument.h"
#include "views/ui/search/FeatureViewBase.h"

#include <QMetaObject>
#include <QVBoxLayout>

template <class Form>
CSearchView<Form>::CSearchView(tMapDocument& document)
    : m_form(new Form(document.GetFeatureManager(), document.GetSelectionManager(), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_form);
    m_form->SetCloseHandler([this] { CloseLater(); });
    setFocusProxy(m_form);
}

template <class Form>
void CSearchView<Form>::CloseLater()
{
    // The frame, and the button that was clicked with it, go after the click.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (tViewWindows* manager = GetWindowManager()) {
                (void)manager->Close(GetKind());
            }
        },
        Qt::QueuedConnection);
}

// The header declares these instantiations extern, so a new form type needs a line in both places
// or its members do not link.
template class CSearchView<CFindFeatureForm>;
template class CSearchView<CDeleteFeaturesForm>;
template class CSearchView<CFindNoteForm>;

namespace {

template <class View>
void RegisterKind(tViewWindows& windows, int kind, const std::function<tMapDocument*()>& document)
{
    // The factory keeps its own copy of the function and calls it at each opening, not at
    // registration.
    windows.RegisterView(kind, [document]() -> std::unique_ptr<CVelmorView> {
        tMapDocument* shown = document ? document() : nullptr;
        if (shown == nullptr) {
            return nullptr;
        }
        return std::make_unique<View>(*shown);
    });
}

}  // namespace

void RegisterSearchViews(tViewWindows& windows, const std::function<tMapDocument*()>& document)
{
    RegisterKind<CFindNoteView>(windows, kFindNoteKind.kind, document);
    RegisterKind<CFindFeatureView>(windows, kFindFeatureKind.kind, document);
    RegisterKind<CDeleteFeaturesView>(windows, kDeleteFeaturesKind.kind, document);
}
