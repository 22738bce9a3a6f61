#pragma once

#include <Qt>

class QMdiArea;

// Qt's own tiling makes a grid; these are the two tilings of the platform's
// frame: Vertical stacks full-width windows one above the other, Horizontal
// puts full-height windows side by side. Minimized windows keep their place.
void tileSubWindows(QMdiArea &mdiArea, Qt::Orientation stacking);
