#pragma once

#include <cstdint>

class CFeatureManager;
class tFeature;

/// Walks the finished features of the open data file in entry order: the
/// end entries of features, the notes and the ends of not-in-feature runs
/// (positions with the run-end flag), passing over entries with the second
/// mark; deleted features are visited. It holds a reference on the current
/// feature and on a second one (the one before Advance), and releases both
/// when it goes.
class tFeatureIterator
{
public:
    explicit tFeatureIterator(CFeatureManager& manager);
    ~tFeatureIterator();

    tFeatureIterator(const tFeatureIterator&) = delete;
    tFeatureIterator& operator=(const tFeatureIterator&) = delete;

    /// Starts before the first entry and steps to the first feature.
    tFeature* First();
    /// The given feature (or none) becomes the current one.
    void Start(tFeature* feature);
    /// The next or previous feature from the current one (from the start or
    /// the end of the file without one); null at the end.
    tFeature* Next();
    tFeature* Previous();
    /// Keeps the current feature as the second one and moves on.
    tFeature* Advance();

    [[nodiscard]] tFeature* GetCurrent() const { return m_current; }
    [[nodiscard]] tFeature* GetSecond() const { return m_second; }

private:
    tFeature* Step(int direction);
    [[nodiscard]] bool IsStop(std::int32_t index) const;

    CFeatureManager& m_manager;
    tFeature* m_current = nullptr;
    tFeature* m_second = nullptr;
    std::int32_t m_position = -1;  // entry index of the walk
};
