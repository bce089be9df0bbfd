#include "gui/VelmorView.h"

#include "gui/ViewWindows.h"

CVelmorView::CVelmorView() = default;

CVelmorView::~CVelmorView() = default;

void CVelmorView::Attach(tViewWindows& manager, int kind, plat::ui::CommandTarget* document)
{
    m_manager = &manager;
    m_kind = kind;
    m_document = document;
}

void CVelmorView::OnInitialUpdate()
{
    if (m_manager != nullptr) {
        m_manager->PlaceWindow(m_kind, nullptr);
    }
}

void CVelmorView::OnDestroyView()
{
    if (m_manager != nullptr && !m_destroyed) {
        m_destroyed = true;
        m_manager->RememberPlacement(m_kind);
    }
}

void CVelmorView::GetFrameLimits(QSize& /*minimum*/, QSize& /*maximum*/) const {}

plat::ui::CommandTarget* CVelmorView::GetNextCommandTarget() const
{
    return m_document;
}
