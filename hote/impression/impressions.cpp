/*
 * Carries one print at a time from the request to its end: ask on a card, check the printer, draw
 * the page to a temporary PDF, hand it to the spooler, then follow the job by timer. `occupe` is
 * held from the request until `terminer`, which each path must reach. `document` holds a PDF ready
 * to send, so a refusal can bring the card back about the same file. Spooler calls go through
 * `horsFil`, and late answers are dropped once the object is gone. Jobs already handed over are
 * followed apart, and their refusals wait for a free moment.
 */
#include "hote/impression/impressions.h"

#include "hote/impression/avis.h"
#include "hote/impression/carte_impression.h"
#include "plateforme/trace.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>

namespace hote {

namespace {

const QString raisonEchec = QStringLiteral("L’impression n’a pas pu être préparée. Réessayez.");
// A ticket printed on a full page would be a poster: the document's name as the queue shows it.
const QString nomDocument = QStringLiteral("Ticket");

// The paper chosen, else the printer's own, with the few millimetres a receipt roll can spare.
QPageLayout miseEnPage(const Imprimante &cible, const QString &papier)
{
    QPageSize taille(QPageSize::A4);
    // The first name that the printer really lists wins. With "A5" chosen and a list of only "A4"
    // and "X80MMY297MM", the first turn finds nothing and the second takes the printer's default;
    // when neither matches, A4 stands.
    for (const QString &voulu : {papier, cible.papierParDefaut}) {
        const auto trouve = std::find_if(cible.papiers.begin(), cible.papiers.end(),
                                         [&voulu](const Papier &p) { return p.nom == voulu; });
        if (!voulu.isEmpty() && trouve != cible.papiers.end()) {
            // The fuzzy match lets a size a hair off a standard one be taken as that standard
            // size.
            taille = QPageSize(trouve->millimetres, QPageSize::Millimeter, trouve->libelle, QPageSize::FuzzyMatch);
            break;
        }
    }
    return QPageLayout(taille, QPageLayout::Portrait, QMarginsF(3, 3, 3, 3), QPageLayout::Millimeter);
}

} // namespace

// A job handed to the spooler, looked at until it printed, was refused, or the time is up.
struct Impressions::Suivi {
    // Above zero for any job followed, since `envoyer` makes no record otherwise.
    int travail = 0;
    QString imprimante;
    QString libelle;
    // The PDF stays on disk while the job is followed, because a later refusal asks again about
    // this very file.
    QString document;
    qint64 debut = 0;
    // Owned by the record, so dropping the record drops its timer as well.
    std::unique_ptr<plateforme::Minuterie> prochain;
};

// An empty path means the folder could not be made or there is too little room; callers must test
// for it before writing.
QString cheminPdf(const QString &dossier, const EspaceDisque &espace)
{
    if (!QDir().mkpath(dossier) || !placeSuffisante(espace, 0))
        return {};
    return cheminLibre(dossier, nomDeFichierSur(QStringLiteral("Impression.pdf")), {});
}

Impressions::Impressions(ContexteImpression contexte) : ctx(std::move(contexte)), garde(ctx.horloge)
{
    if (!ctx.spouleur)
        ctx.spouleur = spouleurSysteme(QCoreApplication::applicationDirPath() + QStringLiteral("/korvacups"));
}

Impressions::~Impressions()
{
    // Must come first: deleting the card below fires its `destroyed` handler, and callbacks still
    // queued look at this witness before touching the object.
    vie.terminer();
    // The engine may still be drawing on the printer from its own thread, after the view went:
    // the printer stays for it, and a job it never finished is never handed to the spooler.
    if (occupe && imprimante)
        (void)imprimante.release();
    delete carteOuverte.data();
    enSuivi.clear();
    // Every document goes with its folder: the spooler keeps its own copy of those it took, and
    // a file the engine is still writing is written nowhere.
    dossierDocuments.reset();
}

// Runs `travail` and gives its result to `suite` on the application's thread. With a spooler that
// does not block, both run before this returns, so callers must have their state ready beforehand
// and do nothing after the call that counts on `suite` being still to come.
template <class T> void Impressions::horsFil(std::function<T()> travail, std::function<void(T)> suite)
{
    if (!ctx.spouleur->bloquant()) {
        suite(travail());
        return;
    }
    // `travail` may outlive this object on the pool thread, so it must capture copies and never
    // `this`. The shared pointer keeps the spooler alive until it is done.
    QThreadPool::globalInstance()->start([travail = std::move(travail), suite = std::move(suite), temoin = vie.temoin(),
                                          spouleur = ctx.spouleur]() mutable {
        T resultat = travail();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [suite = std::move(suite), temoin, resultat = std::move(resultat)] {
                // Tested here, on the application's thread, and not in the worker: the object
                // could go between the worker's test and the queued call.
                if (plateforme::vivant(temoin))
                    suite(resultat);
            },
            Qt::QueuedConnection);
    });
}

