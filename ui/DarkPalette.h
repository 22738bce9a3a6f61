#pragma once

#include <QPalette>

// True when the desktop draws text light on dark, so that our own colours
// (scenario colouring, the kit output pane) take their dark-theme set.
inline bool isDarkPalette(const QPalette &palette)
{
    return palette.color(QPalette::Base).lightness() < 128;
}
