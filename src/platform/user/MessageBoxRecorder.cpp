/*
 * Each box is recorded first and then answered: from the front of the answer queue, or by its
 * type's default button once the queue is empty.
 */
#include "platform/user/MessageBoxRecorder.h"

#include <utility>

namespace plat {

MessageBoxRecorder::MessageBoxRecorder(std::deque<int> answers)
    : m_answers(std::move(answers))
{}

MessageBoxRecorder::~MessageBoxRecorder() = default;

int MessageBoxRecorder::Show(QObject* owner,
                             const QString& text,
                             const QString& caption,
                             unsigned type)
{
    m_boxes.push_back(Box{owner, text, caption, type});
    if (m_answers.empty()) {
        // MB_YESNO | MB_DEFBUTTON2 answers IDNO here.
        return DefaultMessageBoxButton(type);
    }
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

}  // namespace plat
