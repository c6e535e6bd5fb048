#pragma once

#include "hote/vue_web.h"

#include <QString>
#include <QStringList>

namespace hote {

// The places the engine looks for its helper process and its resource pack, in its own order.
// It aborts the whole process when neither is found, so the host looks first.
QStringList candidatsProcessusMoteur();
QStringList candidatsRessourcesMoteur();
bool fichiersMoteurPresents();

// Loads the web view component from `chemin` (a library name without its suffix). Nothing when
// the file is missing, is not a library, lacks a dependency, or comes from another build.
FabriqueVue chargerComposant(const QString &chemin);

} // namespace hote
