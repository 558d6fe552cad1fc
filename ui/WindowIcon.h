// The program's icon, drawn at start-up in the six sizes a desktop asks for.
#pragma once

#include <QIcon>

// A rounded square with a dot, a dash and a note head: Morse and music. Sizes 16 to 256 pixels.
QIcon VossikIcon();
