#pragma once

#include "comui/fields/AngleField.h"
#include "comui/fields/DateTimeField.h"
#include "comui/fields/DistanceField.h"
#include "comui/fields/TimeSpanField.h"
#include "core/text/ScaleField.h"

#include <memory>

/// The fields that the dialog exchange helpers make when a caller passes
/// none, configured from the current settings. The display formats
/// implement it and install it as a service (plat::Services); each call makes
/// a new field that the caller owns.
class tDefaultFields
{
public:
    virtual ~tDefaultFields() = default;

    [[nodiscard]] virtual std::unique_ptr<CtAngleField> CreateAngleField() = 0;
    [[nodiscard]] virtual std::unique_ptr<CtTimeSpanField> CreateSpanField() = 0;
    /// A field of lengths shown in the unit of the code.
    [[nodiscard]] virtual std::unique_ptr<CtDistanceField> CreateUnitField(int unitCode) = 0;
    [[nodiscard]] virtual std::unique_ptr<CtDateTimeField> CreateDurationField() = 0;
    [[nodiscard]] virtual std::unique_ptr<CtDateTimeField> CreateDateField() = 0;
    /// Null when the scale format has no field.
    [[nodiscard]] virtual std::unique_ptr<tScaleField> CreateScaleField() = 0;
};
