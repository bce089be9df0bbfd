#include "core/messages/Progress.h"

#include "comui/ProgressHost.h"
#include "comui/ProgressWindow.h"
#include "platform/kernel/Services.h"
#include "platform/kernel/Thread.h"

#include <cmath>

namespace {

// How often a position that shows no new percentage still lets the dialog
// handle its events, so that Cancel acts soon within a long percent.
constexpr std::chrono::milliseconds kEventInterval{50};

}  // namespace

CProgress::CProgress(QObject* owner, double total)
    : m_total(total)
    , m_host(plat::Services::Find<CtProgressHost>())
{
    plat::AssertUiThread();
    if (m_host != nullptr) {
        m_host->EnableMainWindow(false);
        m_dialog = m_host->CreateProgressDialog(kTemplateId, owner, QString(), QString(),
                                                CtProgressHost::kNoOptions);
    }
}

CProgress::~CProgress()
{
    End();
}

void CProgress::SetCaption(const QString& text)
{
    if (m_dialog) {
        m_dialog->SetCaption(text);
    }
}

QString CProgress::GetCaption() const
{
    return m_dialog ? m_dialog->GetCaption() : QString();
}

void CProgress::SetPosition(double position)
{
    if (m_forwardOnly && !(position > m_position)) {
        return;
    }
    m_position = position > m_total ? m_total : position;
    if (!m_dialog) {
        return;
    }
    // Showing a percentage also handles the pending events; a reader that
    // moves the position per record must not pay for that every time.
    const int percent = GetPercent();
    const auto now = std::chrono::steady_clock::now();
    if (percent != m_shown || now - m_lastEvents >= kEventInterval) {
        m_shown = percent;
        m_lastEvents = now;
        m_dialog->SetPercentComplete(percent);
    }
}

void CProgress::Step()
{
    SetPosition(m_position + 1.0);
}

void CProgress::DisableCancel()
{
    if (m_dialog) {
        m_dialog->DisableCancel();
    }
}

bool CProgress::IsCancelled() const
{
    return m_dialog && m_dialog->IsCancelPressed();
}

int CProgress::GetPercent() const
{
    if (!(m_total > 0.0)) {
        // Nothing to divide by: the single unit of work is as far as it goes.
        return 100;
    }
    const double percent = std::trunc(m_position * 100.0 / m_total);
    if (!(percent > 0.0)) {
        return 0;  // also a NaN position
    }
    return percent >= 100.0 ? 100 : static_cast<int>(percent);
}

void CProgress::End()
{
    if (m_ended) {
        return;
    }
    m_ended = true;
    if (m_dialog) {
        m_dialog->End();
        m_dialog.reset();
    }
    if (m_host != nullptr) {
        m_host->EnableMainWindow(true);
    }
}