std::optional<ChoixImpression> Impressions::choixRetenu() const { return choixLu(ctx.reglages.valeur(cleImpression)); }

void Impressions::parLaPage(bool gesteRecent, OrigineImpression depuis)
{
    // A page asking while a print is under way is dropped, before the guard hears of it.
    if (occupe)
        return;
    const std::optional<ChoixImpression> retenu = choixRetenu();
    // A missing or unreadable choice counts as "ask". The silent branch dereferences `retenu`, so
    // the guard must answer `imprimer` only when the second argument was true.
    switch (garde.decider(gesteRecent, retenu && retenu->sansQuestion)) {
    case GardeImpression::Suite::refuser:
        return;
    case GardeImpression::Suite::demander:
        occupe = true;
        origine = std::move(depuis);
        demander(QString());
        return;
    case GardeImpression::Suite::imprimer:
        occupe = true;
        origine = std::move(depuis);
        verifierPuisImprimer(*retenu, true);
        return;
    }
}

// The user's own order skips the guard and the "no question" setting, so it leads to the card even
// when receipts print silently. This is also how a silent print's printer can be changed.
void Impressions::parLUtilisateur(OrigineImpression depuis)
{
    if (occupe)
        return;
    occupe = true;
    origine = std::move(depuis);
    demander(QString());
}

// The reference may point into `origine`, which `terminer` resets, so it must not be kept beyond
// the print under way.
const std::function<bool(const QString &, const QPageLayout &, std::function<void(bool)>)> &Impressions::imprimeurPdf() const
{
    return depuisSurgissante() ? origine.imprimerPdf : ctx.imprimerPdf;
}

