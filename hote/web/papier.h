#pragma once

#include <QByteArray>
#include <QString>

namespace web {

// Paper, not a screen: run in a page's own world before it is laid out for paper, it prints a
// page without print rules of its own in its light theme, ink black, whatever the program's
// theme. Gives back what it changed, as JSON, or an empty string when it left the page alone.
QString scriptPapier();
// Puts back what `scriptPapier` changed (`avant` is what it gave back).
QString scriptEcran(const QString &avant);
// Writes the engine's PDF `pdf` to `chemin`; false (and no file) when it is empty or cannot be
// written whole.
bool ecrirePdf(const QString &chemin, const QByteArray &pdf);
// A page stuck in a script never answers the one above: the print goes on without it.
constexpr int delaiPapierMs = 2000;

} // namespace web
