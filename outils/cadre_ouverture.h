#pragma once

#include <QRectF>
#include <QRegion>
#include <QSize>

#include <optional>

#include "apparence/palette.h"
#include "src/decorations.h"
#include "src/logo.h"

class QPainter;

// The opening screen's picture at one instant, composed from the painters the way the screen lays
// them out: for the preview tool and the drawing benchmark, not for the program.
namespace apercu {

struct Instant {
    qreal t = 0;                 // the 3 s timeline, 0 to 1
    std::optional<qreal> vague;  // the waiting loop, when the application waits
};

struct Disposition {
    QRectF logo;   // the 132 × 132 box; the rings are centred on it
    QRectF marque; // word mark line
    QRectF slogan; // tagline line
    QRectF ventes; // the 99 × 33 bars
    QRectF statut; // the 20-high status slot
};

Disposition disposer(QSize fenetre);

korva::PeintrePoints points(const Instant &instant, const korva::Palette &palette);
korva::PeintreLogo logo(const Instant &instant, const korva::Palette &palette);
korva::Ondes ondes(const Instant &instant);
korva::PeintreVentes ventes(const Instant &instant, const korva::Palette &palette);
qreal opaciteVentes(const Instant &instant);

// Background, dot grid, rings, logo and bars (texts too when `textes`), into a window-sized canvas.
void peindre(QPainter &canvas, QSize fenetre, const Instant &instant, const korva::Palette &palette, bool textes);

// What must be repainted between two instants: the union of the bounding rectangles of the
// elements whose inputs changed (the whole window while the grid still ramps).
QRegion zoneChangee(QSize fenetre, const Instant &avant, const Instant &apres, const korva::Palette &palette);

} // namespace apercu
