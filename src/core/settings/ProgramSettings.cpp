/*
 * Moves the program's own settings between the object and two registry sections, one for general
 * values and one for the print font. Load reads both, putting a default in place of a missing
 * value and of some out-of-range ones. Writing is split: Save covers the general values the
 * program changes, and the font is stored only by SavePrintFont, so a new font needs that call as
 * well. Each of the two writes inside its own write scope and reports failure if a value or the
 * end of the scope fails.
 */
#include "core/settings/ProgramSettings.h"

#include "comui/app/Registry.h"
#include "platform/kernel/Thread.h"

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("Velmor\\Main Program\\Settings");
const QString kFontSection = QStringLiteral("Velmor\\Main Program\\Settings\\Print Font");
const QString kDefaultSymbolBitmapFile = QStringLiteral("symbols.bmp");

}  // namespace

tProgramSettings::tProgramSettings()
    : m_symbolBitmapFile(kDefaultSymbolBitmapFile)
    , m_flagpinWarningTime(CtTimeSpan::FromSeconds(kDefaultFlagpinWarningSeconds))
{
    // The same value Load uses when a stored font has no "CharSet".
    m_printFont.charSet = 1;
}

tProgramSettings::~tProgramSettings() = default;

void tProgramSettings::Load(const CtRegistry& registry)
{
    plat::AssertUiThread();
    m_symbolBitmapFile = registry.GetString(kSection, QStringLiteral("Bitmap symbols file"),
                                            kDefaultSymbolBitmapFile);
    // Only the stored value 1 switches these on.
    m_saveSettings = registry.GetInt(kSection, QStringLiteral("Save settings"), 1) == 1;
    m_minimiseOnUse = registry.GetInt(kSection, QStringLiteral("Minimise on use"), 0) == 1;
    m_databaseCacheSize =
        registry.GetInt(kSection, QStringLiteral("Database cache size"), kDefaultDatabaseCacheSize);
    m_featureCacheSize =
        registry.GetInt(kSection, QStringLiteral("Feature cache size"), kDefaultFeatureCacheSize);
    m_language = registry.GetInt(kSection, QStringLiteral("Language"), kDefaultLanguage);
    // Stored as a number of seconds, the unit Save writes; a missing value gives 5.0.
    m_flagpinWarningTime = CtTimeSpan::FromSeconds(registry.GetDouble(
        kSection, QStringLiteral("Flagpin warning time"), kDefaultFlagpinWarningSeconds));
    m_bitmapChunkSize =
        registry.GetInt(kSection, QStringLiteral("Bitmap chunk size"), kDefaultBitmapChunkSize);
    m_percentOfMemoryLeft = registry.GetInt(kSection, QStringLiteral("Percent of memory left"),
                                            kDefaultPercentOfMemoryLeft);
    m_maxLoopSize = registry.GetInt(kSection, QStringLiteral("Max loop size"), kDefaultMaxLoopSize);
    m_offsetMethod =
        registry.GetInt(kSection, QStringLiteral("Offset method"), kDefaultOffsetMethod);
    m_maxMrSIDBitmap =
        registry.GetInt(kSection, QStringLiteral("Max MrSID Bitmap"), kDefaultMaxMrSIDBitmap);
    m_webMapPrintingFactor = registry.GetInt(kSection, QStringLiteral("WebMap printing factor"),
                                             kDefaultWebMapPrintingFactor);

    // Only 0 is replaced, by 100; other values are taken as stored.
    if (m_webMapPrintingFactor == 0) {
        m_webMapPrintingFactor = kDefaultWebMapPrintingFactor;
    }
    // An impossible percentage gives the default rather than the nearest limit: 101 and -5 both
    // become 70, while 0 and 100 are kept. Save does not write this value, so a bad stored one is
    // corrected again at each load.
    if (m_percentOfMemoryLeft < 0 || m_percentOfMemoryLeft > 100) {
        m_percentOfMemoryLeft = kDefaultPercentOfMemoryLeft;
    }

    // A height of 0 means no font was ever chosen: the rest is not read.
    const int height = registry.GetInt(kFontSection, QStringLiteral("Height"), 0);
    // The font the object already holds stays in place, whether from the constructor or from
    // SetPrintFont.
    if (height == 0) {
        return;
    }
    // Built in a local and assigned in one step at the end, so fields of an earlier font do not
    // mix with the loaded ones.
    plat::LogFont font;
    font.height = height;
    font.charSet =
        static_cast<std::uint8_t>(registry.GetInt(kFontSection, QStringLiteral("CharSet"), 1));
    font.weight = registry.GetInt(kFontSection, QStringLiteral("Weight"), 0);
    font.italic =
        static_cast<std::uint8_t>(registry.GetInt(kFontSection, QStringLiteral("Italic"), 0));
    font.underline =
        static_cast<std::uint8_t>(registry.GetInt(kFontSection, QStringLiteral("Underline"), 0));
    font.pitchAndFamily = static_cast<std::uint8_t>(
        registry.GetInt(kFontSection, QStringLiteral("PitchAndFamily"), 48));
    const QByteArray face =
        registry.GetString(kFontSection, QStringLiteral("FaceName"), QString()).toUtf8();
    // One byte of the array is kept back for the closing zero.
    auto length = std::min<qsizetype>(face.size(), font.faceName.size() - 1);
    // A longer name is cut before the character that does not fit whole: no
    // UTF-8 sequence is left broken.
    while (length > 0 && length < face.size() && (face[length] & 0xC0) == 0x80) {
        --length;
    }
    std::copy_n(face.constData(), length, font.faceName.begin());
    // Ends a name that fills the array; length is at most the size minus one, so no character is
    // overwritten.
    font.faceName.back() = '\0';
    m_printFont = font;
}

