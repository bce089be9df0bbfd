#pragma once

#include <QCloseEvent>
#include <QWidget>

#include <string>
#include <vector>

namespace velmor::test {

/// A window that notes in a log each close it gets.
class tClosingWindow : public QWidget
{
public:
    explicit tClosingWindow(std::vector<std::string>& log)
        : m_log(log)
    {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        m_log.emplace_back("closed");
        QWidget::closeEvent(event);
    }

private:
    std::vector<std::string>& m_log;
};

}  // namespace velmor::test
