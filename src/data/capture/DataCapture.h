#pragma once

#include "core/notify/EventNotifier.h"

#include <array>
#include <cstdint>
#include <memory>

class CFeatureManager;
class tFeatureAttributes;
class tPendingFeatureList;
class tRVXDataFile;
class tVector;
struct tCapturePosition;

/// Adds features to the open data file from positions and attributes that
/// the user types in: it opens a feature of a dictionary feature type (one
/// may be nested in another), adds entered positions to it (or, with none
/// open, to the current run of positions outside features), sets its
/// offset, and finishes or abandons it.
///
/// A notifier of (code, feature entry): 0 a feature was opened, 1 finished,
/// 2 abandoned, 7 its offset changed. Capture follows the data file: it
/// acts only on a loaded file opened read-write. User-interface thread only.
class CDataCapture : public tEventNotifier<std::int32_t, std::int32_t>
{
public:
    static constexpr std::int32_t kEventStarted = 0;
    static constexpr std::int32_t kEventFinished = 1;
    static constexpr std::int32_t kEventAbandoned = 2;
    static constexpr std::int32_t kEventOffset = 7;

    explicit CDataCapture(CFeatureManager& featureManager);
    ~CDataCapture() override;
    CDataCapture(const CDataCapture&) = delete;
    CDataCapture& operator=(const CDataCapture&) = delete;

    /// 1 or 2 while that many features are open, else 0.
    [[nodiscard]] std::int32_t GetDepth() const;
    /// The next position number of the open feature; with none, the count
    /// of the current run outside features.
    [[nodiscard]] std::int32_t GetPositionCount() const;
    [[nodiscard]] bool IsActive() const { return m_active != 0; }
    [[nodiscard]] bool IsBlocked() const { return m_blocked != 0; }

    /// Opens a feature of the feature type, stamped now, with an offset
    /// record of the units' offset form and the type's offset kind; its
    /// entry, or -1 when the feature manager refuses it (two open already)
    /// or the data file has no room for its start and end (after the data
    /// file's message).
    std::int32_t StartFeature(std::int32_t featureType);
    /// A copy of the attributes, stamped now, closes the open feature; its
    /// entry, or -1 with no feature open or when its end could not be
    /// written (the feature then stays open).
    std::int32_t FinishFeature(const tFeatureAttributes& attributes);
    /// Drops the open feature; false with none open. A feature that left
    /// nothing behind (no position, no nested feature: nothing changed in
    /// the file after its start was written) gives the file back the
    /// unmodified state it had before it started.
    bool AbandonFeature();
    /// Adds an entered position: refused (false) while inactive or
    /// blocked, with an unset coordinate, when it was not typed in (manual
    /// flag clear), or when the data file has no room for it (after the
    /// data file's message). A beep says it was taken. With `replace` the
    /// open feature's positions so far are discarded, but only once every
    /// check has passed: a refused position leaves them as they were.
    [[nodiscard]] bool LogPosition(const tCapturePosition& position, bool replace = false);
    /// The open feature's offset; false with none open.
    [[nodiscard]] bool SetOffset(const tVector& vector);
    /// The open feature's offset in inclination and slope distance; null
    /// with none open.
    [[nodiscard]] std::unique_ptr<tVector> GetOffset() const;

private:
    void OnDataFileEvent(std::int32_t code, std::int32_t value);
    void OnFileLoaded();
    void OnFileClosing();

    CFeatureManager& m_featureManager;
    tRVXDataFile& m_dataFile;
    std::uint8_t m_active = 0;
    std::uint8_t m_blocked = 1;
    std::int32_t m_depth = 0;
    /// Per open feature: the file's change count just after its start was
    /// written, when the file was unmodified before it; else none.
    std::array<std::uint64_t, 2> m_cleanStart{};
    std::array<bool, 2> m_startedClean{};
    std::unique_ptr<tPendingFeatureList> m_pending;
    tSubscription m_dataFileSubscription;
};
