/*
 * Answers the host's questions about printers through the CUPS client library: which queues and
 * papers exist, whether a queue can take a job, and what became of a job. The class keeps no state
 * between calls, so the number `envoyer` returns is what the caller passes to `suivre` and
 * `retirer`. Listing, readiness and sending use the library's destination calls, while following a
 * job builds protocol requests by hand through `demander`. What the library allocates is copied
 * into Qt values, then freed before each method returns.
 */
#include "hote/impression/spouleur.h"

#include <QFile>

#include <cups/cups.h>

#include <algorithm>

namespace hote {

namespace {

// The same paper printed to its edges is listed twice by some printers: the user picks a size,
// the printer its margins.
QString sansBord(QString nom)
{
    // Only a trailing suffix goes: "iso_a4_210x297mm_borderless" becomes "iso_a4_210x297mm".
    if (nom.endsWith(QLatin1String("_borderless")))
        nom.chop(int(qstrlen("_borderless")));
    return nom;
}

// An option the queue does not have comes back null and gives an empty string, so callers compare
// or test for empty without a null check.
QString attribut(const cups_dest_t *dest, const char *nom)
{
    return QString::fromUtf8(cupsGetOption(nom, dest->num_options, dest->options));
}

QString libelleDe(const cups_dest_t *dest)
{
    // A description made of blanks counts as none, and the queue's name is shown.
    const QString info = attribut(dest, "printer-info").trimmed();
    return info.isEmpty() ? QString::fromUtf8(dest->name) : info;
}

// `parDefaut` is written only when the default is among the papers returned; otherwise it keeps
// the caller's value.
std::vector<Papier> papiersDe(cups_dest_t *dest, QString &parDefaut)
{
    std::vector<Papier> papiers;
    cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    // Without details the printer is still listed by `imprimantes`, with no paper to choose.
    if (!info)
        return papiers;
    const int nombre = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < nombre && i < 200; ++i) {
        cups_size_t taille{};
        if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &taille))
            continue;
        // CUPS gives sizes in hundredths of a millimetre: 21000 by 29700 is 210 × 297 mm.
        const QSizeF mm(taille.width / 100.0, taille.length / 100.0);
        if (mm.width() <= 0 || mm.height() <= 0)
            continue;
        const QString nom = sansBord(QString::fromUtf8(taille.media));
        // Names are compared once stripped, so of a bordered and a borderless entry the first one
        // met stays.
        if (std::any_of(papiers.begin(), papiers.end(), [&nom](const Papier &p) { return p.nom == nom; }))
            continue;
        const char *localise = cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &taille);
        QString libelle = localise ? QString::fromUtf8(localise).trimmed() : QString();
        // The library spells unknown sizes in inches and in English: ours says it in French.
        if (libelle.isEmpty() || libelle.contains(QLatin1String(" x ")) || libelle.startsWith(QLatin1String("Custom")))
            libelle = libellePapier(nom, mm);
        papiers.push_back({nom, libelle, mm});
    }
    // The queue's own "media-default"; the library's pick of a default size may be another one.
    if (ipp_attribute_t *media = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media")) {
        // Stripped like the list above, or a borderless default would match none of its names.
        const QString nom = sansBord(QString::fromUtf8(ippGetString(media, 0, nullptr)));
        if (std::any_of(papiers.begin(), papiers.end(), [&nom](const Papier &p) { return p.nom == nom; }))
            parDefaut = nom;
    }
    cupsFreeDestInfo(info);
    return papiers;
}

// The queue `nom` as the protocol names it; the spooler reads only its path.
QByteArray adresseImprimante(const QString &nom)
{
    // The name is percent-encoded into the path: a space becomes "%20".
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     nom.toUtf8().constData());
    return QByteArray(uri);
}

