#pragma once

#include "comui/time/Time.h"
#include "comui/time/TimeSpan.h"
#include "comui/time/TimeZone.h"
#include "data/features/FlagpinLogBase.h"

#include <QFile>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class CtDateTimeField;
class CtTimeSpanField;

/// Where and how the Flagpin log is written: the folder of "FPLOG.TXT" (the
/// configuration directory), the program's time zone, the time now (UTC),
/// the user's locale, the display symbol whose first and third characters
/// separate times and dates, and the shell's open of a document.
struct tFlagpinLogPlace
{
    QString folder;
    CtTimeZone zone;
    CtTime now;
    QLocale locale;
    QString separatorSymbol;
    std::function<bool(const QString& path)> open;

    /// The program's own: its services, the user's locale and the library's
    /// display symbol of kind 10; `open` stays for the caller to give.
    [[nodiscard]] static tFlagpinLogPlace FromProgram();
};

/// The log of the Flagpins that could not be resolved, "FPLOG.TXT": a
/// nine-line header written when the log is made (the file created or
/// emptied), then one fixed-column line per Flagpin, CR LF line ends. Errors
/// of the file are swallowed: a log that cannot be written stays empty and
/// the read goes on.
class tFlagpinLog : public tFlagpinLogBase
{
public:
    static constexpr const char* kFileName = "FPLOG.TXT";

    tFlagpinLog(const QString& dataPath,
                const CtTimeSpan& warningTime,
                bool internal,
                tFlagpinLogPlace place);
    ~tFlagpinLog() override;

    tFlagpinLog(const tFlagpinLog&) = delete;
    tFlagpinLog& operator=(const tFlagpinLog&) = delete;

    /// The feature type's name padded and cut to 21 characters, the reason
    /// with the gap ("s's'", or "####.##" when unset or 9999.99 s and more)
    /// padded and cut to 30, the Flagpin's time "HH:mm:ss.nnn dd/MM/yyyy"
    /// in the program's zone with the log's separators.
    void WriteLine(int reasonMessage,
                   const QString& featureTypeName,
                   const CtTime& time,
                   const CtTimeSpan& gap) override;

    /// Closes the file; when lines were written asks message 7560
    /// (task-modal) and on Yes opens the log in the shell.
    void Finish();

    [[nodiscard]] std::int32_t GetLineCount() const { return m_lines; }
    [[nodiscard]] const QString& GetLogPath() const { return m_logPath; }

private:
    void Write(const QString& line);
    void WriteHeader(bool internal);

    QString m_dataPath;
    CtTimeSpan m_warningTime;
    std::int32_t m_lines = 0;
    QString m_logPath;
    QFile m_file;
    QString m_decimalSeparator;
    QString m_dateSeparator;
    QString m_timeSeparator;
    std::unique_ptr<CtDateTimeField> m_timeField;
    std::unique_ptr<CtTimeSpanField> m_spanField;
    tFlagpinLogPlace m_place;
};
