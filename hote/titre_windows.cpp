// The title bar's colour on Windows: the caption colour and the dark mode flag of the window
// manager (DWM).

#include "hote/titre_natif.h"

#include <QWidget>

#include <dwmapi.h>
#include <windows.h>

namespace hote {

void colorerTitreNatif(QWidget *fenetre, QRgb couleur, bool clair)
{
    const HWND fenetreNative = reinterpret_cast<HWND>(fenetre->winId());
    const COLORREF legende = RGB(qRed(couleur), qGreen(couleur), qBlue(couleur));
    const BOOL sombre = clair ? FALSE : TRUE;
    // 20: DWMWA_USE_IMMERSIVE_DARK_MODE, 35: DWMWA_CAPTION_COLOR (Windows 11); older systems
    // refuse them, which leaves the default title bar.
    DwmSetWindowAttribute(fenetreNative, 20, &sombre, sizeof sombre);
    DwmSetWindowAttribute(fenetreNative, 35, &legende, sizeof legende);
}

} // namespace hote
