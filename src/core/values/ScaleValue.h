#pragma once

#include "platform/kernel/Unset.h"

/// A map scale as a paper amount and a ground amount; the scale is paper /
/// ground. Made without values it is (1, 1); unset when either is 1e308.
class tScaleValue
{
public:
    tScaleValue() = default;
    tScaleValue(double paper, double ground)
        : m_paper(paper)
        , m_ground(ground)
    {}

    void Set(double paper, double ground)
    {
        m_paper = paper;
        m_ground = ground;
    }
    [[nodiscard]] double GetPaper() const { return m_paper; }
    [[nodiscard]] double GetGround() const { return m_ground; }
    [[nodiscard]] bool IsUnset() const { return !IsSet(m_paper) || !IsSet(m_ground); }

    /// (x, ground x x / paper) when set and paper is not 0; else, and when
    /// a number or x is not finite, unchanged.
    [[nodiscard]] tScaleValue ScaledToPaper(double x) const;
    /// (paper x x / ground, x) when set and ground is not 0; else, and when
    /// a number or x is not finite, unchanged.
    [[nodiscard]] tScaleValue ScaledToGround(double x) const;

    bool operator==(const tScaleValue&) const = default;

private:
    double m_paper = 1.0;
    double m_ground = 1.0;
};