// The spooler's answer to a request about `nom`, asking for `voulus`; null when it gave none.
ipp_t *demander(ipp_op_t operation, const QString &nom, std::initializer_list<const char *> voulus, int travail = 0)
{
    // The library frees the request it sends; the answer belongs to the caller, who must delete
    // it. `cupsLastError` has to be read before the next request replaces it.
    ipp_t *demande = ippNewRequest(operation);
    ippAddString(demande, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, adresseImprimante(nom).constData());
    // The target comes first among the operation's attributes: the printer, then the job. With
    // `travail` at 0 the request is about the printer alone.
    if (travail > 0)
        ippAddInteger(demande, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", travail);
    ippAddString(demande, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddStrings(demande, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(voulus.size()), nullptr,
                  voulus.begin());
    return cupsDoRequest(CUPS_HTTP_DEFAULT, demande, "/");
}

// An answer can exist and still carry an error status, such as "not found", so both are tested.
bool reussie(ipp_t *reponse, ipp_status_t statut) { return reponse && statut <= IPP_STATUS_OK_EVENTS_COMPLETE; }

// Accepts a value of whatever type, and gives an empty list when the attribute is absent.
QStringList textes(ipp_t *reponse, const char *nom)
{
    QStringList liste;
    if (ipp_attribute_t *a = ippFindAttribute(reponse, nom, IPP_TAG_ZERO))
        for (int i = 0; i < ippGetCount(a) && i < 64; ++i)
            if (const char *v = ippGetString(a, i, nullptr))
                liste << QString::fromUtf8(v);
    return liste;
}

// 0 when absent, which is no state of the protocol: `constaterTravail` then treats the job as
// still on its way.
int entier(ipp_t *reponse, const char *nom)
{
    ipp_attribute_t *a = ippFindAttribute(reponse, nom, IPP_TAG_ENUM);
    return a ? ippGetInteger(a, 0) : 0;
}

class SpouleurCups final : public Spouleur {
public:
    std::vector<Imprimante> imprimantes() override
    {
        cups_dest_t *dests = nullptr;
        const int nombre = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        std::vector<Imprimante> liste;
        for (int i = 0; i < nombre; ++i) {
            cups_dest_t *dest = &dests[i];
            if (dest->instance)
                continue; // the user's saved option sets of a queue, not another printer
            Imprimante imprimante;
            imprimante.nom = QString::fromUtf8(dest->name);
            imprimante.libelle = libelleDe(dest);
            imprimante.parDefaut = dest->is_default != 0;
            // This asks the queue for its details, so one slow printer delays the whole list.
            imprimante.papiers = papiersDe(dest, imprimante.papierParDefaut);
            liste.push_back(std::move(imprimante));
        }
        cupsFreeDests(nombre, dests);
        // Stable, so the others keep the library's order: A, B (default), C becomes B, A, C.
        std::stable_sort(liste.begin(), liste.end(),
                         [](const Imprimante &a, const Imprimante &b) { return a.parDefaut && !b.parDefaut; });
        return liste;
    }

    EtatImprimante etat(const QString &nom) override
    {
        EtatImprimante etat{nom, {}};
        cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nom.toUtf8().constData(), nullptr);
        if (!dest) {
            // Read at once: it separates a service that does not answer from a queue that is gone.
            const ipp_status_t erreur = cupsLastError();
            etat.raison = erreur == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || erreur == IPP_STATUS_ERROR_INTERNAL
                ? QStringLiteral("Le service d’impression de l’ordinateur ne répond pas.")
                : QStringLiteral("L’imprimante « %1 » n’est plus connue de l’ordinateur.").arg(nom);
            return etat;
        }
        etat.libelle = libelleDe(dest);
        // printer-state: 3 idle, 4 printing, 5 stopped (paused by someone, or in error).
        if (attribut(dest, "printer-state") == QLatin1String("5"))
            etat.raison = raisonImprimante(attribut(dest, "printer-state-reasons").split(QLatin1Char(',')), QString(),
                                           etat.libelle,
                                           QStringLiteral("L’imprimante « %1 » est en pause.").arg(etat.libelle));
        else if (attribut(dest, "printer-is-accepting-jobs") == QLatin1String("false"))
            etat.raison = QStringLiteral("L’imprimante « %1 » refuse les impressions pour le moment.").arg(etat.libelle);
        cupsFreeDests(1, dest);
        return etat;
    }

    Envoi envoyer(const QString &nom, const QString &libelle, const QString &pdf, const QString &titre,
                  const QString &papier, int copies) override
    {
        cups_option_t *options = nullptr;
        // Each addition may move the array and returns the new count; both are needed to free it
        // below.
        int nombre = cupsAddOption("copies", QByteArray::number(copies).constData(), 0, &options);
        // With no "media" option the queue applies its own default paper.
        if (!papier.isEmpty())
            nombre = cupsAddOption("media", papier.toUtf8().constData(), nombre, &options);
        const int travail = cupsPrintFile2(CUPS_HTTP_DEFAULT, nom.toUtf8().constData(), QFile::encodeName(pdf).constData(),
                                           titre.toUtf8().constData(), nombre, options);
        // Kept before other library calls, since the number 0 alone does not say why the job was
        // refused.
        const ipp_status_t erreur = cupsLastError();
        cupsFreeOptions(nombre, options);
        if (travail > 0)
            return {travail, {}};
        switch (erreur) {
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
            return {0, QStringLiteral("L’imprimante « %1 » refuse les impressions pour le moment.").arg(libelle)};
        case IPP_STATUS_ERROR_NOT_FOUND:
            return {0, QStringLiteral("L’imprimante « %1 » n’est plus connue de l’ordinateur.").arg(libelle)};
        case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        case IPP_STATUS_ERROR_INTERNAL:
            return {0, QStringLiteral("Le service d’impression de l’ordinateur ne répond pas.")};
        default:
            return {0, QStringLiteral("L’imprimante « %1 » a refusé le ticket.").arg(libelle)};
        }
    }

    FaitsTravail suivre(const QString &nom, int travail) override
    {
        FaitsTravail faits;
        // Both questions are put even if the first fails, because the printer's answer decides
        // what a missing job means.
        ipp_t *tache = demander(IPP_OP_GET_JOB_ATTRIBUTES, nom, {"job-state"}, travail);
        const ipp_status_t erreurTache = cupsLastError();
        ipp_t *imprimante = demander(IPP_OP_GET_PRINTER_ATTRIBUTES, nom,
                                     {"printer-state", "printer-state-reasons", "printer-state-message"});
        const ipp_status_t erreurImprimante = cupsLastError();
        if (reussie(tache, erreurTache))
            faits.etat = entier(tache, "job-state");
        else
            faits.reponse = erreurTache == IPP_STATUS_ERROR_NOT_FOUND ? FaitsTravail::Reponse::inconnu
                                                                      : FaitsTravail::Reponse::sansReponse;
        // Example: the job is not found but the printer answers, so the reply stays `inconnu` and
        // the job is taken for printed. If the queue is not found either, `imprimanteConnue` turns
        // false and the job is taken for refused.
        if (reussie(imprimante, erreurImprimante)) {
            faits.etatImprimante = entier(imprimante, "printer-state");
            faits.raisonsImprimante = textes(imprimante, "printer-state-reasons");
            faits.messageImprimante = textes(imprimante, "printer-state-message").value(0);
        } else if (erreurImprimante == IPP_STATUS_ERROR_NOT_FOUND) {
            faits.imprimanteConnue = false;
        } else if (faits.reponse == FaitsTravail::Reponse::inconnu) {
            // Nothing known of the printer either: looked at again rather than guessed.
            faits.reponse = FaitsTravail::Reponse::sansReponse;
        }
        // The texts were copied into Qt strings, so nothing in `faits` points into these answers.
        ippDelete(tache);
        ippDelete(imprimante);
        return faits;
    }

    void retirer(const QString &nom, int travail) override
    {
        // The last 0 cancels the job without purging its record. The result is dropped: a job that
        // could not be removed is not reported.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nom.toUtf8().constData(), travail, 0);
    }
};

} // namespace

} // namespace hote

// What the host finds in this module when it first needs the spooler.
extern "C" Q_DECL_EXPORT hote::Spouleur *korva_spouleur_cups() { return new hote::SpouleurCups; }
