#include "hote/impression/impressions.h"

#include "hote/impression/avis.h"
#include "hote/impression/carte_impression.h"
#include "plateforme/trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QPageSize>
#include <QFileInfo>
#include <QPrinter>
#include <QThreadPool>

#include <algorithm>

namespace hote {

namespace {

const QString raisonEchec = QStringLiteral("L’impression n’a pas pu être préparée. Réessayez.");
// A ticket printed on a full page would be a poster: the document's name as the queue shows it.
const QString nomDocument = QStringLiteral("Ticket");
constexpr int resolutionImpression = 300;

} // namespace

QString cheminPdf(const QString &dossier, const EspaceDisque &espace)
{
    if (!QDir().mkpath(dossier) || !placeSuffisante(espace, 0))
        return {};
    return cheminLibre(dossier, nomDeFichierSur(QStringLiteral("Impression.pdf")), {});
}

Impressions::Impressions(ContexteImpression contexte) : ctx(std::move(contexte)), garde(ctx.horloge)
{
    if (!ctx.spouleur)
        ctx.spouleur = spouleurCups();
}

Impressions::~Impressions()
{
    vie.terminer();
    // The engine may still be drawing on the printer from its own thread, after the view went:
    // the printer stays for it, and a job it never finished is never handed to the spooler.
    if (occupe && imprimante)
        (void)imprimante.release();
    delete carteOuverte.data();
}

template <class T> void Impressions::horsFil(std::function<T()> travail, std::function<void(T)> suite)
{
    if (!ctx.spouleur->bloquant()) {
        suite(travail());
        return;
    }
    QThreadPool::globalInstance()->start([travail = std::move(travail), suite = std::move(suite), temoin = vie.temoin(),
                                          spouleur = ctx.spouleur]() mutable {
        T resultat = travail();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [suite = std::move(suite), temoin, resultat = std::move(resultat)] {
                if (plateforme::vivant(temoin))
                    suite(resultat);
            },
            Qt::QueuedConnection);
    });
}

std::optional<ChoixImpression> Impressions::choixRetenu() const { return choixLu(ctx.reglages.valeur(cleImpression)); }

void Impressions::parLaPage(bool gesteRecent)
{
    if (occupe)
        return;
    const std::optional<ChoixImpression> retenu = choixRetenu();
    switch (garde.decider(gesteRecent, retenu && retenu->sansQuestion)) {
    case GardeImpression::Suite::refuser:
        return;
    case GardeImpression::Suite::demander:
        occupe = true;
        demander(QString());
        return;
    case GardeImpression::Suite::imprimer:
        occupe = true;
        verifierPuisImprimer(*retenu, true);
        return;
    }
}

void Impressions::parLUtilisateur()
{
    if (occupe)
        return;
    occupe = true;
    demander(QString());
}

void Impressions::demander(const QString &raison)
{
    plateforme::tracer(QStringLiteral("impression"));
    if (ctx.dialogue) {
        imprimante = std::make_unique<QPrinter>(QPrinter::HighResolution);
        ctx.dialogue(imprimante.get(), ctx.fenetre, [this, temoin = vie.temoin()](bool accepte) {
            if (!plateforme::vivant(temoin) || !occupe)
                return;
            if (!accepte || !ctx.imprimerPage(imprimante.get(), [this, temoin](bool) {
                    if (plateforme::vivant(temoin))
                        terminer();
                }))
                terminer();
        });
        return;
    }
    std::shared_ptr<Spouleur> spouleur = ctx.spouleur;
    horsFil<std::vector<Imprimante>>([spouleur] { return spouleur->imprimantes(); },
                                     [this, raison](std::vector<Imprimante> liste) { montrerCarte(std::move(liste), raison); });
}

void Impressions::montrerCarte(std::vector<Imprimante> liste, const QString &raison)
{
    if (!ctx.fenetre)
        return terminer();
    // What an earlier print said is over: the card says what is now.
    if (avisImpression)
        avisImpression->hide();
    auto *carte = new CarteImpression(liste, choixRetenu(), raison, ctx.palette(), ctx.fenetre);
    carteOuverte = carte;
    carte->surReponse = [this, carte](CarteImpression::Action action, const ChoixImpression &choix) {
        carte->surReponse = nullptr;
        carte->hide();
        carte->deleteLater(); // it is calling us from its own button
        reponseCarte(int(action), choix);
    };
    if (ctx.poserCarte)
        ctx.poserCarte(carte);
    carte->couvrirParent();
    plateforme::tracer(QStringLiteral("carte impression"));
}

void Impressions::reponseCarte(int action, const ChoixImpression &choix)
{
    if (ctx.rendreFocus)
        ctx.rendreFocus();
    switch (CarteImpression::Action(action)) {
    case CarteImpression::Action::annuler:
        return terminer();
    case CarteImpression::Action::pdf:
        return enregistrerPdf();
    case CarteImpression::Action::imprimer:
        break;
    }
    // The user's choice is kept for the next card, and for the receipts when so asked.
    ctx.reglages.ecrireValeur(cleImpression, versJson(choix));
    verifierPuisImprimer(choix, false);
}

