#pragma once

#include <QFont>
#include <QString>

namespace korva {

// The bundled text face (Inter) and rounded icon set (Material Symbols Rounded), so the program
// looks the same on every machine. Registered once, each part when first needed.
void chargerPolices();

QFont policeTexte(qreal taillePx, int graisse = 400, qreal espacementLettres = 0);
QFont policeIcones(qreal taillePx);
QString familleTexte();
QString familleIcones();

// The icons the screens use, by their ligature name in the bundled set.
namespace icone {
inline const QString boutique = QStringLiteral("storefront");           // shop front
inline const QString telephone = QStringLiteral("call");                // telephone handset
inline const QString cadenas = QStringLiteral("lock");                  // padlock
inline const QString oeil = QStringLiteral("visibility");               // show the code
inline const QString oeilBarre = QStringLiteral("visibility_off");      // hide the code
inline const QString globe = QStringLiteral("public");                  // country
inline const QString chevronBas = QStringLiteral("expand_more");        // drop-down arrow
inline const QString chevronHaut = QStringLiteral("expand_less");       // upward arrow: the match before
inline const QString fermer = QStringLiteral("close");                  // a cross
inline const QString loupe = QStringLiteral("search");                  // magnifying glass
inline const QString lune = QStringLiteral("dark_mode");                // crescent moon
inline const QString soleil = QStringLiteral("light_mode");             // sun
inline const QString fleche = QStringLiteral("arrow_forward");          // arrow pointing right
inline const QString cadeau = QStringLiteral("redeem");                 // gift card
inline const QString erreur = QStringLiteral("error");                  // exclamation mark in a circle
inline const QString wifiBarre = QStringLiteral("wifi_off");            // crossed-out Wi-Fi
inline const QString actualiser = QStringLiteral("refresh");            // circular refresh arrow
inline const QString puzzle = QStringLiteral("extension");              // puzzle piece
inline const QString telecharger = QStringLiteral("download");          // downward download arrow
} // namespace icone

} // namespace korva
