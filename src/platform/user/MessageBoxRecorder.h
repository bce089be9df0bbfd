#pragma once

#include "platform/kernel/Services.h"
#include "platform/user/MessageBox.h"

#include <QString>

#include <deque>
#include <vector>

namespace plat {

/// Answers message boxes while it lives instead of showing them, and records
/// each one: for tests. It installs itself as the message-box handler and
/// puts the previous one back when it ends. User-interface thread only.
class MessageBoxRecorder final : public MessageBoxHandler
{
public:
    struct Box
    {
        QObject* owner = nullptr;
        QString text;
        QString caption;
        unsigned type = 0;
    };

    /// Boxes are answered with the queued answers in order; once they are
    /// used up, with each box's default button.
    explicit MessageBoxRecorder(std::deque<int> answers = {});
    ~MessageBoxRecorder() override;

    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    /// Queues an answer for a later box.
    void Answer(int button) { m_answers.push_back(button); }

    [[nodiscard]] const std::vector<Box>& Boxes() const { return m_boxes; }

    int Show(QObject* owner, const QString& text, const QString& caption, unsigned type) override;

private:
    std::deque<int> m_answers;
    std::vector<Box> m_boxes;
    ServiceScope<MessageBoxHandler> m_scope{*this};
};

}  // namespace plat
