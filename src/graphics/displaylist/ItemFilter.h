#pragma once

/// Decides whether a walk hands out an item: 0 rejects it. `data` is the
/// caller's, handed through unchanged. A function pointer, so that two
/// queries can tell whether they filter alike.
using tItemFilter = int (*)(void* item, void* data);
