#pragma once

#include <QPalette>

// The window's colour schemes: application palettes over the Fusion style, so every widget,
// dialog and the status bar take them up.
enum class ColourScheme
{
    Blue,
    Black,
    Silver
};

namespace ColourSchemes {
// The palette the whole application gets.
QPalette palette(ColourScheme scheme);
// The status bar's own palette: it stands apart from the pages, as the toolbar does.
QPalette statusBarPalette(ColourScheme scheme);
// The palette of lists, tables and trees: light in every scheme, so Fusion's expand arrows, drawn
// in the window text colour, are dark on them.
QPalette viewPalette(ColourScheme scheme);
// Makes Fusion the application's style and scheme its palette.
void apply(ColourScheme scheme);
} // namespace ColourSchemes
