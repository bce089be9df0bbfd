#include "platform/ui/WorkScope.h"

#include "platform/kernel/Thread.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/MessageTarget.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace plat::ui {

namespace detail {

/// The application's filter while work runs: the rule WorkScope describes.
class WorkRule final : public QObject
{
public:
    WorkRule()
    {
        // The windows up now stay below the work, whatever comes to them
        // while it runs: a window brought back from the task bar gets a
        // Show event from the window system as a new window does.
        for (QWidget* const window : QApplication::topLevelWidgets()) {
            if (window->isVisible()) {
                m_below.emplace_back(window);
            }
        }
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~WorkRule() override { QCoreApplication::instance()->removeEventFilter(this); }
    WorkRule(const WorkRule&) = delete;
    WorkRule& operator=(const WorkRule&) = delete;

    void Add(WorkScope* scope)
    {
        m_scopes.push_back(scope);
        // A scope's window is the work's, also one that was up before.
        std::erase(m_below, scope->m_window);
        AddWindow(scope->m_window.data());
    }

    /// Answers whether it was the last scope.
    bool Remove(const WorkScope* scope)
    {
        std::erase(m_scopes, scope);
        return m_scopes.empty();
    }

    void CancelAfter(const WorkScope* scope) const
    {
        const auto found = std::find(m_scopes.begin(), m_scopes.end(), scope);
        if (found != m_scopes.end()) {
            PressCancels(std::next(found));
        }
    }

    void CancelAll()
    {
        m_ending = true;
        PressCancels(m_scopes.begin());
        for (const QPointer<QWidget>& window : std::vector(m_windows)) {
            if (window && window->isVisible() && window->isModal() && !IsScopeWindow(window)) {
                EndModalLater(window);
            }
        }
    }

    [[nodiscard]] std::size_t GetHeldCount() const { return m_held.size(); }

    /// Posts every held event again, in its order.
    void Release();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class tHeldKind
    {
        kEvent,
        kClose,   // asked again
        kDelete,  // a deferred delete, asked again
    };

    struct tHeldEvent
    {
        QPointer<QObject> receiver;
        tHeldKind kind = tHeldKind::kEvent;
        std::unique_ptr<QEvent> event;
    };

    void AddWindow(QWidget* window)
    {
        if (window != nullptr && !IsWorkWindow(window)) {
            std::erase_if(m_windows, [](const QPointer<QWidget>& kept) { return kept.isNull(); });
            m_windows.emplace_back(window);
        }
    }

    [[nodiscard]] bool IsWorkWindow(const QWidget* window) const
    {
        return std::any_of(m_windows.begin(), m_windows.end(),
                           [window](const QPointer<QWidget>& kept) { return kept == window; });
    }

    [[nodiscard]] bool IsBelow(const QWidget* window) const
    {
        return std::any_of(m_below.begin(), m_below.end(),
                           [window](const QPointer<QWidget>& kept) { return kept == window; });
    }

    [[nodiscard]] bool IsScopeWindow(const QWidget* window) const
    {
        return std::any_of(m_scopes.begin(), m_scopes.end(),
                           [window](const WorkScope* scope) { return scope->m_window == window; });
    }

    /// The window an object belongs to: its own for a widget or for the
    /// window system's window of one, null for an object of no window.
    [[nodiscard]] const QWidget* WindowOf(const QObject* object) const
    {
        if (object->isWindowType()) {
            // The window system's input reaches the native window first.
            for (const QPointer<QWidget>& window : m_windows) {
                if (window && window->windowHandle() == object) {
                    return window.data();
                }
            }
            return nullptr;
        }
        for (const QObject* o = object; o != nullptr; o = o->parent()) {
            if (o->isWidgetType()) {
                return static_cast<const QWidget*>(o)->window();
            }
        }
        return nullptr;
    }

    [[nodiscard]] bool IsInsideWork(const QObject* object) const
    {
        const QWidget* const window = WindowOf(object);
        return window != nullptr && IsWorkWindow(window);
    }

    void PressCancels(std::vector<WorkScope*>::const_iterator from) const
    {
        // A Cancel may end a scope, or open none: the list is copied.
        const std::vector<WorkScope*> scopes(from, m_scopes.cend());
        for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope) {
            if ((*scope)->m_cancel) {
                (*scope)->m_cancel();
            }
        }
    }

    /// Keeps what must wait for the work's end; false for what runs now.
    bool Hold(QObject* watched, QEvent* event);
    void HoldOnce(QObject* receiver, tHeldKind kind, std::unique_ptr<QEvent> event);

