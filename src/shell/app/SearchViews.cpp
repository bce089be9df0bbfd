/*
 * Lets the window manager make and close the search forms as views, chosen by kind.
 * RegisterSearchViews gives the manager one factory per kind, and a factory builds its view on the
 * current document. The view fills itself with its form and turns the form's close request into a
 * deferred call to the manager.
 */
#include "shell/app/SearchViews.h"

#include "shell/app/VelmorDoc.h"
#include "shell/app/WindowManager.h"
#include "views/ui/search/FeatureViewBase.h"

#include <QMetaObject>
#include <QVBoxLayout>

template <class Form>
CSearchView<Form>::CSearchView(CVelmorDoc& document)
    : m_form(new Form(document.GetFeatureManager(), document.GetSelectionManager(), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_form);
    m_form->SetCloseHandler([this] { CloseLater(); });
    setFocusProxy(m_form);
}

// With this as the context object, Qt drops the queued call if the view is destroyed first.
template <class Form>
void CSearchView<Form>::CloseLater()
{
    // The frame, and the button that was clicked with it, go after the click.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (CWindowManager* manager = GetWindowManager()) {
                (void)manager->Close(GetKind());
            }
        },
        Qt::QueuedConnection);
}

template class CSearchView<CFindFeatureForm>;
template class CSearchView<CDeleteFeaturesForm>;
template class CSearchView<CFindNoteForm>;

namespace {

template <class View>
void RegisterKind(CWindowManager& windows, int kind)
{
    windows.RegisterView(kind, [&windows]() -> std::unique_ptr<CVelmorView> {
        // The document is looked up when a view is made, so registering the kinds does not need
        // one yet.
        CVelmorDoc* document = windows.GetDocument();
        if (document == nullptr) {
            return nullptr;
        }
        return std::make_unique<View>(*document);
    });
}

}  // namespace

void RegisterSearchViews(CWindowManager& windows)
{
    RegisterKind<CFindNoteView>(windows, CWindowManager::kFindNote);
    RegisterKind<CFindFeatureView>(windows, CWindowManager::kFindFeature);
    RegisterKind<CDeleteFeaturesView>(windows, CWindowManager::kDeleteFeatures);
}
