#pragma once

#include "comui/time/Time.h"
#include "comui/time/TimeSpan.h"

#include <QString>

/// Where the checks of Flagpins write the Flagpins that fail: one line per
/// failure with the reason's message number, the feature type's name, the
/// Flagpin's time and the gap concerned (unset when a neighbour is missing).
class tFlagpinLogBase
{
public:
    virtual ~tFlagpinLogBase() = default;

    virtual void WriteLine(int reasonMessage,
                           const QString& featureTypeName,
                           const CtTime& time,
                           const CtTimeSpan& gap) = 0;
};
