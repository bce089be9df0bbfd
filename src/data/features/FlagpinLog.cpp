/*
 * Keeps a text file of the Flagpins that failed their checks and offers to show it at the end. The
 * constructor settles the separators and formatters, opens the file and writes the header;
 * WriteLine then adds a row per failure, and Finish closes the file and asks the user. All text
 * passes through Write, and whether m_file is open tells the methods if logging still works.
 * m_lines counts rows but not header lines, so a log with just its header raises no question.
 */
#include "data/features/FlagpinLog.h"

#include "comui/fields/CurrentFormatSettings.h"
#include "comui/fields/DateTimeField.h"
#include "comui/fields/FormatSettings.h"
#include "comui/fields/TimeSpanField.h"
#include "core/files/FileLocations.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/TimeManager.h"
#include "platform/kernel/Services.h"
#include "platform/user/MessageBox.h"
#include "resources/ResourceIds.h"

#include <QDir>

namespace {

constexpr int kSeparatorSymbol = 10;
constexpr int kNameWidth = 21;
constexpr int kReasonWidth = 30;
constexpr double kLongestGap = 9999.99;  // seconds; longer gaps are written as hashes

// The last argument also cuts longer text, so a long name cannot push the later columns out of
// line. Four characters in a width of 21 get 17 spaces.
QString Column(const QString& text, int width)
{
    return text.leftJustified(width, u' ', true);
}

}  // namespace

tFlagpinLogPlace tFlagpinLogPlace::FromProgram()
{
    tFlagpinLogPlace place;
    place.folder = GetCommonSettings().GetFileLocations().GetConfigurationDirectory();
    place.zone = GetTimeManager().GetTimeZone();
    place.now = CtTime::GetUtcNow();
    place.locale = QLocale::system();
    place.separatorSymbol =
        plat::Services::Get<CtCurrentFormatSettings>().Get()->GetSymbol(kSeparatorSymbol);
    return place;
}

// Members are initialised in order of declaration: m_logPath comes before m_place, so the folder
// is read before `place` is moved from. The body has to use m_place.
tFlagpinLog::tFlagpinLog(const QString& dataPath,
                         const CtTimeSpan& warningTime,
                         bool internal,
                         tFlagpinLogPlace place)
    : m_dataPath(dataPath)
    , m_warningTime(warningTime)
    , m_logPath(QDir(place.folder).filePath(QString::fromLatin1(kFileName)))
    , m_place(std::move(place))
{
    m_decimalSeparator = m_place.locale.decimalPoint();
    if (m_decimalSeparator.isEmpty()) {
        m_decimalSeparator = QStringLiteral(".");
    }
    const QString& symbol = m_place.separatorSymbol;
    // With the symbol ":./" times take ":" and dates "/". A symbol of one or two characters still
    // gives the time separator, while dates fall back to "/".
    m_timeSeparator = symbol.size() > 0 ? symbol.mid(0, 1) : QStringLiteral(":");
    m_dateSeparator = symbol.size() > 2 ? symbol.mid(2, 1) : QStringLiteral("/");

    const QString timePattern =
        QStringLiteral("HH'") + m_timeSeparator + QStringLiteral("'mm'") + m_timeSeparator
        + QStringLiteral("'ss'") + m_decimalSeparator + QStringLiteral("'nnn dd'") + m_dateSeparator
        + QStringLiteral("'MM'") + m_dateSeparator + QStringLiteral("'yyyy");
    m_timeField = std::make_unique<CtDateTimeField>(timePattern);
    m_timeField->SetTimeZone(m_place.zone);
    m_spanField = std::make_unique<CtTimeSpanField>();

    // Created or emptied; a file that cannot be made leaves the log without
    // lines, and the read goes on.
    m_file.setFileName(m_logPath);
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        WriteHeader(internal);
    }
}

tFlagpinLog::~tFlagpinLog()
{
    if (m_file.isOpen()) {
        m_file.close();
    }
}

void tFlagpinLog::Write(const QString& line)
{
    if (!m_file.isOpen()) {
        return;
    }
    // The file is opened without text mode, so the line end is spelled out here. The length
    // compared below is in UTF-8 bytes, not characters.
    const QByteArray bytes = line.toUtf8() + "\r\n";
    if (m_file.write(bytes) != bytes.size()) {
        m_file.close();  // a write error ends the log; the read goes on
    }
}

// Uses the separators, the zone and the warning time, so the constructor must have set them before
// it calls this.
void tFlagpinLog::WriteHeader(bool internal)
{
    CtDateTimeField now(QStringLiteral("dddd, dd MMMM yyyy hh'") + m_timeSeparator
                        + QStringLiteral("'mm tt"));
    now.SetTimeZone(m_place.zone);
    now.SetTime(m_place.now);
    CtTimeSpanField warning;
    static_cast<void>(
        warning.SetPattern(QStringLiteral("s'") + m_decimalSeparator + QStringLiteral("'nn's'")));
    warning.SetSpan(m_warningTime);

    Write(LoadResString(7564));
    Write({});
    Write(LoadResString(7565) + (internal ? LoadResString(str::kTextCombinedTitle) : m_dataPath));
    Write(now.GetText());
    Write({});
    Write(FormatMessage(LoadResString(7566), {warning.GetText()}));
    Write({});
    Write(LoadResString(7567));
    Write(QStringLiteral(
        "-------------------- ----------------------------- ------------ ----------"));
}

void tFlagpinLog::WriteLine(int reasonMessage,
                            const QString& featureTypeName,
                            const CtTime& time,
                            const CtTimeSpan& gap)
{
    if (!m_file.isOpen()) {
        return;
    }
    QString gapText;
    // The unset test comes first, so no seconds are read from a gap that has none. A gap of
    // 9999.98 s is still written as a number, 9999.99 s as hashes.
    if (gap.IsUnset() || gap.GetSeconds() >= kLongestGap) {
        gapText = QStringLiteral("####.##");
    } else {
        static_cast<void>(m_spanField->SetPattern(QStringLiteral("s's'")));
        gapText = m_spanField->FormatValue(gap);
    }
    m_timeField->SetTime(time);
    Write(Column(featureTypeName, kNameWidth)
          + Column(FormatMessage(LoadResString(reasonMessage), {gapText}), kReasonWidth)
          + m_timeField->GetText());
    ++m_lines;
}

// The file is closed before the question so that buffered rows are on disk when the shell opens
// it. FromProgram leaves `open` empty, and without one a Yes opens nothing.
void tFlagpinLog::Finish()
{
    if (m_file.isOpen()) {
        m_file.close();
    }
    if (m_lines <= 0) {
        return;
    }
    const QString question = FormatMessage(LoadResString(7560), {QString::number(m_lines)});
    if (CMessage::Question(question).Show() == plat::IDYES && m_place.open) {
        static_cast<void>(m_place.open(m_logPath));
    }
}
