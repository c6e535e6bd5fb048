#include "hote/hote.h"

#include "hote/appels.h"
#include "hote/composant.h"
#include "hote/dialogue_page.h"
#include "hote/fenetre.h"
#include "hote/garde_dialogues.h"
#include "hote/gestes.h"
#include "hote/impression/impressions.h"
#include "hote/mesure.h"
#include "hote/notifications.h"
#include "hote/permissions.h"
#include "hote/plateforme_affichage.h"
#include "hote/presence.h"
#include "hote/schemas.h"
#include "hote/sortie.h"
#include "hote/telechargements.h"
#include "hote/titre.h"
#include "hote/zoom.h"
#include "plateforme/trace.h"
#include "plateforme/vie.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace hote {

namespace {

using plateforme::traceActive;
using plateforme::tracer;

const QString etat = QStringLiteral("etat");
const QString pret = QStringLiteral("pret");
const QString horsLigne = QStringLiteral("horsLigne");
// A stopped load may be followed at once by the navigation that replaces it; the outcome owed to
// the program is that of the last one.
constexpr qint64 delaiRemplacementUs = 1'000'000;
// A renderer that dies on every load (a page that exhausts its memory) is retried ever more slowly,
// and after this many deaths in a row only when the user asks.
constexpr int rendusMortsMaximum = 5;
// A page that has lived this long after its load no longer counts as dying again and again.
constexpr qint64 delaiStabiliteUs = 30'000'000;

// The wait before the retry that follows `morts` deaths in a row: doubled at each, then capped.
qint64 delaiApresRenduMort(qint64 premierUs, int morts)
{
    return morts <= 0 ? 0 : premierUs << std::min(morts - 1, 3);
}

// A download under way looks at its disk's free space again after this many more bytes.
constexpr qint64 pasControleDisque = qint64(4) << 20;
const QString cleGeometrie = QStringLiteral("fenetre");
const QString cleZoom = QStringLiteral("zoom");
const QStringList methodes = {
    QStringLiteral("demarrer"),   QStringLiteral("afficherSite"), QStringLiteral("couleurTitre"),
    QStringLiteral("executer"),   QStringLiteral("recharger"),    QStringLiteral("ouvrirDehors"),
    QStringLiteral("preference"), QStringLiteral("retenir"),
};

bool adresseWeb(const QUrl &adresse)
{
    return adresse.isValid() && !adresse.host().isEmpty()
        && (adresse.scheme() == QLatin1String("http") || adresse.scheme() == QLatin1String("https"));
}

// Only web addresses leave for the user's browser: never a file, a script or a bare path.
void ouvrirDansNavigateur(const QUrl &adresse)
{
    if (adresseWeb(adresse))
        QDesktopServices::openUrl(adresse);
}

QString nomGenre(GenreDialogue genre)
{
    switch (genre) {
    case GenreDialogue::alerte:
        return QStringLiteral("alerte");
    case GenreDialogue::confirmation:
        return QStringLiteral("confirmation");
    case GenreDialogue::saisie:
        return QStringLiteral("saisie");
    case GenreDialogue::depart:
        return QStringLiteral("depart");
    }
    return {};
}

void ramenerFenetre(QWidget *f)
{
    if (f->isMinimized())
        f->setWindowState(f->windowState() & ~Qt::WindowMinimized);
    f->show();
    f->raise();
    f->activateWindow();
}

void ajouterOption(const char *variable, const QByteArray &option)
{
    QByteArray valeur = qgetenv(variable);
    if (valeur.contains(option))
        return;
    qputenv(variable, valeur.isEmpty() ? option : valeur + ' ' + option);
}

} // namespace

struct Hote::Prive final : SuiviVue {
    Prive(plateforme::Canal &canal, OptionsHote options)
        : canal(canal), horloge(canal.horloge()), options(std::move(options)), reglages(this->options.fichierReglages),
          appels(horloge)
    {
    }

    plateforme::Canal &canal;
    plateforme::Horloge &horloge;
    OptionsHote options;
    Reglages reglages;
    std::unique_ptr<FenetreHote> fenetre = std::make_unique<FenetreHote>();
    AppelsEnCours appels;
    std::unique_ptr<VueWeb> vue;
    plateforme::Vie vie;
    bool fin = false;
    QUrl adresseService; // the only origin the page's requests may be granted to
    Permissions permissions{reglages};
    // Questions on screen, each with the page's requests waiting for its answer.
    std::map<std::pair<QString, int>, std::vector<std::function<void(bool)>>> questions;
    NotificationsBureau notifications{[this] { ramenerFenetre(fenetre.get()); }, horloge, options.busNotifications};

    // "demarrer" waits for the window's first frame: the engine's start-up blocks the GUI thread.
    std::optional<ParametresVue> demande;
    std::unique_ptr<plateforme::Minuterie> secoursPremiereImage;
    bool composantAbsent = false;
    // The component loads on a worker thread once the first frame is out; a test's fabrique
    // needs none.
    std::unique_ptr<ChargementComposant> chargement;
    std::optional<FabriqueVue> fabriqueChargee;
    bool vueAttendue = false;
    // From the first frame until the engine has started the window keeps its first picture: the
    // engine's start cannot be split, and a still picture reads as the window appearing where a
    // stall in the opening's moves reads as a freeze.
    bool imageRetenue = false;
    std::unique_ptr<plateforme::Minuterie> finRetenue;

