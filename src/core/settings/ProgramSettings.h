#pragma once

#include "comui/time/TimeSpan.h"
#include "core/notify/EventNotifier.h"
#include "platform/gdi/LogFont.h"

#include <QString>

#include <algorithm>
#include <cstdint>

class CtRegistry;

/// The settings private to this program, kept in the registry section
/// "Velmor\Main Program\Settings" below the product family's key.
///
/// The defaults hold from construction; Load replaces each with the stored
/// value or the same default. Setters change only the object: they neither
/// notify nor write. User-interface thread.
class tProgramSettings : public tEventNotifier<std::uint8_t>
{
public:
    static constexpr int kDefaultPercentOfMemoryLeft = 70;
    static constexpr int kDefaultWebMapPrintingFactor = 100;

    tProgramSettings();
    ~tProgramSettings() override;

    void Load(const CtRegistry& registry);
    /// Writes the settings the program changes itself; the memory, loop,
    /// offset, MrSID and web-map values are only ever read. False when a
    /// value could not be written (see CtRegistry).
    [[nodiscard]] bool Save(CtRegistry& registry) const;
    /// Writes the print font to the "Print Font" subkey.
    [[nodiscard]] bool SavePrintFont(CtRegistry& registry) const;

    [[nodiscard]] const QString& GetSymbolBitmapFile() const { return m_symbolBitmapFile; }
    void SetSymbolBitmapFile(const QString& name) { m_symbolBitmapFile = name; }
    [[nodiscard]] bool GetSaveSettings() const { return m_saveSettings; }
    void SetSaveSettings(bool on) { m_saveSettings = on; }
    [[nodiscard]] bool GetMinimiseOnUse() const { return m_minimiseOnUse; }
    void SetMinimiseOnUse(bool on) { m_minimiseOnUse = on; }
    void GetFlagpinWarningTime(CtTimeSpan& span) const { span = m_flagpinWarningTime; }
    void SetFlagpinWarningTime(const CtTimeSpan& span) { m_flagpinWarningTime = span; }
    [[nodiscard]] int GetDatabaseCacheSize() const { return m_databaseCacheSize; }
    void SetDatabaseCacheSize(int size) { m_databaseCacheSize = size; }
    [[nodiscard]] int GetFeatureCacheSize() const { return m_featureCacheSize; }
    void SetFeatureCacheSize(int size) { m_featureCacheSize = size; }
    [[nodiscard]] int GetLanguage() const { return m_language; }
    void SetLanguage(int language) { m_language = language; }
    [[nodiscard]] int GetPercentOfMemoryLeft() const { return m_percentOfMemoryLeft; }
    /// The share of `available` bytes that `percent` (clamped to 0..100)
    /// gives an image: the memory limit of the image readers.
    [[nodiscard]] static std::uint64_t ShareOfMemory(int percent, std::uint64_t available)
    {
        return static_cast<std::uint64_t>(std::clamp(percent, 0, 100)) * (available / 100);
    }
    [[nodiscard]] int GetBitmapChunkSize() const { return m_bitmapChunkSize; }
    void SetBitmapChunkSize(int bytes) { m_bitmapChunkSize = bytes; }
    [[nodiscard]] const plat::LogFont& GetPrintFont() const { return m_printFont; }
    void SetPrintFont(const plat::LogFont& font) { m_printFont = font; }
    [[nodiscard]] int GetMaxLoopSize() const { return m_maxLoopSize; }
    [[nodiscard]] int GetOffsetMethod() const { return m_offsetMethod; }
    [[nodiscard]] int GetMaxMrSIDBitmap() const { return m_maxMrSIDBitmap; }
    [[nodiscard]] int GetWebMapPrintingFactor() const { return m_webMapPrintingFactor; }

private:
    // The defaults, both of a new object and of Load for a missing value.
    static constexpr double kDefaultFlagpinWarningSeconds = 5.0;
    static constexpr int kDefaultDatabaseCacheSize = 500;
    static constexpr int kDefaultFeatureCacheSize = 10;
    static constexpr int kDefaultLanguage = 0;
    static constexpr int kDefaultBitmapChunkSize = 0x80000;
    static constexpr int kDefaultMaxLoopSize = 100;
    static constexpr int kDefaultOffsetMethod = 1;
    static constexpr int kDefaultMaxMrSIDBitmap = 2000;

    QString m_symbolBitmapFile;
    bool m_saveSettings = true;
    bool m_minimiseOnUse = false;
    CtTimeSpan m_flagpinWarningTime;
    int m_databaseCacheSize = kDefaultDatabaseCacheSize;
    int m_featureCacheSize = kDefaultFeatureCacheSize;
    int m_language = kDefaultLanguage;
    int m_percentOfMemoryLeft = kDefaultPercentOfMemoryLeft;
    int m_bitmapChunkSize = kDefaultBitmapChunkSize;
    plat::LogFont m_printFont;  // height 0: no font stored
    int m_maxLoopSize = kDefaultMaxLoopSize;
    int m_offsetMethod = kDefaultOffsetMethod;
    int m_maxMrSIDBitmap = kDefaultMaxMrSIDBitmap;
    int m_webMapPrintingFactor = kDefaultWebMapPrintingFactor;
};
