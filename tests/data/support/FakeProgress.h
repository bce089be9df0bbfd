#pragma once

#include "comui/ProgressHost.h"
#include "comui/ProgressWindow.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velmor::test {

/// A progress dialog whose Cancel is pressed once it was asked often
/// enough (never by default); it keeps its captions, the percentages shown
/// under each, and counts its ends, and calls a test's function, when
/// given, each time it is asked.
class tFakeProgressHost : public CtProgressHost
{
public:
    class tWindow : public CtProgressWindow
    {
    public:
        explicit tWindow(tFakeProgressHost& host)
            : m_host(host)
        {}
        void SetPercentComplete(int percent) override
        {
            m_host.m_percents.emplace_back(GetCaption(), percent);
        }
        bool IsCancelPressed() const override
        {
            if (m_host.m_onAsked) {
                m_host.m_onAsked();
            }
            return m_host.m_cancelAfter >= 0 && ++m_host.m_asked > m_host.m_cancelAfter;
        }
        void SetCaption(const QString& text) override { m_host.m_captions.push_back(text); }
        QString GetCaption() const override
        {
            return m_host.m_captions.empty() ? QString() : m_host.m_captions.back();
        }
        void DisableCancel() override { m_host.m_cancelDisabled = true; }
        void End() override { ++m_host.m_ended; }

    private:
        tFakeProgressHost& m_host;
    };

    std::unique_ptr<CtProgressWindow> CreateProgressDialog(int,
                                                           QObject*,
                                                           const QString&,
                                                           const QString&,
                                                           unsigned) override
    {
        return std::make_unique<tWindow>(*this);
    }
    void EnableMainWindow(bool enable) override { m_mainWindowEnabled = enable; }

    int m_cancelAfter = -1;
    std::function<void()> m_onAsked;
    mutable int m_asked = 0;
    std::vector<QString> m_captions;
    std::vector<std::pair<QString, int>> m_percents;  // with the caption then
    bool m_cancelDisabled = false;
    bool m_mainWindowEnabled = true;
    int m_ended = 0;
};

}  // namespace velmor::test