    PresenceVue presence{horloge, *fenetre, options.delaiReposUs};
    Gestes gestes{horloge};
    QPointer<PanneauTelechargements> panneau;
    CadenceTelechargements cadence{horloge};
    // The user's answer about downloads nobody clicked for, per origin, for this run only.
    std::map<QString, bool> telechargementsAutomatiques;
    bool questionTelechargements = false; // on screen
    // The download held for the user's answer, and its end if the engine reported it meanwhile
    // (a small file is all in before the engine can hold it).
    struct TelechargementRetenu {
        quint32 numero = 0;
        std::optional<bool> reussi;
        QString chemin;
    };
    std::optional<TelechargementRetenu> retenu;
    // Downloads under way: how many bytes they had at their last look at the disk (none yet: -1),
    // and the size they were known to have then.
    struct ControleDisque {
        qint64 recus = -1;
        qint64 total = -1;
    };
    std::map<quint32, ControleDisque> telechargementsSuivis;
    int zoom = zoomLu(reglages.valeur(cleZoom));
    std::vector<QShortcut *> raccourcis; // children of the window
    // Before the view goes: a print it is still drawing keeps its printer.
    Impressions impressions{ContexteImpression{
        horloge, reglages, fenetre.get(), [this]() -> const korva::Palette & { return paletteCourante(); },
        [this](QWidget *carte) { fenetre->poserDialogue(carte); }, [this] { fenetre->rendreFocus(); },
        [this](QPrinter *imprimante, std::function<void(bool)> fin) {
            if (!vue || finOuSortie())
                return false;
            vue->imprimer(imprimante, std::move(fin));
            return true;
        },
        options.dossierTelechargements, options.espaceDisque, options.spouleur, options.dialogueImpression}};
    GardeDialogues gardeDialogues{horloge};
    // The way out was taken: the page's dialogs and prints are refused until the program ends.
    bool sortie = false;
    std::unique_ptr<PorteDeSortie> sortieFenetre;
    QRgb couleurTitre = 0xFF081226;
    bool chargementEnCours = false;
    // The load under way was asked for by the program ("demarrer", "recharger") or is the host's
    // own fresh page: it ends in exactly one "pret" or "horsLigne", whatever happens.
    bool issueDue = false;
    // The last load ran past its bound: its page may be stuck in a script, which only a fresh
    // page gets out of.
    bool pageSuspecte = false;
    bool renduMort = false;
    int rendusMortsDeSuite = 0;
    std::unique_ptr<plateforme::Minuterie> relanceDifferee;
    std::unique_ptr<plateforme::Minuterie> stabilite;
    std::unique_ptr<plateforme::Minuterie> surveillance;
    // The page's dialogs waiting for the user, the last one on top.
    struct DialogueOuvert {
        quint64 numero;
        QPointer<DialoguePage> widget;
    };
    std::vector<DialogueOuvert> dialogues;
    QPointer<QWidget> focusAvantDialogue;
    // Moves and resizes come in bursts while the user drags: written once the burst is over.
    std::unique_ptr<plateforme::Minuterie> geometrie;

    void retenirGeometrie()
    {
        geometrie.reset();
        const QJsonObject valeur = fenetre->geometrie();
        if (reglages.valeur(cleGeometrie) != valeur)
            reglages.ecrireValeur(cleGeometrie, valeur);
    }

    void signaler(const QString &evenement)
    {
        if (evenement == pret)
            noterMesure("pret");
        else if (evenement == QLatin1String("composantAbsent"))
            noterMesure("composant-absent");
        QVariantMap argument;
        argument.insert(QStringLiteral("evenement"), evenement);
        // The program stops its automatic retries: only the user's own brings the page back.
        if (evenement == horsLigne && rendusMortsDeSuite >= rendusMortsMaximum)
            argument.insert(QStringLiteral("relance"), QStringLiteral("manuelle"));
        [](QCoro::Task<QVariant> appel) -> QCoro::Task<void> {
            try {
                co_await appel;
            } catch (...) {
                // The program's reply is not needed, nor its failure.
            }
        }(canal.appelerProgramme(etat, argument));
    }

    void demarrer(const QVariant &argument)
    {
        const QVariantMap m = argument.toMap();
        const QUrl adresse(m.value(QStringLiteral("adresse")).toString(), QUrl::StrictMode);
        if (!adresseWeb(adresse))
            return;
        adresseService = adresse;
        if (vue) {
            commencerChargementDu();
            vue->charger(adresse);
            return;
        }
        if (composantAbsent) {
            signaler(QStringLiteral("composantAbsent"));
            return;
        }
        demande = ParametresVue{adresse, m.value(QStringLiteral("agent")).toString(), options.dossierDonnees,
                                options.dossierCache};
        if (fenetre->premiereImageFaite()) {
            lancerAuTourSuivant();
        } else if (!secoursPremiereImage) {
            // A window that is never exposed (started minimised) must not keep the page waiting.
            secoursPremiereImage = horloge.unique(3'000'000, [this] { lancerVue(); });
        }
    }

