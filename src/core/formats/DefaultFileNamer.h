#pragma once

#include "comui/fields/DateTimeField.h"
#include "comui/time/Time.h"

#include <QChar>
#include <QString>

#include <functional>

/// Proposes names of new files that do not exist yet: a prefix letter, the
/// month, day and hour of the current series ("MMddHH") and a running letter
/// 'a' to 'z', such as "w121409a". A series lasts while the hour of the
/// program's clock stays the same; the next hour starts a new one at 'a'.
/// User-interface thread.
class CDefaultFileNamer
{
public:
    /// The program's "now" in its time zone.
    using tClock = std::function<CtTime()>;

    /// Prefix 'R', running letter 'a', the series starting now. Without a
    /// clock, the time manager's (the computer's local time when there is
    /// none).
    explicit CDefaultFileNamer(tClock clock = {});

    /// Taken lower-cased, and only when it is a letter or a digit.
    void SetPrefix(QChar prefix);
    [[nodiscard]] QChar GetPrefix() const { return m_prefix; }

    /// Lower-cased; anything outside 'a' to 'z' gives 'a'.
    void SetRunningLetter(QChar letter);
    [[nodiscard]] QChar GetRunningLetter() const { return m_running; }
    /// One letter back; never below 'a'.
    void StepBackLetter();

    /// The next name of the series (restarted when the day or the hour
    /// changed); the running letter then moves on (after 'z' to 'a').
    [[nodiscard]] QString NextName();

    /// A path in the folder of `path` with the prefix and the extension whose
    /// file does not exist. A new folder starts at 'a'. Every running letter
    /// is tried once at most: when all 26 names exist the answer is empty,
    /// which the caller reports.
    [[nodiscard]] QString MakeUniqueName(const QString& path,
                                         QChar prefix,
                                         const QString& extension);

private:
    tClock m_clock;
    QChar m_prefix{u'R'};
    QChar m_running{u'a'};
    QString m_lastFolder;
    CtDateTimeField m_series{QStringLiteral("MMddHH")};
};
