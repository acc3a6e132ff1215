#pragma once

#include <QIcon>

// The images of the device tree, 32 x 32: image index = server state + 3 x device kind, so that
// images 0 to 14 cover the five kinds (SPI, PAR, EXT, PKP, BUS) in the three server states; image
// 15 is the master control panel. Each kind has its own shape; the server state is a mark in
// the corner that differs in shape as well as colour (none; a check mark in a disc; an
// exclamation mark in a triangle).
namespace deviceimages {

inline constexpr int kStateCount = 3;
inline constexpr int kMasterPanelImage = 15;
inline constexpr int kImageCount = 16;
inline constexpr int kImageSize = 32;

// The image of an object: the master panel image for a master control panel, else state + 3 x
// kind (a state outside 0 to 2 counts as 0).
int ImageIndex(int kind, int serverState, bool master);
// What that image shows beyond the kind, in words for a screen reader: "Мастер" for the master
// control panel, the server state 1 or 2 in plain words, empty for state 0.
QString ImageDescription(int kind, int serverState, bool master);
// One image of the list; an index outside it gives an empty icon. Needs a GUI application.
const QIcon& GetImage(int index);

}  // namespace deviceimages

// The program's icon and the icons of the frame's commands, from the program's resources.
QIcon GetProgramIcon();
QIcon GetCommandIcon(const char* name);
