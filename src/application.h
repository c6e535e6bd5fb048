#pragma once

#include "plateforme/canal.h"

#include <QWidget>

class QApplication;

namespace korva {
class Accueil;
}

namespace korva {

// The root of the interface: window title, the application-wide theme and the home.
class ApplicationKorvaLune : public QWidget {
    Q_OBJECT
public:
    explicit ApplicationKorvaLune(plateforme::Canal &canal, QWidget *parent = nullptr);

    // Settings that must hold before any widget exists: locale, style and palette built from the
    // seed 0xFFF28C18 in dark brightness, page background 0xFF081226.
    static void preparer(QApplication &application);
    // The text faces and the application's font: after the first frame, which shows no text.
    static void preparerPolices(QApplication &application);

    static constexpr const char *titre = "KorvaLune";
    Accueil *accueil() const { return maison; }

private:
    Accueil *maison;
};

} // namespace korva
