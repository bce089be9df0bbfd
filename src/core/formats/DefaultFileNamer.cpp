/*
 * Makes names for new files from a prefix, the hour of the current series and a running letter.
 * NextName compares the clock with the series time, restarts at 'a' in a new hour and moves the
 * letter on; MakeUniqueName draws names from it until one is free on disk. The letter and prefix
 * persist between calls.
 */
#include "core/formats/DefaultFileNamer.h"

#include "comui/files/Path.h"
#include "core/settings/TimeManager.h"
#include "platform/kernel/Services.h"

namespace {

constexpr int kLetters = 26;

CtTime ProgramNow()
{
    return plat::Services::Get<CTimeManager>().GetNow();
}

bool SameHour(const CtTime& a, const CtTime& b)
{
    // The year is compared although the name does not show it, so the same hour a year later still
    // starts a new series.
    return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth() && a.GetDay() == b.GetDay()
           && a.GetHour() == b.GetHour();
}

}  // namespace

CDefaultFileNamer::CDefaultFileNamer(tClock clock)
    : m_clock(clock ? std::move(clock) : tClock(&ProgramNow))
{
    m_series.SetTime(m_clock());
}

void CDefaultFileNamer::SetPrefix(QChar prefix)
{
    if (prefix.isLetterOrNumber()) {
        m_prefix = prefix.toLower();
    }
}

void CDefaultFileNamer::SetRunningLetter(QChar letter)
{
    const QChar lower = letter.toLower();
    m_running = lower >= u'a' && lower <= u'z' ? lower : QChar(u'a');
}

void CDefaultFileNamer::StepBackLetter()
{
    // After 'z' the letter has wrapped to 'a', so stepping back from there leaves it at 'a'.
    if (m_running > u'a') {
        m_running = QChar(m_running.unicode() - 1);
    }
}

QString CDefaultFileNamer::NextName()
{
    const CtTime now = m_clock();
    if (!SameHour(now, m_series.GetTime())) {
        m_series.SetTime(now);
        m_running = u'a';
    }
    QString name = m_prefix + m_series.GetText() + m_running;
    // m_running holds the letter of the next name, not of the one just made.
    m_running = m_running == u'z' ? QChar(u'a') : QChar(m_running.unicode() + 1);
    return name;
}

QString CDefaultFileNamer::MakeUniqueName(const QString& path,
                                          QChar prefix,
                                          const QString& extension)
{
    const QString folder = CtPath::GetFolder(path);
    if (folder != m_lastFolder) {
        m_lastFolder = folder;
        m_running = u'a';
    }
    SetPrefix(prefix);
    // Each of the 26 letters once: a name that exists for every one of them
    // is no answer.
    for (int tried = 0; tried < kLetters; ++tried) {
        // The search starts at the running letter and wraps: from 'y' it tries y, z, a and so on
        // up to x.
        QString made = CtPath::MakePath(folder, NextName(), extension);
        if (!CtPath::FileExists(made) && !CtPath::FolderExists(made)) {
            return made;
        }
    }
    return {};
}