bool tProgramSettings::Save(CtRegistry& registry) const
{
    plat::AssertUiThread();
    CtRegistry::WriteScope write(registry);
    bool ok = true;
    // The registry call stands before && ok in each line, so a failed value does not stop the
    // later ones from being written.
    ok = registry.SetString(kSection, QStringLiteral("Bitmap symbols file"), m_symbolBitmapFile)
         && ok;
    ok = registry.SetInt(kSection, QStringLiteral("Save settings"), m_saveSettings ? 1 : 0) && ok;
    ok =
        registry.SetInt(kSection, QStringLiteral("Minimise on use"), m_minimiseOnUse ? 1 : 0) && ok;
    ok =
        registry.SetInt(kSection, QStringLiteral("Database cache size"), m_databaseCacheSize) && ok;
    ok = registry.SetInt(kSection, QStringLiteral("Feature cache size"), m_featureCacheSize) && ok;
    ok = registry.SetInt(kSection, QStringLiteral("Language"), m_language) && ok;
    ok = registry.SetDouble(kSection, QStringLiteral("Flagpin warning time"),
                            m_flagpinWarningTime.GetSeconds())
         && ok;
    ok = registry.SetInt(kSection, QStringLiteral("Bitmap chunk size"), m_bitmapChunkSize) && ok;
    // End is called even when a value failed, and its own failure also makes the result false.
    return write.End() && ok;
}

bool tProgramSettings::SavePrintFont(CtRegistry& registry) const
{
    plat::AssertUiThread();
    CtRegistry::WriteScope write(registry);
    bool ok = true;
    // A height of 0 is written like any other, and makes the next Load skip the remaining font
    // values.
    ok = registry.SetInt(kFontSection, QStringLiteral("Height"), m_printFont.height) && ok;
    ok = registry.SetInt(kFontSection, QStringLiteral("CharSet"), m_printFont.charSet) && ok;
    ok = registry.SetInt(kFontSection, QStringLiteral("Weight"), m_printFont.weight) && ok;
    ok = registry.SetInt(kFontSection, QStringLiteral("Italic"), m_printFont.italic) && ok;
    ok = registry.SetInt(kFontSection, QStringLiteral("Underline"), m_printFont.underline) && ok;
    ok = registry.SetInt(kFontSection, QStringLiteral("PitchAndFamily"), m_printFont.pitchAndFamily)
         && ok;
    // The name is read up to its first zero byte, so the array must hold one, as Load ensures. The
    // bytes are UTF-8, matching the toUtf8 there.
    ok = registry.SetString(kFontSection, QStringLiteral("FaceName"),
                            QString::fromUtf8(m_printFont.faceName.data()))
         && ok;
    return write.End() && ok;
}
