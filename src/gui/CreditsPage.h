#pragma once

#include <QColor>
#include <QString>

#include <vector>

/// One line of the credits roll: its text and measured size, where it is and
/// how it moves, and its colour with the speed of each component.
struct tCreditsLine
{
    QString text;
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    int dx = 0;
    int dy = 0;
    int red = 0;
    int green = 0;
    int blue = 0;
    int dred = 0;
    int dgreen = 0;
    int dblue = 0;
    QColor colour;
};

/// A page of the credits roll: a title line and the lines that move about
/// below it, shown for a lifetime of ticks.
struct tCreditsPage
{
    std::vector<tCreditsLine> lines;
    int lifetime = 0;
};
