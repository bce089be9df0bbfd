#pragma once

#include <cstdint>

/// Gathers the 1-sigma precisions of a feature's positions (metres) and
/// gives two components for each direction: the root mean square of the
/// precisions given, and the largest one. Unset (1e308) and non-finite
/// values are left out; a component without any value is 1e308.
class tPrecisionAccumulator
{
public:
    void Add(double horizontal, double vertical);

    [[nodiscard]] double GetHorizontal() const;
    [[nodiscard]] double GetVertical() const;
    [[nodiscard]] double GetWorstHorizontal() const;
    [[nodiscard]] double GetWorstVertical() const;

private:
    struct Component
    {
        double sumOfSquares = 0.0;
        double largest = 0.0;
        std::int32_t count = 0;

        void Add(double value);
        [[nodiscard]] double Mean() const;
        [[nodiscard]] double Largest() const;
    };

    Component m_horizontal;
    Component m_vertical;
};
