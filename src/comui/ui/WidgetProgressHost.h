#pragma once

#include "comui/ProgressHost.h"

#include <QPointer>
#include <QWidget>

/// The progress host of the widget program: makes CProgressDialog windows
/// and disables the main window while any progress is up (nested progress
/// enables it only when the outermost one ends).
class CtWidgetProgressHost : public CtProgressHost
{
public:
    CtWidgetProgressHost() = default;
    ~CtWidgetProgressHost() override;

    CtWidgetProgressHost(const CtWidgetProgressHost&) = delete;
    CtWidgetProgressHost& operator=(const CtWidgetProgressHost&) = delete;

    /// The window that progress disables; the parent of progress dialogs
    /// without an owner. May be null.
    void SetMainWindow(QWidget* mainWindow);

    [[nodiscard]] std::unique_ptr<CtProgressWindow> CreateProgressDialog(int templateId,
                                                                         QObject* owner,
                                                                         const QString& caption,
                                                                         const QString& text,
                                                                         unsigned options) override;

    void EnableMainWindow(bool enable) override;

private:
    QPointer<QWidget> m_mainWindow;
    int m_disabledCount = 0;
};