    void lancerAuTourSuivant()
    {
        horloge.differer(0, [this, temoin = vie.temoin()] {
            if (plateforme::vivant(temoin))
                lancerVue();
        });
    }

    void composantCharge(FabriqueVue fabrique)
    {
        noterMesure("composant");
        fabriqueChargee = fabrique;
        if (std::exchange(vueAttendue, false))
            lancerVue();
    }

    void retenirImage()
    {
        if (imageRetenue)
            return;
        imageRetenue = true;
        fenetre->setUpdatesEnabled(false);
        // A machine slow to load the engine sees the opening move meanwhile.
        finRetenue = horloge.unique(1'000'000, [this] { libererImage(); });
    }

    void libererImage()
    {
        finRetenue.reset();
        if (std::exchange(imageRetenue, false) && fenetre) {
            fenetre->setUpdatesEnabled(true);
            // Qt drops the update requests made while updates were off and would then post no
            // new one until something else repaints: one is posted here.
            QCoreApplication::postEvent(fenetre.get(), new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        }
    }

    void lancerVue()
    {
        secoursPremiereImage.reset();
        if (!demande || vue || fin)
            return;
        if (!options.fabrique && !options.composant.isEmpty() && !fabriqueChargee) {
            // Started only now: a worker loading libraries beside the first frame slows it down.
            if (!chargement)
                chargement = std::make_unique<ChargementComposant>(options.composant,
                                                                   [this](FabriqueVue f) { composantCharge(f); });
            vueAttendue = true; // back here once the worker is done
            return;
        }
        const ParametresVue parametres = *demande;
        demande.reset();
        VueWeb *nouvelle = nullptr;
        try {
            if (options.fabrique)
                nouvelle = options.fabrique(parametres, *this, fenetre.get());
            else if (fabriqueChargee && *fabriqueChargee)
                nouvelle = (*fabriqueChargee)(parametres, *this, fenetre.get());
        } catch (...) {
            nouvelle = nullptr;
        }
        if (!nouvelle) {
            libererImage();
            composantAbsent = true;
            signaler(QStringLiteral("composantAbsent"));
            return;
        }
        vue.reset(nouvelle);
        noterMesure("vue-web");
        if (zoom != zoomNormal)
            vue->zoomer(zoom / 100.0);
        presence.poserVue(vue->widget());
        afficherSite(presence.siteAffiche());
        // The first load sets the engine's page up (about 60 ms more): in a turn of its own, still
        // behind the held picture, which then moves with nothing long left to run.
        horloge.differer(0, [this, temoin = vie.temoin(), adresse = parametres.adresse] {
            if (!plateforme::vivant(temoin))
                return;
            if (vue && !chargementEnCours) {
                commencerChargementDu();
                vue->charger(adresse);
                noterMesure("chargement-demande");
            }
            libererImage();
        });
    }

    // --- Loads, as the component reports them.

    void commencerChargement()
    {
        chargementEnCours = true;
        surveillerChargement();
        presence.chargement(true);
    }

    void surveillerChargement()
    {
        // A page waiting on its user's answer is neither offline nor slow: the bound starts over
        // once the dialog is gone.
        if (dialogues.empty())
            surveillance = horloge.unique(options.delaiChargementUs, [this] { chargementMuet(); });
        else
            surveillance.reset();
    }

    void commencerChargementDu()
    {
        issueDue = true;
        commencerChargement();
    }

    // The one outcome of the load under way.
    void terminerChargement(const QString &evenement)
    {
        chargementEnCours = false;
        issueDue = false;
        surveillance.reset();
        relanceDifferee.reset();
        if (evenement == pret && rendusMortsDeSuite > 0)
            stabilite = horloge.unique(delaiStabiliteUs, [this] { rendusMortsDeSuite = 0; });
        if (!evenement.isEmpty())
            signaler(evenement);
        presence.chargement(false);
    }

    void chargementMuet()
    {
        pageSuspecte = true;
        terminerChargement(horsLigne);
        if (vue)
            vue->arreter(); // its stopped status then reports nothing
    }

    void chargementCommence(const QUrl &) override
    {
        if (fin)
            return;
        // Scripts out belong to the document that is going away: their answers may never come.
        appels.toutAnnuler();
        renduMort = false;
        commencerChargement();
    }

    void chargementTermine(IssueChargement issue) override
    {
        if (fin || !chargementEnCours)
            return;
        switch (issue) {
        case IssueChargement::reussi:
        case IssueChargement::pageDuService:
        case IssueChargement::indisponible:
            // A document is in place, a page of the service or the engine's error page: its
            // renderer is live, even when a crash kept the engine from reporting the load's start.
            renduMort = false;
            pageSuspecte = false;
            terminerChargement(issue == IssueChargement::indisponible ? horsLigne : pret);
            break;
        case IssueChargement::arrete:
            if (relanceDifferee && relanceDifferee->active()) {
                // The load the renderer's death cut short ends now; ours is still to come.
            } else if (issueDue) {
                // Nothing was loaded: unless another navigation takes over, a failure, so the
                // program's offline notice and automatic retry take over.
                surveillance = horloge.unique(delaiRemplacementUs, [this] { terminerChargement(horsLigne); });
            } else {
                // The page's own navigation went nowhere (a link elsewhere, a download): the page
                // it left is still there.
                terminerChargement(QString());
            }
            break;
        }
    }

    void renduInterrompu() override
    {
        if (fin)
            return;
        appels.toutAnnuler();
        renduMort = true;
        stabilite.reset();
        ++rendusMortsDeSuite;
        // A failed load for the program: its offline notice and automatic retry recover.
        terminerChargement(horsLigne);
    }

    void versDehors(const QUrl &adresse) override
    {
        // A refused scheme uses up no gesture; the rest leaves only as the user's own act. Where a
        // load the program asked for is sent (a redirection elsewhere) is never opened: its
        // retries would open it again and again.
        const QUrl sortante = courrielEpure(adresse);
        const Sortie sortie = sortieDe(sortante);
        if (fin || (chargementEnCours && issueDue) || sortie == Sortie::refusee || !presence.siteAffiche() || !gestes.admettre(sortante))
            return;
        QDesktopServices::openUrl(sortante);
    }

    void gesteUtilisateur() override
    {
        if (!fin && presence.siteAffiche())
            gestes.geste();
    }

    void resultatScript(quint64 numero, const QVariant &valeur) override { appels.repondre(numero, texteResultat(valeur)); }

    // --- The page's dialogs: ours, over whatever screen is up, until the user answers.

    const korva::Palette &paletteCourante()
    {
        // The program writes its theme here at every change, the page's included; absent, the
        // program is light.
        return korva::paletteDe(reglages.lire(QStringLiteral("theme")) != QStringLiteral("dark"));
    }

    void dialogueOuvert(quint64 numero, const DemandeDialogue &demande, QWidget *surgissante) override
    {
        // Only over the main window can a card lie on our own screens: a pop-up shows the page.
        const bool surNosEcrans = !surgissante && !presence.siteAffiche();
        const GardeDialogues::Suite suite =
            fin || sortie ? GardeDialogues::Suite::refuser : gardeDialogues.decider(demande, surNosEcrans);
        if (suite != GardeDialogues::Suite::montrer) {
            if (vue) {
                ReponseDialogue reponse;
                reponse.accepte = suite == GardeDialogues::Suite::accepter;
                vue->repondreDialogue(numero, reponse);
            }
            return;
        }
        const bool silenceOfferte = gardeDialogues.offrirSilence(!dialogues.empty());
        if (dialogues.empty()) {
            focusAvantDialogue = QApplication::focusWidget() ? QApplication::focusWidget() : fenetre->focusWidget();
            appels.suspendre();
        }
        // A page that asks its user something is alive, whatever its last load said.
        pageSuspecte = false;
        auto *widget =
            new DialoguePage(demande, paletteCourante(), surgissante ? surgissante : fenetre.get(), silenceOfferte);
        widget->surReponse = [this, numero, widget, document = demande.document](const ReponseDialogue &reponse) {
            // Called from the card itself, which is still there.
            if (widget->silenceDemande())
                gardeDialogues.taire(document);
            retirerDialogue(numero);
            if (vue)
                vue->repondreDialogue(numero, reponse);
        };
        dialogues.push_back({numero, widget});
        surveillerChargement();
        activerRaccourcis();
        if (surgissante)
            widget->couvrirParent();
        else
            fenetre->poserDialogue(widget);
        widget->prendreFocus();
        // Behind another window or minimised, the window asks for the user's eye.
        QApplication::alert(widget->window());
        tracerDialogue(*widget);
    }

    void dialogueFerme(quint64 numero) override
    {
        if (!fin)
            retirerDialogue(numero);
    }

    void retirerDialogue(quint64 numero)
    {
        const auto it = std::find_if(dialogues.begin(), dialogues.end(), [numero](const auto &d) { return d.numero == numero; });
        if (it == dialogues.end())
            return;
        gardeDialogues.ferme();
        if (DialoguePage *widget = it->widget) {
            widget->surReponse = nullptr;
            widget->hide();
            widget->deleteLater(); // it may be calling us from its own button
        }
        dialogues.erase(it);
        if (!dialogues.empty()) {
            if (DialoguePage *dessus = dialogues.back().widget)
                dessus->setFocus(Qt::OtherFocusReason);
            return;
        }
        appels.reprendre();
        if (chargementEnCours)
            surveillerChargement();
        activerRaccourcis();
        if (QWidget *avant = focusAvantDialogue; avant && avant->isVisible())
            avant->setFocus(Qt::OtherFocusReason);
        else
            fenetre->rendreFocus();
        tracer(QStringLiteral("dialogue ferme"));
    }

    void tracerDialogue(const DialoguePage &widget)
    {
        if (!traceActive())
            return;
        // Where its controls are, in the window it is in (the program's or a pop-up's): the
        // end-to-end tests click them. The page's name, never its words.
        const bool principale = widget.window() == fenetre.get();
        QString ligne = QStringLiteral("dialogue %1 fenetre=%2 origine=%3")
                            .arg(nomGenre(widget.genre()),
                                 principale ? QStringLiteral("principale") : QStringLiteral("surgissante"),
                                 nomOrigine(widget.demandeRecue().origine));
        const auto centre = [](const QWidget *element) {
            const QPoint c = element->mapTo(element->window(), element->rect().center());
            return QStringLiteral("%1,%2").arg(c.x()).arg(c.y());
        };
        ligne += QStringLiteral(" ok=") + centre(widget.boutonOk());
        if (widget.boutonAnnuler())
            ligne += QStringLiteral(" annuler=") + centre(widget.boutonAnnuler());
        if (widget.caseSilence())
            ligne += QStringLiteral(" silence=") + centre(widget.caseSilence());
        tracer(ligne);
    }

    // The way out (the window closed, Ctrl+Q): whatever the page has up, every dialog it waits on
    // is answered as cancelled, none shows after, and the program ends, nested loops and all.
    void sortir()
    {
        if (fin || sortie)
            return;
        sortie = true;
        std::vector<quint64> numeros;
        for (const DialogueOuvert &d : dialogues)
            numeros.push_back(d.numero);
        for (const quint64 numero : numeros) {
            retirerDialogue(numero);
            if (vue)
                vue->repondreDialogue(numero, {});
        }
        if (options.quitter)
            options.quitter();
        else
            QCoreApplication::quit();
    }

    // --- Downloads, printing and zoom: the host's own, the program never hears of them.

    PanneauTelechargements &panneauTelechargements()
    {
        if (!panneau) {
            panneau = new PanneauTelechargements(horloge, options.dossierTelechargements, options.delaiPanneauUs,
                                                 fenetre.get());
            FenetreHote *f = fenetre.get();
            panneau->surChangement = [f] { f->placerPanneau(); };
            panneau->surFocusRendu = [f] { f->rendreFocus(); };
            fenetre->poserPanneau(panneau);
        }
        return *panneau;
    }

    EspaceDisque lireEspaceDisque()
    {
        return options.espaceDisque ? options.espaceDisque(options.dossierTelechargements)
                                    : espaceDisque(options.dossierTelechargements);
    }

    AccordTelechargement telechargementDemande(quint32 numero, const QString &nomPropose, qint64 taille) override
    {
        // A page out of sight saves nothing unless the user just asked for it.
        if (fin || !(presence.siteAffiche() || gestes.gesteRecent()))
            return {};
        // Unasked, the shown page saves files only once the user agreed, asked at its first try;
        // while the question is up or after a no, its tries go without a word.
        const bool voulu = gestes.admettreTelechargement();
        if (!voulu && !presence.siteAffiche())
            return {};
        const QString origine = texteOrigine(adresseService);
        bool demander = false;
        if (!voulu) {
            const auto accord = telechargementsAutomatiques.find(origine);
            if (accord != telechargementsAutomatiques.end() ? !accord->second : questionTelechargements)
                return {};
            demander = accord == telechargementsAutomatiques.end();
        }
        PanneauTelechargements &liste = panneauTelechargements();
        if (!cadence.libre()) {
            static_assert(CadenceTelechargements::maximum == 20, "the refusal says twenty");
            liste.refuser(numero, nomPropose, QStringLiteral("vingt téléchargements ont déjà commencé dans la minute"));
            return {};
        }
        if (!placeSuffisante(lireEspaceDisque(), taille)) {
            liste.refuser(numero, nomPropose, QStringLiteral("il ne resterait pas assez de place sur le disque"));
            return {};
        }
        const QString chemin = liste.commencer(numero, nomPropose, demander);
        if (chemin.isEmpty())
            return {};
        cadence.noter();
        telechargementsSuivis[numero] = {taille >= 0 ? 0 : -1, taille};
        if (demander)
            demanderTelechargements(numero, origine);
        return {chemin, demander};
    }

    void demanderTelechargements(quint32 numero, const QString &origine)
    {
        questionTelechargements = true;
        retenu = TelechargementRetenu{numero, std::nullopt, QString()};
        tracer(QStringLiteral("question telechargements"));
        auto suite = [this, temoin = vie.temoin(), origine](bool accorde) {
            if (!plateforme::vivant(temoin) || fin)
                return;
            questionTelechargements = false;
            telechargementsAutomatiques[origine] = accorde;
            tracer(accorde ? QStringLiteral("telechargements automatiques accordes")
                           : QStringLiteral("telechargements automatiques refuses"));
            const std::optional<TelechargementRetenu> r = std::exchange(retenu, std::nullopt);
            if (!r || !panneau || !panneau->enCours(r->numero))
                return;
            if (accorde) {
                panneau->reprendre(r->numero);
                if (r->reussi)
                    telechargementTermine(r->numero, *r->reussi, r->chemin);
                else if (vue)
                    vue->poursuivreTelechargement(r->numero, true);
                return;
            }
            // Already all in: what the page saved unasked goes.
            if (r->reussi.value_or(false) && dansLeDossierTelechargements(r->chemin))
                QFile::remove(r->chemin);
            arreterTelechargement(r->numero, QStringLiteral("vous avez refusé les téléchargements automatiques"));
        };
        const QString question = hote::questionTelechargements(adresseService);
        if (options.dialoguePermission)
            options.dialoguePermission(question, fenetre.get(), suite);
        else
            dialoguePermission(question, fenetre.get(), suite, &paletteCourante());
    }

    void arreterTelechargement(quint32 numero, const QString &raison)
    {
        telechargementsSuivis.erase(numero);
        if (panneau)
            panneau->arreter(numero, raison);
        if (vue)
            vue->poursuivreTelechargement(numero, false);
    }

    void telechargementAvance(quint32 numero, qint64 recus, qint64 total) override
    {
        if (fin || !panneau)
            return;
        panneau->avancer(numero, recus, total);
        // The disk is looked at once the size is known (the engine often tells it only now), then
        // every few megabytes: whatever fills it meanwhile, this download stops before it leaves
        // less than the reserve.
        const auto suivi = telechargementsSuivis.find(numero);
        if (suivi == telechargementsSuivis.end())
            return;
        const bool tailleApprise = total >= 0 && suivi->second.total != total;
        if (!tailleApprise && suivi->second.recus >= 0 && recus - suivi->second.recus < pasControleDisque)
            return;
        suivi->second = {recus, total};
        if (!placeSuffisante(lireEspaceDisque(), total > recus ? total - recus : 0))
            arreterTelechargement(numero, QStringLiteral("il ne resterait pas assez de place sur le disque"));
    }

    bool dansLeDossierTelechargements(const QString &chemin) const
    {
        const QFileInfo fichier(chemin);
        return fichier.isFile() && !fichier.isSymLink()
            && QDir(fichier.absolutePath()) == QDir(QFileInfo(options.dossierTelechargements).absoluteFilePath());
    }

    void telechargementTermine(quint32 numero, bool reussi, const QString &chemin) override
    {
        if (retenu && retenu->numero == numero) {
            retenu->reussi = reussi;
            retenu->chemin = chemin;
            return;
        }
        telechargementsSuivis.erase(numero);
        if (!fin && panneau)
            panneau->terminer(numero, reussi, chemin);
    }

    void impressionDemandee() override
    {
        // The page's own request, by the print rules (gesture, rate, the user's remembered choice).
        if (!finOuSortie() && vue && presence.siteAffiche())
            impressions.parLaPage(gestes.gesteRecent());
    }

    bool impressionAdmise() override { return !finOuSortie() && impressions.admettreSurgissante(gestes.gesteRecent()); }

    bool finOuSortie() const { return fin || sortie; }

    // --- What the page may reach.

    void permissionDemandee(const QUrl &origine, Permission permission, std::function<void(bool)> reponse) override
    {
        const DecisionPermission decision =
            fin ? DecisionPermission::refusee : permissions.decider(adresseService, origine, permission);
        if (decision != DecisionPermission::demander) {
            reponse(decision == DecisionPermission::accordee);
            return;
        }
        const QString question = questionPermission(origine, permission);
        auto &enAttente = questions[{question, int(permission)}];
        enAttente.push_back(std::move(reponse));
        if (enAttente.size() > 1)
            return; // already asked: the same answer goes to every request
        auto suite = [this, temoin = vie.temoin(), question, origine, permission](bool accordee) {
            if (!plateforme::vivant(temoin))
                return;
            permissions.retenir(origine, permission, accordee);
            const auto reponses = std::move(questions[{question, int(permission)}]);
            questions.erase({question, int(permission)});
            for (const auto &r : reponses)
                r(accordee && !fin);
        };
        if (options.dialoguePermission)
            options.dialoguePermission(question, fenetre.get(), suite);
        else
            dialoguePermission(question, fenetre.get(), suite, &paletteCourante());
    }

    void notificationDemandee(const QString &titre, const QString &message, const QString &etiquette,
                              std::function<void()> clic) override
    {
        if (!fin)
            notifications.montrer(titre, message, etiquette, std::move(clic));
    }

    void imprimer()
    {
        // Only the shop page is printed, and one print at a time.
        if (vue && presence.siteAffiche() && !finOuSortie())
            impressions.parLUtilisateur();
    }

    void changerZoom(int pourcent)
    {
        pourcent = std::clamp(pourcent, zoomMinimum, zoomMaximum);
        if (pourcent == zoom)
            return;
        zoom = pourcent;
        reglages.ecrireValeur(cleZoom, zoom);
        if (vue)
            vue->zoomer(zoom / 100.0);
    }

    void ajouterRaccourci(const QKeySequence &touches, std::function<void()> action)
    {
        auto *raccourci = new QShortcut(touches, fenetre.get());
        raccourci->setContext(Qt::WindowShortcut);
        raccourci->setEnabled(false);
        // Keys that several layouts spell differently may match two sequences of the same action:
        // Qt calls that ambiguous, but either way it is this action.
        QObject::connect(raccourci, &QShortcut::activated, raccourci, action);
        QObject::connect(raccourci, &QShortcut::activatedAmbiguously, raccourci, action);
        raccourcis.push_back(raccourci);
    }

    void creerRaccourcis()
    {
        for (const QKeySequence &touches :
             {QKeySequence(QKeySequence::ZoomIn), QKeySequence(QStringLiteral("Ctrl+=")),
              QKeySequence(QStringLiteral("Ctrl+Shift+=")), QKeySequence(QStringLiteral("Ctrl+Shift++"))})
            ajouterRaccourci(touches, [this] { changerZoom(zoomPlus(zoom)); });
        ajouterRaccourci(QKeySequence(QKeySequence::ZoomOut), [this] { changerZoom(zoomMoins(zoom)); });
        ajouterRaccourci(QKeySequence(QStringLiteral("Ctrl+0")), [this] { changerZoom(zoomNormal); });
        ajouterRaccourci(QKeySequence(QKeySequence::Print), [this] { imprimer(); });
    }

    void afficherSite(bool visible)
    {
        presence.afficherSite(visible);
        activerRaccourcis();
    }

    void activerRaccourcis()
    {
        // The shortcuts belong to the page: on the program's own screens these keys are theirs,
        // and a dialog has them all.
        const bool actifs = presence.siteAffiche() && vue != nullptr && dialogues.empty();
        for (QShortcut *raccourci : raccourcis)
            raccourci->setEnabled(actifs);
    }

    void recharger()
    {
        if (!vue)
            return;
        commencerChargementDu();
        // After a renderer's death the retry waits a little longer each time; once the program
        // only retries at the user's word (after many deaths), the user's retry is not kept waiting.
        const qint64 delai = rendusMortsDeSuite >= rendusMortsMaximum
            ? 0
            : delaiApresRenduMort(options.delaiApresRenduMortUs, rendusMortsDeSuite);
        if (delai == 0) {
            rechargerMaintenant();
            return;
        }
        relanceDifferee = horloge.unique(delai, [this] {
            surveillerChargement(); // the load's bound counts from its real start
            rechargerMaintenant();
        });
    }

    void rechargerMaintenant()
    {
        if (std::exchange(pageSuspecte, false))
            vue->relancer();
        else
            vue->recharger();
    }

    void pageBloquee()
    {
        // No answer for that long: the page's thread is stuck (a request that never returns).
        // Only a fresh page releases it; every other script of the old one gets nothing.
        appels.toutAnnuler();
        if (vue && !renduMort && !fin) {
            commencerChargementDu();
            vue->relancer();
        }
    }
};

OptionsHote OptionsHote::depuisEnvironnement()
{
    OptionsHote o;
    o.fichierReglages = Reglages::cheminParDefaut();
    o.dossierDonnees = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    o.dossierCache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    o.composant = QCoreApplication::applicationDirPath() + QStringLiteral("/korvaweb");
    o.dossierTelechargements = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (o.dossierTelechargements.isEmpty())
        o.dossierTelechargements = QDir::homePath() + QStringLiteral("/Downloads");
    // Leaves every loop at once: the engine's call into a page's dialog runs one of its own, and a
    // window asked to close first could still refuse.
    o.quitter = [] { QCoreApplication::exit(0); };
    return o;
}

void Hote::preparerProcessus()
{
#ifdef Q_OS_UNIX
    // Chromium refuses to run as root with its sandbox; everyone else keeps it.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    // Nothing is logged: neither the engine's start-up report nor Chromium's own messages. Set
    // through the API: rules from the environment are read once, at the first log category used.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    ajouterOption("QTWEBENGINE_CHROMIUM_FLAGS", "--log-level=3");
    // The engine warns, once, that it has no GL: loaded after the application started it lacks
    // the context it would share with Qt, and its GPU part finds GL turned off. Both on purpose.
    static const QtMessageHandler suivant = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &contexte, const QString &message) {
            if (type == QtWarningMsg
                && (message.startsWith(QLatin1String("Qt WebEngine seems to be initialized from a plugin"))
                    || message.startsWith(QLatin1String("No suitable graphics backend found"))))
                return;
            if (suivant)
                suivant(type, contexte, message);
        });
}

