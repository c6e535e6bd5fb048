/*
 * Takes a snapshot of the Linux process table from /proc and finds the pids below a given root.
 * Processes are read one after another, so the snapshot is not atomic, and entries that cannot be
 * read are left out.
 */
#include "tests/support/processus.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace soutien {

QHash<qint64, InfoProcessus> lireProcessus()
{
    QHash<qint64, InfoProcessus> tous;
    const QStringList entrees = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entree : entrees) {
        bool ok = false;
        const qint64 pid = entree.toLongLong(&ok);
        // Names that are not numbers, such as "self" or "sys", are not pids.
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process may exit between the listing and this open.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray texte = stat.readAll();
        // The command name may hold spaces and brackets: the fields start after the last ')'.
        const QList<QByteArray> champs = texte.mid(texte.lastIndexOf(')') + 2).split(' ');
        // Index 12 is the highest one read. For "42 (a b) S 7 ...", champs[0] is "S" and champs[1]
        // is the parent, 7.
        if (champs.size() < 13)
            continue;
        tous.insert(pid, {champs.at(1).toLongLong(), champs.at(11).toLongLong() + champs.at(12).toLongLong()});
    }
    return tous;
}

QHash<qint64, qint64> descendants(qint64 racine, const QHash<qint64, InfoProcessus> &tous)
{
    QHash<qint64, qint64> resultat;
    bool ajoute = true;
    // The hash has no useful order, so a child may be met before its parent. With root 10, 11
    // under 10 and 12 under 11, meeting 12 first adds 11 in pass one and 12 in pass two; pass
    // three adds nothing and ends the loop.
    while (ajoute) {
        ajoute = false;
        for (auto it = tous.cbegin(); it != tous.cend(); ++it) {
            const qint64 parent = it.value().parent;
            if (!resultat.contains(it.key()) && (parent == racine || resultat.contains(parent))) {
                resultat.insert(it.key(), parent);
                ajoute = true;
            }
        }
    }
    return resultat;
}

} // namespace soutien
