// The main window's design measures, in twips, turned into pixels.
#pragma once

#include <QRect>

namespace folioweld::app {

// 1 pixel = 15 twips at 96 DPI.
constexpr int twipsToPixels(int twips)
{
    return (twips + 7) / 15;
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

} // namespace folioweld::app