Hote::Hote(plateforme::Canal &canal, OptionsHote options) : d(std::make_unique<Prive>(canal, std::move(options)))
{
    Prive *p = d.get();
    p->fenetre->surPremiereImage = [p] {
        noterMesure("premiere-image");
        if (p->demande) {
            p->retenirImage();
            p->lancerAuTourSuivant();
        }
    };
    p->fenetre->surRedimensionnement = [p] { p->presence.redimensionnee(); };
    p->fenetre->surGeometrie = [p] {
        if (p->fenetre->isVisible() && !p->fin)
            p->geometrie = p->horloge.unique(1'000'000, [p] { p->retenirGeometrie(); });
    };
    p->fenetre->surNouvelleFenetreNative = [p] { colorerTitre(p->fenetre.get(), p->couleurTitre); };
    if (!titresDessinesParLeSysteme())
        p->fenetre->dessinerTitre();
    p->creerRaccourcis();
    p->sortieFenetre = std::make_unique<PorteDeSortie>(p->fenetre.get(), [p] { p->sortir(); });

    canal.definirGestionnaireHote(QStringLiteral("demarrer"), [p](QVariant argument) -> QCoro::Task<QVariant> {
        p->demarrer(argument);
        co_return QVariant();
    });
    canal.definirGestionnaireHote(QStringLiteral("afficherSite"), [p](QVariant argument) -> QCoro::Task<QVariant> {
        if (argument.canConvert<bool>()) {
            if (argument.toBool() && !p->presence.siteAffiche())
                noterMesure("site-affiche");
            p->afficherSite(argument.toBool());
        }
        co_return QVariant();
    });
    canal.definirGestionnaireHote(QStringLiteral("couleurTitre"), [p](QVariant argument) -> QCoro::Task<QVariant> {
        bool ok = false;
        const qint64 valeur = argument.toLongLong(&ok);
        // An unsigned 32-bit ARGB carried in 64 bits: 0xFFF5F7FB does not fit a signed 32-bit one.
        if (ok) {
            p->couleurTitre = QRgb(quint32(valeur));
            colorerTitre(p->fenetre.get(), p->couleurTitre);
            p->fenetre->colorerBarre(p->couleurTitre);
        }
        co_return QVariant();
    });
    canal.definirGestionnaireHote(QStringLiteral("executer"), [p](QVariant argument) -> QCoro::Task<QVariant> {
        if (argument.typeId() != QMetaType::QString || !p->vue || p->renduMort)
            co_return QVariant();
        auto [numero, reponse] = p->appels.ouvrir(p->options.delaiScriptUs, [p] { p->pageBloquee(); });
        p->vue->executer(numero, argument.toString());
        // Only the reply is read after this point: the host may be gone by then.
        co_return co_await reponse;
    });
    canal.definirGestionnaireHote(QStringLiteral("recharger"), [p](QVariant) -> QCoro::Task<QVariant> {
        p->recharger();
        co_return QVariant();
    });
    canal.definirGestionnaireHote(QStringLiteral("ouvrirDehors"), [](QVariant argument) -> QCoro::Task<QVariant> {
        if (argument.typeId() == QMetaType::QString)
            ouvrirDansNavigateur(QUrl(argument.toString(), QUrl::StrictMode));
        co_return QVariant();
    });
    canal.definirGestionnaireHote(QStringLiteral("preference"), [p](QVariant argument) -> QCoro::Task<QVariant> {
        const auto valeur = p->reglages.lire(argument.toString());
        co_return valeur ? QVariant(*valeur) : QVariant();
    });
    canal.definirGestionnaireHote(QStringLiteral("retenir"), [p](QVariant argument) -> QCoro::Task<QVariant> {
        const QVariantMap m = argument.toMap();
        const QString cle = m.value(QStringLiteral("cle")).toString();
        // The page and the server reach these values: only what the next start can read is kept.
        if (const auto valeur = valeurAdmise(cle, m.value(QStringLiteral("valeur")).toString()))
            p->reglages.ecrire(cle, *valeur);
        co_return QVariant();
    });
}

