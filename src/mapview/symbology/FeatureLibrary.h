#pragma once

#include "mapview/symbology/StyleList.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class tDataDictionary;
class tNamedFeature;

/// The named feature styles that outlive the program: one style for every
/// feature type name met in any data file, seven default styles, a header
/// value and the show mode, kept in "feature.bin" in the configuration
/// folder. A short-lived value: made, loaded, read or edited, saved when
/// something changed, deleted. User-interface thread.
///
/// Default styles: 0 default point (symbol 1), 1 waypoint (symbol 2), 2 a
/// third point style (symbol 3), 3 a line, 4 positions outside features
/// (not joined; the answer of FindStyle for the default), 5 a line, 6 the
/// precision circle (hidden).
class CFeatureLibrary
{
public:
    static constexpr int kDefaultCount = 7;
    static constexpr std::int32_t kHeaderValue = 10;
    static constexpr const char* kFileName = "feature.bin";
    /// Where a file that could not be read is kept before it is overwritten.
    static constexpr const char* kBadSuffix = ".bad";
    /// Show modes: by each style's visible flag, every type, none.
    static constexpr std::int32_t kShowByStyle = 0;
    static constexpr std::int32_t kShowAll = 1;
    static constexpr std::int32_t kShowNone = 2;

    /// The seven defaults, header value 10, show mode 1, no named styles.
    CFeatureLibrary();
    ~CFeatureLibrary();

    CFeatureLibrary(const CFeatureLibrary&) = delete;
    CFeatureLibrary& operator=(const CFeatureLibrary&) = delete;

    /// Reads "feature.bin" with other writers denied, appending its named
    /// styles, marking those that belong to a feature type of the dictionary
    /// (when one is given) as in use. A file that cannot be opened or read
    /// gives message 157 and false; what was read before a read error stays.
    /// A file that could not be read is kept as "feature.bin.bad" by the
    /// next Save before it is overwritten.
    [[nodiscard]] bool Load(const tDataDictionary* dictionary);
    /// Writes "feature.bin" beside the old file and renames it into place,
    /// with all other access to the old file denied meanwhile. Message 158
    /// and false, with the old file unchanged, when it cannot be written.
    [[nodiscard]] bool Save();

    /// The path of "feature.bin" in the configuration folder, its name
    /// matched without regard to case.
    [[nodiscard]] static QString GetPath();

    /// Reads a library's bytes (header value, named styles, defaults, show
    /// mode) into this library, as Load does after opening the file. False
    /// at the first read error, with what was read before it kept.
    [[nodiscard]] bool Read(std::span<const std::uint8_t> bytes, const tDataDictionary* dictionary);
    /// The library's bytes; nothing when a style cannot be stored.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> Write() const;

    /// Default 0 to 6, or null; the library keeps it.
    [[nodiscard]] tNamedFeature* GetDefaultStyle(int index) const;
    /// Gives the style the default index and, when its class fits the index
    /// (a point style for 0 to 2, a line style for 3 to 6), makes it that
    /// default; otherwise the style is dropped and the default stays.
    void SetDefaultStyle(std::unique_ptr<tNamedFeature> style, int index);
    /// With `useDefault`, default 4; otherwise the first named style of that
    /// name (exact) and type id, or null.
    [[nodiscard]] tNamedFeature* FindStyle(const QString& name,
                                           std::uint16_t typeId,
                                           bool useDefault) const;
    [[nodiscard]] tStyleList& GetStyles() { return m_styles; }
    [[nodiscard]] const tStyleList& GetStyles() const { return m_styles; }
    [[nodiscard]] std::int32_t GetShowMode() const { return m_showMode; }
    void SetShowMode(std::int32_t mode) { m_showMode = mode; }
    [[nodiscard]] std::int32_t GetHeaderValue() const { return m_headerValue; }

private:
    /// Sets the style's inUse from the first feature type of its name.
    static void MarkUse(tNamedFeature& style, const tDataDictionary& dictionary);
    [[nodiscard]] bool WriteFile(const QString& path, const std::vector<std::uint8_t>& bytes) const;

    tStyleList m_styles;
    std::array<std::unique_ptr<tNamedFeature>, kDefaultCount> m_defaults;
    std::int32_t m_headerValue = kHeaderValue;
    std::int32_t m_showMode = kShowAll;
    /// The file Load could not read: Save keeps it as ".bad" first.
    QString m_unreadFile;
};