void Impressions::demander(const QString &raison)
{
    plateforme::tracer(QStringLiteral("impression"));
    // When a dialogue is supplied it replaces the card and the spooler route altogether: the page
    // is drawn on the QPrinter, which is a member so that it outlives this call while the dialogue
    // and the engine use it.
    if (ctx.dialogue) {
        imprimante = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QWidget *parent = depuisSurgissante() ? origine.fenetre.data() : ctx.fenetre;
        ctx.dialogue(imprimante.get(), parent, [this, temoin = vie.temoin()](bool accepte) {
            if (!plateforme::vivant(temoin) || !occupe)
                return;
            const auto fin = [this, temoin](bool) {
                if (plateforme::vivant(temoin))
                    terminer();
            };
            // A pop-up's page goes to the file the stand-in chose.
            const bool lance = accepte
                && (depuisSurgissante() ? !imprimante->outputFileName().isEmpty()
                            && origine.imprimerPdf(imprimante->outputFileName(), imprimante->pageLayout(), fin)
                                        : ctx.imprimerPage(imprimante.get(), fin));
            // One exit for both a cancelled dialogue and a print that would not start; a started
            // one ends through `fin` instead.
            if (!lance)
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
    // A pop-up closed meanwhile takes its print along.
    QWidget *parent = depuisSurgissante() ? origine.fenetre.data() : ctx.fenetre;
    // The list may arrive after the window has gone. Ending here frees `occupe`, without which no
    // later print would be accepted.
    if (!parent)
        return terminer();
    // What an earlier print said is over: the card says what is now.
    if (avisImpression)
        avisImpression->hide();
    // The card starts from the settings, not from the failed try. As `reponseCarte` writes the
    // choice before checking it, a card reopened with a reason still shows what the user just
    // picked.
    auto *carte = new CarteImpression(liste, choixRetenu(), raison, ctx.palette(), parent);
    carteOuverte = carte;
    // Shared by the two handlers below, since the card ends either by an answer or by being
    // destroyed with its window. It stops the second from cancelling a print that the first has
    // already set going.
    auto repondue = std::make_shared<bool>(false);
    carte->surReponse = [this, carte, repondue](CarteImpression::Action action, const ChoixImpression &choix) {
        *repondue = true;
        plateforme::tracer(QStringLiteral("carte impression fermee"));
        carte->surReponse = nullptr;
        carte->hide();
        carte->deleteLater(); // it is calling us from its own button
        reponseCarte(int(action), choix);
    };
    // A pop-up closed under its card (its close key stays the user's): the print is off.
    QObject::connect(carte, &QObject::destroyed, [this, repondue, temoin = vie.temoin()] {
        if (*repondue)
            return;
        plateforme::tracer(QStringLiteral("carte impression fermee"));
        // Queued so that the card's destruction is over before `terminer` runs, which may itself
        // open another card. By then things may have moved on, hence the tests: still busy, and no
        // newer card open.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, temoin] {
                if (plateforme::vivant(temoin) && occupe && !carteOuverte)
                    reponseCarte(int(CarteImpression::Action::annuler), {});
            },
            Qt::QueuedConnection);
    });
    if (!depuisSurgissante() && ctx.poserCarte)
        ctx.poserCarte(carte);
    carte->couvrirParent();
    if (plateforme::traceActive()) {
        // Where its buttons are in its window: the shop day's user clicks them.
        const auto centre = [](const QWidget *bouton) {
            const QPoint c = bouton->mapTo(bouton->window(), bouton->rect().center());
            return QStringLiteral("%1,%2").arg(c.x()).arg(c.y());
        };
        plateforme::tracer(QStringLiteral("carte impression imprimer=%1 annuler=%2")
                               .arg(centre(carte->boutonImprimer()), centre(carte->boutonAnnuler())));
    }
}

// Focus goes back before the answer is acted on. A failed check can open a new card within this
// same call, and giving focus back afterwards would take the keyboard from it.
void Impressions::reponseCarte(int action, const ChoixImpression &choix)
{
    if (depuisSurgissante()) {
        if (origine.fenetre)
            origine.fenetre->setFocus(Qt::OtherFocusReason);
    } else if (ctx.rendreFocus) {
        ctx.rendreFocus();
    }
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

// Lists the printers anew, because the choice may come from the settings or from a card left open
// for long. A reason that is not empty means "cannot print now" and leads to the card, even for a
// silent print; the answer then comes back through `reponseCarte` with `sansCarte` false.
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
            // The state is asked only of a queue that was found; an unknown one gets an empty
            // state, filled with its own reason just below.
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
    // A document the spooler refused goes as it is to the printer chosen now.
    if (!document.isEmpty())
        return envoyer(choix, cible, sansCarte);
    const QString chemin = nouveauDocument();
    if (chemin.isEmpty() || !imprimeurPdf())
        return demander(raisonEchec);
    // The layout is worked out from the printer just checked, so the page is drawn at the size of
    // the paper it will meet.
    const bool lance = imprimeurPdf()(chemin, miseEnPage(cible, choix.papier),
                                       [this, temoin = vie.temoin(), choix, cible, sansCarte, chemin](bool reussi) {
                                           if (!plateforme::vivant(temoin))
                                               return;
                                           if (!reussi) {
                                               QFile::remove(chemin);
                                               plateforme::tracer(QStringLiteral("impression echouee"));
                                               return demander(raisonEchec);
                                           }
                                           // Set only once the file is complete. From here
                                           // `terminer` deletes it, unless `envoyer` passes it on
                                           // to a followed job first.
                                           document = chemin;
                                           envoyer(choix, cible, sansCarte);
                                       });
    // Nothing started, so the print ends without a card, unlike a drawing that began and failed,
    // which is asked about again.
    if (!lance) {
        QFile::remove(chemin);
        terminer();
    }
}

void Impressions::envoyer(const ChoixImpression &choix, const Imprimante &cible, bool sansCarte)
{
    std::shared_ptr<Spouleur> spouleur = ctx.spouleur;
    horsFil<Envoi>(
        [spouleur, choix, libelle = cible.libelle, pdf = document] {
            return spouleur->envoyer(choix.imprimante, libelle, pdf, nomDocument, choix.papier, choix.copies);
        },
        [this, nom = choix.imprimante, libelle = cible.libelle, sansCarte](Envoi envoi) {
            // A job number of zero or less means not taken. `document` is left set, so the next
            // answer sends or saves the same file without drawing the page again.
            if (envoi.travail <= 0) {
                // Not taken: the card again, about the same document.
                plateforme::tracer(QStringLiteral("impression refusee"));
                return demander(envoi.raison);
            }
            plateforme::tracer(QStringLiteral("impression envoyee"));
            auto suivi = std::make_unique<Suivi>();
            suivi->travail = envoi.travail;
            suivi->imprimante = nom;
            suivi->libelle = libelle;
            // Moves the file to the followed job and empties the member. Otherwise the `terminer`
            // below would delete a PDF that a later refusal still needs.
            suivi->document = std::exchange(document, QString());
            suivi->debut = ctx.horloge.maintenant();
            Suivi *s = suivi.get();
            // The raw pointer stays good when the list grows, as the record sits in its own
            // `unique_ptr`.
            s->prochain = ctx.horloge.unique(intervalleSuiviUs, [this, s] { regarder(s); });
            enSuivi.push_back(std::move(suivi));
            // With a card the user has just confirmed the printer; a silent print needs to say
            // where it went, and offers to change it.
            if (sansCarte)
                annoncer(QStringLiteral("Ticket envoyé à « %1 »").arg(libelle), true);
            terminer();
        });
}

void Impressions::regarder(Suivi *suivi)
{
    // Fixed before the spooler is asked, so the answer is judged by the same deadline even if it
    // comes back late. On the last look, a job still under way is let go rather than timed again.
    const bool dernier = ctx.horloge.maintenant() - suivi->debut >= dureeSuiviUs;
    std::shared_ptr<Spouleur> spouleur = ctx.spouleur;
    horsFil<FaitsTravail>([spouleur, nom = suivi->imprimante, travail = suivi->travail] { return spouleur->suivre(nom, travail); },
                          [this, suivi, dernier](FaitsTravail faits) {
                              // The record is sought by address alone: `suivi` must not be
                              // dereferenced until it is found, since it may have been removed
                              // while the spooler was answering.
                              const auto it = std::find_if(enSuivi.begin(), enSuivi.end(),
                                                           [suivi](const auto &s) { return s.get() == suivi; });
                              if (it == enSuivi.end())
                                  return;
                              const ConstatTravail constat = constaterTravail(faits, suivi->libelle, dernier);
                              if (constat.issue == ConstatTravail::Issue::enCours && !dernier) {
                                  suivi->prochain = ctx.horloge.unique(intervalleSuiviUs, [this, suivi] { regarder(suivi); });
                                  return;
                              }
                              // Taken out of the list before erasing, so its path and names remain
                              // readable to the end of this function.
                              const std::unique_ptr<Suivi> fini = std::move(*it);
                              enSuivi.erase(it);
                              if (constat.issue == ConstatTravail::Issue::refuse) {
                                  if (constat.retirer) {
                                      std::shared_ptr<Spouleur> s = ctx.spouleur;
                                      // Name and number are copied because `fini` is gone by the
                                      // time a pool thread runs this. Nothing waits for the
                                      // result; the card is asked for straight away.
                                      horsFil<bool>([s, nom = fini->imprimante, travail = fini->travail] {
                                          s->retirer(nom, travail);
                                          return true;
                                      }, [](bool) {});
                                  }
                                  return refuser(fini->document, constat.raison);
                              }
                              // Printed, or in the spooler's hands past the time it is followed:
                              // the spooler's copy is the one that counts now.
                              QFile::remove(fini->document);
                              plateforme::tracer(constat.issue == ConstatTravail::Issue::fini ? QStringLiteral("impression faite")
                                                                                            : QStringLiteral("impression laissee"));
                          });
}

void Impressions::refuser(const QString &documentRefuse, const QString &raison)
{
    plateforme::tracer(QStringLiteral("impression refusee"));
    refusEnAttente.emplace_back(documentRefuse, raison);
    // Asked at once, or when the print under way is over.
    if (!occupe) {
        // `terminer` does the asking: it clears the flag, takes the oldest refusal and sets the
        // flag again. If A and then B are refused while idle, A is asked about at once and B waits
        // until A's print has ended.
        occupe = true;
        terminer();
    }
}

void Impressions::enregistrerPdf()
{
    const QString dossier = ctx.dossierTelechargements;
    // The space check can be supplied from outside; the real disk is measured only when it is not.
    const EspaceDisque espace = ctx.espaceDisque ? ctx.espaceDisque(dossier) : espaceDisque(dossier);
    const QString chemin = cheminPdf(dossier, espace);
    const auto annoncerFin = [this](bool reussi, const QString &chemin) {
        annoncer(reussi ? QStringLiteral("Enregistré dans Téléchargements : « %1 »").arg(QFileInfo(chemin).fileName())
                        : QStringLiteral("Le PDF n’a pas pu être enregistré dans Téléchargements."),
                 false);
    };
    const QString echec = QStringLiteral("Le PDF n’a pas pu être enregistré dans Téléchargements.");
    // The document the spooler refused is the one saved; not saved, it stays on the card.
    if (!document.isEmpty()) {
        // `QFile::copy` never overwrites, so an existing file at that path counts as a failure
        // too. The temporary PDF is kept then, and the card can still print it.
        if (chemin.isEmpty() || !QFile::copy(document, chemin))
            return demander(echec);
        annoncerFin(true, chemin);
        return terminer();
    }
    // Without a refused document there is nothing to keep, so a failure is told in a notice and
    // the print ends.
    if (chemin.isEmpty() || !imprimeurPdf()) {
        annoncerFin(false, chemin);
        return terminer();
    }
    // No printer is involved in a saved file, so the page is plain A4 with 10 mm margins whatever
    // paper the card showed.
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    const bool lance = imprimeurPdf()(chemin, a4, [this, temoin = vie.temoin(), chemin, annoncerFin](bool reussi) {
        if (!plateforme::vivant(temoin))
            return;
        annoncerFin(reussi, chemin);
        terminer();
    });
    if (!lance)
        terminer();
}

// The single end of a print. It deletes a document nobody took over, frees the flag and the
// origin, then starts on the oldest waiting refusal, so on return `occupe` may be true again.
void Impressions::terminer()
{
    if (!document.isEmpty())
        QFile::remove(std::exchange(document, QString()));
    occupe = false;
    // A refused document is asked about over the main window: its pop-up may be long gone.
    origine = {};
    if (refusEnAttente.empty())
        return;
    // Moved into locals before `pop_front` destroys the entry. Just one is taken; the others wait
    // for the next call.
    auto [refuse, raison] = std::move(refusEnAttente.front());
    refusEnAttente.pop_front();
    occupe = true;
    document = refuse;
    demander(raison);
}

// One folder, made at first need, serves every print. The counter keeps names apart, so after
// ticket-4.pdf comes ticket-5.pdf and a file still being followed is not overwritten. If the
// folder cannot be made the path is empty and the member stays unset, so the next print tries
// again.
QString Impressions::nouveauDocument()
{
    if (!dossierDocuments) {
        auto dossier = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/korvalune-impression-XXXXXX"));
        if (!dossier->isValid())
            return {};
        dossierDocuments = std::move(dossier);
    }
    return dossierDocuments->filePath(QStringLiteral("ticket-%1.pdf").arg(++documentsFaits));
}

// The notice is made once over the main window and reused, even for a pop-up's print. Its button
// goes through `parLUtilisateur`, so it does nothing while another print is under way.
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
