/*
 * Multiplies 1-sigma precisions by factors from the installed tConfidenceFactors service, looked
 * up afresh on each call, so replaced tables count at once.
 */
#include "core/settings/ConfidenceFactors.h"

#include "platform/kernel/Services.h"
#include "platform/kernel/Unset.h"

namespace {

double Scale(double x, const tConfidenceFactors::tTable& table, int level)
{
    // An unset 1e308 times 2.0 would overflow to infinity.
    if (!IsSet(x)) {
        return x;
    }
    // Level 3 or -1 reads entry 0, so the index stays inside the table.
    const auto index = static_cast<std::size_t>(level >= 0 && level <= 2 ? level : 0);
    return x * table[index];
}

}  // namespace

tConfidenceFactors& tConfidenceFactors::Current()
{
    return plat::Services::Get<tConfidenceFactors>();
}

void tConfidenceFactors::Reset()
{
    Current() = tConfidenceFactors{};
}

double ScalePositionalPrecision(double x, int level)
{
    return Scale(x, tConfidenceFactors::Current().positional, level);
}

double ScaleHorizontalPrecision(double x, int level)
{
    return Scale(x, tConfidenceFactors::Current().horizontal, level);
}

double ScaleEllipsePrecision(double x, int level)
{
    return Scale(x, tConfidenceFactors::Current().ellipse, level);
}