void Impressions::verifierPuisImprimer(const ChoixImpression &choix, bool sansCarte)
{
    struct Verification {
        std::optional<Imprimante> imprimante;
        EtatImprimante etat;
    };
    std::shared_ptr<Spouleur> spouleur = ctx.spouleur;
    const QString nom = choix.imprimante;
    horsFil<Verification>(
        [spouleur, nom] {
            Verification v;
            for (Imprimante &i : spouleur->imprimantes())
                if (i.nom == nom)
                    v.imprimante = std::move(i);
            v.etat = v.imprimante ? spouleur->etat(nom) : EtatImprimante{nom, {}};
            if (!v.imprimante && v.etat.raison.isEmpty())
                v.etat.raison = QStringLiteral("L’imprimante « %1 » n’est plus connue de l’ordinateur.").arg(nom);
            return v;
        },
        [this, choix, sansCarte](Verification v) {
            if (!v.etat.raison.isEmpty()) {
                // The same document, asked again with the reason.
                plateforme::tracer(QStringLiteral("impression empechee"));
                return demander(v.etat.raison);
            }
            imprimerSur(choix, *v.imprimante, sansCarte);
        });
}

void Impressions::imprimerSur(const ChoixImpression &choix, const Imprimante &cible, bool sansCarte)
{
    imprimante = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!ctx.spouleur->viser(*imprimante, choix.imprimante)) {
        // Gone between the look and now: never printed on whatever Qt would take instead.
        return demander(QStringLiteral("L’imprimante « %1 » n’est plus connue de l’ordinateur.").arg(cible.libelle));
    }
    imprimante->setDocName(nomDocument);
    imprimante->setCopyCount(choix.copies);
    // The engine hands the toolkit pictures of the pages: at a printer's 1200 dpi an A4 page is
    // 140 million pixels drawn for seconds; 300 dpi is finer than any receipt printer's head.
    imprimante->setResolution(resolutionImpression);
    const auto papier = std::find_if(cible.papiers.begin(), cible.papiers.end(),
                                     [&choix](const Papier &p) { return p.nom == choix.papier; });
    if (papier != cible.papiers.end())
        imprimante->setPageSize(QPageSize(papier->millimetres, QPageSize::Millimeter, papier->libelle, QPageSize::FuzzyMatch));
    // A receipt roll has no margin to spare.
    imprimante->setPageMargins(QMarginsF(3, 3, 3, 3), QPageLayout::Millimeter);
    const QString libelle = cible.libelle;
    const bool lance = ctx.imprimerPage(imprimante.get(), [this, temoin = vie.temoin(), sansCarte, libelle](bool reussi) {
        if (!plateforme::vivant(temoin))
            return;
        if (!reussi) {
            plateforme::tracer(QStringLiteral("impression echouee"));
            return demander(raisonEchec);
        }
        plateforme::tracer(QStringLiteral("impression envoyee"));
        terminer();
        if (sansCarte)
            annoncer(QStringLiteral("Ticket envoyé à « %1 »").arg(libelle), true);
    });
    if (!lance)
        terminer();
}

void Impressions::enregistrerPdf()
{
    const QString dossier = ctx.dossierTelechargements;
    const EspaceDisque espace = ctx.espaceDisque ? ctx.espaceDisque(dossier) : espaceDisque(dossier);
    const QString chemin = cheminPdf(dossier, espace);
    if (chemin.isEmpty()) {
        terminer();
        return annoncer(QStringLiteral("Le PDF n’a pas pu être enregistré dans Téléchargements."), false);
    }
    imprimante = std::make_unique<QPrinter>(QPrinter::HighResolution);
    imprimante->setOutputFormat(QPrinter::PdfFormat);
    imprimante->setOutputFileName(chemin);
    imprimante->setDocName(nomDocument);
    const bool lance = ctx.imprimerPage(imprimante.get(), [this, temoin = vie.temoin(), chemin](bool reussi) {
        if (!plateforme::vivant(temoin))
            return;
        terminer();
        annoncer(reussi ? QStringLiteral("Enregistré dans Téléchargements : « %1 »").arg(QFileInfo(chemin).fileName())
                        : QStringLiteral("Le PDF n’a pas pu être enregistré dans Téléchargements."),
                 false);
    });
    if (!lance)
        terminer();
}

void Impressions::terminer()
{
    occupe = false;
}

void Impressions::annoncer(const QString &texte, bool actionChanger)
{
    if (!ctx.fenetre)
        return;
    if (!avisImpression)
        avisImpression = new AvisImpression(ctx.horloge, ctx.fenetre);
    if (actionChanger)
        avisImpression->montrer(texte, ctx.palette(), QStringLiteral("Changer d’imprimante"), [this] { parLUtilisateur(); });
    else
        avisImpression->montrer(texte, ctx.palette());
}

} // namespace hote
