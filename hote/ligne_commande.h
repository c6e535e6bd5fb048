#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace hote {

// What the command line asks for, read before anything else starts.
enum class DemandeLigneCommande { lancer, aide, version };

// `--help` and `--version` (the first of them wins); everything else starts the program, which
// reads its own option itself and skips the rest in silence.
DemandeLigneCommande lireLigneCommande(const QStringList &arguments);

QByteArray texteAide();
QByteArray texteVersion();

// Answers `--help` or `--version` on standard output and gives the exit status; nothing when the
// program is to start. Needs no display, no application object and no running instance.
std::optional<int> repondreLigneCommande(int argc, char **argv);

} // namespace hote
