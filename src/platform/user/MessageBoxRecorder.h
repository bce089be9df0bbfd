#pragma once

#include "platform/user/MessageBox.h"

#include <QString>

#include <deque>
#include <vector>

namespace plat {

/// Answers message boxes while it lives instead of showing them, and records
/// each one: for tests and unattended runs. Puts the previous handler back
/// when it ends. User-interface thread only.
class MessageBoxRecorder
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
    ~MessageBoxRecorder();

    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    /// Queues an answer for a later box.
    void Answer(int button) { m_answers.push_back(button); }

    [[nodiscard]] const std::vector<Box>& Boxes() const { return m_boxes; }

private:
    int Show(QObject* owner, const QString& text, const QString& caption, unsigned type);

    std::deque<int> m_answers;
    std::vector<Box> m_boxes;
    MessageBoxHandler m_previous;
};

}  // namespace plat
