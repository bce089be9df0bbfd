#pragma once

namespace velmor::test {

/// How long a test waits for a window to be shown or activated, or for
/// something else the event loop brings, before it fails: a failsafe, not a
/// measure. Qt's own default (5 s) is within reach of a loaded two-core
/// machine running the sanitized build; half a minute is not.
inline constexpr int kWindowWait = 30000;

}  // namespace velmor::test
