#include "hote/impression/travail.h"

namespace hote {

namespace {

// The protocol's job and printer states.
enum : int { travailRetenu = 4, travailArrete = 6, travailAnnule = 7, travailAbandonne = 8, travailFini = 9 };
constexpr int imprimanteArretee = 5;

// A message someone wrote is shown up to this length.
constexpr qsizetype longueurMessageMaximale = 120;

struct RaisonConnue {
    const char *cle;
    const char *texte; // %1: the printer
};

// In the order they are told: what the user can mend first, a pause last (a printer stopped for
// want of paper is paused as well).
const RaisonConnue raisonsConnues[] = {
    {"media-empty", "L’imprimante « %1 » n’a plus de papier."},
    {"media-needed", "L’imprimante « %1 » n’a plus de papier."},
    {"media-jam", "Le papier est coincé dans l’imprimante « %1 »."},
    {"door-open", "L’imprimante « %1 » est ouverte."},
    {"cover-open", "L’imprimante « %1 » est ouverte."},
    {"interlock-open", "L’imprimante « %1 » est ouverte."},
    {"toner-empty", "L’imprimante « %1 » n’a plus d’encre."},
    {"marker-supply-empty", "L’imprimante « %1 » n’a plus d’encre."},
    {"offline", "L’imprimante « %1 » ne répond pas."},
    {"connecting-to-device", "L’imprimante « %1 » ne répond pas."},
    {"timed-out", "L’imprimante « %1 » ne répond pas."},
    {"shutdown", "L’imprimante « %1 » ne répond pas."},
    {"paused", "L’imprimante « %1 » est en pause."},
};

// A reason's keyword without its level; empty for a mere report or warning, which stop nothing
// (a reason with no level is an error).
QString erreur(const QString &raison)
{
    const QString r = raison.trimmed();
    if (r.endsWith(QLatin1String("-report")) || r.endsWith(QLatin1String("-warning")) || r == QLatin1String("none"))
        return {};
    return r.endsWith(QLatin1String("-error")) ? r.chopped(int(qstrlen("-error"))) : r;
}

bool enErreur(const QStringList &raisons)
{
    for (const QString &r : raisons)
        if (!erreur(r).isEmpty())
            return true;
    return false;
}

// What a person typed, on one line and bounded; the spooler's own words for a pause say nothing.
QString messagePropre(const QString &message)
{
    QString propre;
    for (const QChar c : message)
        propre += c.isPrint() ? c : QLatin1Char(' ');
    propre = propre.simplified();
    if (propre == QLatin1String("Paused") || propre == QLatin1String("Reason Unknown"))
        return {};
    if (propre.size() > longueurMessageMaximale)
        propre = propre.left(longueurMessageMaximale - 1).trimmed() + QStringLiteral("…");
    return propre;
}

} // namespace

QString raisonImprimante(const QStringList &raisons, const QString &message, const QString &libelle, const QString &sinon)
{
    QStringList erreurs;
    for (const QString &r : raisons)
        if (const QString e = erreur(r); !e.isEmpty())
            erreurs << e;
    for (const RaisonConnue &connue : raisonsConnues) {
        if (!erreurs.contains(QLatin1String(connue.cle)))
            continue;
        const QString texte = QString::fromUtf8(connue.texte).arg(libelle);
        const QString dit = messagePropre(message);
        // A pause is someone's doing: what they wrote says why.
        if (QLatin1String(connue.cle) == QLatin1String("paused") && !dit.isEmpty())
            return texte.chopped(1) + QStringLiteral(" : « %1 ».").arg(dit);
        return texte;
    }
    return sinon;
}

ConstatTravail constaterTravail(const FaitsTravail &faits, const QString &libelle, bool dernier)
{
    using Issue = ConstatTravail::Issue;
    const QString refus = QStringLiteral("L’imprimante « %1 » a refusé le ticket.").arg(libelle);
    switch (faits.reponse) {
    case FaitsTravail::Reponse::sansReponse:
        return {Issue::enCours, {}};
    case FaitsTravail::Reponse::inconnu:
        // A spooler that keeps no history forgets a job once printed; a queue removed takes its
        // jobs with it.
        if (!faits.imprimanteConnue)
            return {Issue::refuse, QStringLiteral("L’imprimante « %1 » n’est plus connue de l’ordinateur.").arg(libelle)};
        return {Issue::fini, {}};
    case FaitsTravail::Reponse::lue:
        break;
    }
    switch (faits.etat) {
    case travailFini:
        return {Issue::fini, {}};
    case travailAnnule:
        return {Issue::refuse, QStringLiteral("Le ticket a été annulé sur l’imprimante « %1 ».").arg(libelle)};
    case travailAbandonne:
        return {Issue::refuse, raisonImprimante(faits.raisonsImprimante, faits.messageImprimante, libelle, refus)};
    case travailArrete:
        return {Issue::refuse, raisonImprimante(faits.raisonsImprimante, faits.messageImprimante, libelle, refus), true};
    case travailRetenu:
        return {Issue::refuse, QStringLiteral("Le ticket est retenu dans la file de l’imprimante « %1 ».").arg(libelle), true};
    default:
        break;
    }
    // Waiting or printing: it goes on unless the printer stopped with it inside.
    if (faits.etatImprimante == imprimanteArretee)
        return {Issue::refuse,
                raisonImprimante(faits.raisonsImprimante, faits.messageImprimante, libelle,
                                 QStringLiteral("L’imprimante « %1 » est en pause.").arg(libelle)),
                true};
    if (dernier && enErreur(faits.raisonsImprimante))
        return {Issue::refuse, raisonImprimante(faits.raisonsImprimante, faits.messageImprimante, libelle, refus), true};
    return {Issue::enCours, {}};
}

} // namespace hote
