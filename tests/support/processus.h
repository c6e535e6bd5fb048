#pragma once

#include <QHash>

namespace soutien {

// One process as /proc shows it: its parent, and the CPU time it used (user + system, in clock ticks).
struct InfoProcessus {
    qint64 parent = 0;
    qint64 ticks = 0;
};

// Every process of the machine, by pid.
QHash<qint64, InfoProcessus> lireProcessus();

// Every process below `racine` (children, their children…), with its parent.
QHash<qint64, qint64> descendants(qint64 racine, const QHash<qint64, InfoProcessus> &tous = lireProcessus());

} // namespace soutien
