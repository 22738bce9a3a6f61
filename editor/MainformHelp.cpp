// Help, the About box and the add-in launchers of the main window.
#include "Mainform.h"

void TMainForm1::Contents1Click() {}
void TMainForm1::Keyword1Click() {}
void TMainForm1::System3xS1Click() {}
void TMainForm1::About1Click() {}
void TMainForm1::GraphicALDPIXA1Click() {}
void TMainForm1::MusicALDONKA1Click() {}
