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
// The palette of what is drawn on a light ground in every scheme: lists, tables, trees and menus.
// Fusion draws their arrows (a folder to open, a submenu) in the window text colour, so it is dark.
QPalette lightGroundPalette(ColourScheme scheme);
// Makes Fusion the application's style and scheme its palette.
void apply(ColourScheme scheme);
} // namespace ColourSchemes