Hote::~Hote()
{
    for (const QString &methode : methodes)
        d->canal.retirerGestionnaireHote(methode);
    if (d->geometrie)
        d->retenirGeometrie();
    d->fin = true;
    d->vie.terminer();
    d->secoursPremiereImage.reset();
    d->finRetenue.reset();
    d->surveillance.reset();
    d->relanceDifferee.reset();
    d->stabilite.reset();
    d->appels.toutAnnuler();
    // Pages go before their profile (the component's job), and the view before its window.
    d->vue.reset();
    d->fenetre.reset();
}

void Hote::installerProgramme(QWidget *racine)
{
    noterMesure("programme");
    d->fenetre->poserProgramme(racine);
}

void Hote::montrer()
{
    // Set before the window is mapped, so that the window manager reads it at once.
    const bool clair = d->reglages.lire(QStringLiteral("theme")) == QStringLiteral("light");
    d->couleurTitre = clair ? 0xFFF5F7FB : 0xFF081226;
    colorerTitre(d->fenetre.get(), d->couleurTitre);
    d->fenetre->colorerBarre(d->couleurTitre);
    d->fenetre->restaurerGeometrie(d->reglages.valeur(cleGeometrie));
    d->fenetre->show();
}

void Hote::ramener() { ramenerFenetre(d->fenetre.get()); }

QWidget *Hote::fenetre() const { return d->fenetre.get(); }

PanneauTelechargements *Hote::telechargements() const { return d->panneau; }

} // namespace hote
