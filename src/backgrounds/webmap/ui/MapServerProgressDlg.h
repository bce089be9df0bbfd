#pragma once

#include "backgrounds/webmap/HttpSession.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/WorkScope.h"

#include <QPointer>
#include <QString>

#include <cstdint>

/// Disables a window for the scope and enables it again after.
class tDisabledWindowScope
{
public:
    explicit tDisabledWindowScope(QWidget* window);
    ~tDisabledWindowScope();
    tDisabledWindowScope(const tDisabledWindowScope&) = delete;
    tDisabledWindowScope& operator=(const tDisabledWindowScope&) = delete;

private:
    QPointer<QWidget> m_window;
};

/// The progress of a synchronous map-service request, with a Cancel
/// button; its parent stays disabled while it is open. Modeless: the
/// request's wait runs the events, under the rule of the work it shows
/// (plat::ui::WorkScope) from its making to its end.
class CMapServerProgressDlg : public plat::ui::Dialog
{
public:
    explicit CMapServerProgressDlg(QWidget* parent);
    ~CMapServerProgressDlg() override;

    [[nodiscard]] bool IsCancelled() const { return m_cancelled; }
    [[nodiscard]] QString GetStatusText() const { return m_statusText; }
    /// Shows the text (and repaints at once) when it differs.
    void SetStatusText(const QString& text);

    /// The status text of a progress report; empty leaves the display as it
    /// is. `lastBytes` is the byte count shown last, updated here.
    [[nodiscard]] static QString StatusTextFor(const tHttpProgress& progress,
                                               std::int64_t& lastBytes);
    /// "N KB" below 1025 KB, else "N.NN MB".
    [[nodiscard]] static QString AmountText(std::int64_t bytes);

    /// Shows the status text of a report.
    void ShowProgress(const tHttpProgress& progress);

protected:
    void OnCancel() override;

private:
    void Cancel();

    tDisabledWindowScope m_disabledParent;
    bool m_cancelled = false;
    plat::ui::WorkScope m_work;
    QString m_statusText;
    std::int64_t m_lastBytes = 0;
};

/// The progress callback of a client while the dialog is open: shows the
/// report, runs the waiting events under the work's rule and answers whether
/// the request is cancelled (false when the dialog has gone).
bool MapServerProgressCallback(const QPointer<CMapServerProgressDlg>& dialog,
                               const tHttpProgress& progress);