    std::vector<WorkScope*> m_scopes;          // oldest first
    std::vector<QPointer<QWidget>> m_windows;  // the work's windows
    std::vector<QPointer<QWidget>> m_below;    // up when the work began
    std::vector<tHeldEvent> m_held;            // oldest first
    bool m_ending = false;                     // CancelAll was called
};

namespace {

std::unique_ptr<WorkRule>& TheRule()
{
    static std::unique_ptr<WorkRule> rule;
    return rule;
}

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

/// Asks a held close again once no modal window is up: one that is up
/// now (a page the work's end shows) is waited for, so that the close is
/// never lost and never ends a modal loop before it runs.
void AskCloseAgain(const QPointer<QWidget>& window)
{
    if (window.isNull()) {
        return;
    }
    if (auto* const modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        QObject::connect(
            modal, &QDialog::finished, window.data(),
            [window] {
                QMetaObject::invokeMethod(
                    window.data(), [window] { AskCloseAgain(window); }, Qt::QueuedConnection);
            },
            Qt::SingleShotConnection);
        return;
    }
    if (QApplication::activeModalWidget() == nullptr) {
        window->close();
    }
}

}  // namespace

void WorkRule::HoldOnce(QObject* receiver, tHeldKind kind, std::unique_ptr<QEvent> event)
{
    if (kind != tHeldKind::kEvent
        || event->type() == QEvent::Timer) {  // a timer that fires again while held is one tick
        const auto same = [&](const tHeldEvent& held) {
            if (held.receiver != receiver || held.kind != kind) {
                return false;
            }
            return kind != tHeldKind::kEvent
                   || (held.event->type() == QEvent::Timer
                       && static_cast<const QTimerEvent*>(held.event.get())->timerId()
                              == static_cast<const QTimerEvent*>(event.get())->timerId());
        };
        if (std::any_of(m_held.begin(), m_held.end(), same)) {
            return;
        }
    }
    m_held.push_back({receiver, kind, std::move(event)});
}

bool WorkRule::Hold(QObject* watched, QEvent* event)
{
    if (IsInsideWork(watched)) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Close:
        // The window system's close of a window below (its close button,
        // the session's end): the work that can stop is cancelled, and the
        // close is refused now and asked again after the work, once.
        if (!watched->isWidgetType() || !static_cast<const QWidget*>(watched)->isWindow()) {
            return false;
        }
        HoldOnce(watched, tHeldKind::kClose, nullptr);
        PressCancels(m_scopes.begin());
        event->ignore();  // the window stays open for now
        return true;
    case QEvent::DeferredDelete:
        if (WindowOf(watched) == nullptr) {
            return false;  // an object of no window: the work's own helpers
        }
        HoldOnce(watched, tHeldKind::kDelete, nullptr);
        return true;
    case QEvent::Timer:
        // The program's timers are QTimer objects; the widgets' own timers
        // (cursor blink, animations) keep running.
        if (qobject_cast<QTimer*>(watched) == nullptr) {
            return false;
        }
        HoldOnce(watched, tHeldKind::kEvent,
                 std::make_unique<QTimerEvent>(static_cast<const QTimerEvent*>(event)->timerId()));
        return true;
    default:
        break;
    }
    if (event->type() == MessageEvent::Type()) {
        const auto* message = static_cast<const MessageEvent*>(event);
        if (!message->IsPosted() || MessageTarget::IsNeverHeld(watched)) {
            return false;  // a direct send, or a worker's question the work waits for
        }
        HoldOnce(watched, tHeldKind::kEvent,
                 std::make_unique<MessageEvent>(message->Message(), message->WParam(),
                                                message->LParam(), true));
        return true;
    }
    return false;
}

bool WorkRule::eventFilter(QObject* watched, QEvent* event)
{
    if (IsInput(event->type())) {
        return !IsInsideWork(watched);
    }
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* const widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && !IsBelow(widget)) {
            AddWindow(widget);
            if (m_ending && widget->isModal()) {
                EndModalLater(widget);  // a question asked after the program was asked to end
            }
        }
        return false;
    }
    return Hold(watched, event);
}

void WorkRule::Release()
{
    for (tHeldEvent& held : std::exchange(m_held, {})) {
        if (!held.receiver) {
            continue;
        }
        switch (held.kind) {
        case tHeldKind::kEvent:
            QCoreApplication::postEvent(held.receiver.data(), held.event.release());
            break;
        case tHeldKind::kClose: {
            // In its place among the held messages: a window that closes
            // only after an earlier message has run.
            const QPointer<QWidget> window(static_cast<QWidget*>(held.receiver.data()));
            QMetaObject::invokeMethod(
                window.data(), [window] { AskCloseAgain(window); }, Qt::QueuedConnection);
            break;
        }
        case tHeldKind::kDelete:
            held.receiver->deleteLater();
            break;
        }
    }
}

}  // namespace detail

void EndModalLater(QWidget* window)
{
    QMetaObject::invokeMethod(
        window,
        [window = QPointer<QWidget>(window)] {
            if (window.isNull() || !window->isVisible()) {
                return;
            }
            if (auto* const dialog = qobject_cast<QDialog*>(window.data())) {
                dialog->done(QDialog::Rejected);
            } else {
                window->close();
            }
        },
        Qt::QueuedConnection);
}

WorkScope::WorkScope(QWidget* window, std::function<void()> cancel)
    : m_window(window)
    , m_cancel(std::move(cancel))
{
    AssertUiThread();
    std::unique_ptr<detail::WorkRule>& rule = detail::TheRule();
    if (!rule) {
        rule = std::make_unique<detail::WorkRule>();
    }
    rule->Add(this);
}

WorkScope::~WorkScope()
{
    End();
}

void WorkScope::End()
{
    if (m_ended) {
        return;
    }
    m_ended = true;
    std::unique_ptr<detail::WorkRule>& rule = detail::TheRule();
    if (rule && rule->Remove(this)) {
        // The last: the filter goes first, then what it held comes back.
        const std::unique_ptr<detail::WorkRule> last = std::move(rule);
        QCoreApplication::instance()->removeEventFilter(last.get());
        last->Release();
    }
}

void WorkScope::CancelInner() const
{
    if (const auto& rule = detail::TheRule(); rule && !m_ended) {
        rule->CancelAfter(this);
    }
}

void WorkScope::ProcessPendingEvents()
{
    AssertUiThread();
    // Outside work there is no rule to run the events under: the caller's
    // own loop runs them.
    if (IsActive()) {
        // event-pumps: a progress window's round, under the rule of its work
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void WorkScope::CancelAll()
{
    AssertUiThread();
    if (const auto& rule = detail::TheRule()) {
        rule->CancelAll();
    }
}

bool WorkScope::IsActive()
{
    return detail::TheRule() != nullptr;
}

std::size_t WorkScope::GetHeldCount()
{
    const auto& rule = detail::TheRule();
    return rule ? rule->GetHeldCount() : 0;
}

}  // namespace plat::ui
