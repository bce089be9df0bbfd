#pragma once

#include "core/notify/EventNotifier.h"
#include "core/values/OptionalString.h"

#include <QChar>
#include <QString>

#include <cstdint>

class CtRegistry;

/// How values are written on screen: angle and scale formats, the order of
/// a position's two coordinates, the text of an empty value, the time
/// reference and the first letters of default data-file and waypoint-file
/// names; shared with the suite in the section "Common\Style Of Display".
///
/// Events are one bit per changed setting; a setter notifies only when the
/// value really changes, loading never notifies. User-interface thread.
class tDisplayStyle : public tWordNotifier
{
public:
    static constexpr std::uint16_t kAngleFormatChanged = 1;
    static constexpr std::uint16_t kScaleFormatChanged = 2;
    static constexpr std::uint16_t kCoordinateOrderChanged = 4;
    static constexpr std::uint16_t kNullStringChanged = 8;
    static constexpr std::uint16_t kWaypointLetterChanged = 128;

    /// The built-in defaults; the empty-value text is string 6968.
    tDisplayStyle();
    ~tDisplayStyle() override;

    void Load(const CtRegistry& registry);
    /// Writes the seven values and flushes the store; false when something
    /// could not be written.
    [[nodiscard]] bool Save(CtRegistry& registry) const;
    /// Always unset: loading cannot fail.
    [[nodiscard]] tOptionalString GetLoadError() const { return {}; }

    /// 0 degrees, minutes and seconds; 1 degrees and minutes; 2 decimal degrees.
    [[nodiscard]] int GetAngleFormat() const { return m_angleFormat; }
    void SetAngleFormat(int format);
    [[nodiscard]] int GetScaleFormat() const { return m_scaleFormat; }
    void SetScaleFormat(int format);
    [[nodiscard]] bool IsCoordinateOrderSwapped() const { return m_coordinateOrderSwapped; }
    void SetCoordinateOrderSwapped(bool swapped);
    [[nodiscard]] QString GetNullString() const { return m_nullString; }
    /// Compared as a byte string: an empty text equals a null one.
    void SetNullString(const QString& text);
    [[nodiscard]] int GetTimeReference() const { return m_timeReference; }
    [[nodiscard]] QChar GetFileNameLetter() const { return m_fileNameLetter; }
    [[nodiscard]] QChar GetWaypointNameLetter() const { return m_waypointLetter; }
    void SetWaypointNameLetter(QChar letter);

private:
    template <class T>
    void Change(T& field, const T& value, std::uint16_t bit);

    int m_angleFormat = 0;
    int m_scaleFormat = 0;
    bool m_coordinateOrderSwapped = false;
    QString m_nullString;
    int m_timeReference = 1;
    QChar m_fileNameLetter = QLatin1Char('R');
    QChar m_waypointLetter = QLatin1Char('W');
};
