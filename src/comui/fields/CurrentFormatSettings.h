#pragma once

#include "comui/fields/FormatSettings.h"

#include <atomic>
#include <memory>

/// The library's current format settings, the ones new value fields take. A
/// service (plat::Services): CtLibraryServices installs it. Any thread.
class CtCurrentFormatSettings
{
public:
    /// Starts with the built-in symbols.
    CtCurrentFormatSettings();

    /// Makes a copy of the settings the current ones.
    void Install(const CtFormatSettings& settings);

    /// The current settings (never null).
    [[nodiscard]] std::shared_ptr<const CtFormatSettings> Get() const { return m_current.load(); }

private:
    std::atomic<std::shared_ptr<const CtFormatSettings>> m_current;
};
