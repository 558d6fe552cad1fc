// The program's icon, in the six sizes a desktop asks for, from the PNGs compiled into the program.
#pragma once

#include <QIcon>

// A rounded square with a note, a dot and a dash: music and Morse. Sizes 16 to 256 pixels,
// rendered at build time from org.vossik.Vossik.svg, the same picture the icon theme installs.
QIcon VossikIcon();
