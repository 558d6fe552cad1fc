// The program's icon, in the small sizes a window shows, from the PNGs compiled into the program.
#pragma once

#include <QIcon>

// A rounded square with a note, a dot and a dash: music and Morse. Sizes 16 to 64 pixels, for the
// title bar and the task switcher, rendered at build time from org.vossik.Vossik.svg, the same
// picture the icon theme installs in sizes up to 256 pixels for the menu and the desktop.
QIcon VossikIcon();
