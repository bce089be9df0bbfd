#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// What one parse may spend, so that a reply from outside cannot exhaust the
/// stack or the memory: how deep nodes nest (elements, the children of a
/// DOCTYPE and the nodes parsed from parameter entities alike), how long a
/// chain of parameter entities may be, and how much replacement text is
/// parsed as markup. One record serves a whole document.
struct tXmlParseLimits
{
    /// Levels below the root; an end tag counts as a level of its own.
    static constexpr std::size_t kMaxDepth = 256;
    static constexpr std::size_t kMaxEntityChain = 16;
    /// Replacement texts parsed as markup for one document (16 MiB).
    static constexpr std::size_t kMaxReplacementBytes = std::size_t{16} << 20;

    std::size_t depth = 0;  // nodes parsing above the current one
    std::size_t replacementBytes = 0;
    /// The parameter-entity references being expanded, outermost first.
    std::vector<std::string> entityChain;
};
