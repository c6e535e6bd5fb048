#pragma once

#include "hote/vue_web.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;

namespace hote {

// The places the engine looks for its helper process and its resource pack, in its own order.
// It aborts the whole process when neither is found, so the host looks first.
QStringList candidatsProcessusMoteur();
QStringList candidatsRessourcesMoteur();
bool fichiersMoteurPresents();

// Loads the web view component from `chemin` (a library name without its suffix) on a worker
// thread, started at once: the engine's libraries cost the GUI thread 60 to 80 ms otherwise,
// between the window's first frame and the opening's first moves. `suite` then runs on the
// constructing thread, never after the object is gone (going waits for the worker), with nothing
// when the file is missing, is not a library, lacks a dependency, or comes from another build.
class ChargementComposant {
public:
    ChargementComposant(const QString &chemin, std::function<void(FabriqueVue)> suite);
    ~ChargementComposant();
    ChargementComposant(const ChargementComposant &) = delete;
    ChargementComposant &operator=(const ChargementComposant &) = delete;

private:
    QObject recepteur;
    std::unique_ptr<QThread> fil;
};

} // namespace hote
