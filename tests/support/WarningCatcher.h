#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace velmor::test {

/// Collects what the code says through Qt's message handler (qWarning and
/// the like, which go to standard error) while it lives, instead of letting
/// it through. One at a time.
class WarningCatcher
{
public:
    WarningCatcher()
        : m_previous(qInstallMessageHandler(&Catch))
    {
        Caught().clear();
    }
    ~WarningCatcher() { qInstallMessageHandler(m_previous); }
    WarningCatcher(const WarningCatcher&) = delete;
    WarningCatcher& operator=(const WarningCatcher&) = delete;

    /// Each message said, in order.
    [[nodiscard]] static QStringList& Caught()
    {
        static QStringList s_caught;
        return s_caught;
    }
    /// All of them, one a line.
    [[nodiscard]] static QString Text() { return Caught().join(u'\n'); }

private:
    static void Catch(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        Caught().append(text);
    }

    QtMessageHandler m_previous;
};

}  // namespace velmor::test
