#include "hote/hote.h"

#include "apparence/palette.h"
#include "hote/acces_page.h"
#include "hote/chargement_page.h"
#include "hote/couleur_titre.h"
#include "hote/demarrage.h"
#include "hote/dialogues_ouverts.h"
#include "hote/geometrie_retenue.h"
#include "hote/logitheque.h"
#include "hote/impression_page.h"
#include "hote/menu_page.h"
#include "hote/mesure.h"
#include "hote/methodes_canal.h"
#include "hote/plateforme_affichage.h"
#include "hote/raccourcis_page.h"
#include "hote/recherche_page.h"
#include "hote/schemas.h"
#include "hote/socle.h"
#include "hote/sortie.h"
#include "hote/telechargements_page.h"

#include <QCoreApplication>
#include <QDesktopServices>

#include <utility>
#include <vector>

namespace hote {

namespace {

void ramenerFenetre(QWidget *f)
{
    if (f->isMinimized())
        f->setWindowState(f->windowState() & ~Qt::WindowMinimized);
    f->show();
    f->raise();
    f->activateWindow();
}

} // namespace

// The host's parts, each with its own state, and what ties them: the view's reports go to the part
// they concern, and the page's shortcuts follow the page, its view and its dialogs.
struct Hote::Prive final : SuiviVue {
    Prive(plateforme::Canal &canal, OptionsHote options) : socle(canal, std::move(options)) {}

    SocleHote socle;
    ChargementPage chargement{socle};
    Demarrage demarrage{socle, *this, chargement};
    DialoguesOuverts dialogues{socle, chargement};
    TelechargementsPage telechargements{socle};
    ImpressionPage impression{socle};
    RaccourcisPage raccourcis{socle, [this] { impression.imprimer(); }, [this](bool sansCache) { rechargerPage(sansCache); }};
    RecherchePage recherche{socle};
    AccesPage acces{socle, [this] { ramenerFenetre(socle.fenetre.get()); }};
    GeometrieRetenue geometrie{socle};
    CouleurTitre couleurTitre{socle};
    MenuPage menu{socle, [this] { gesteUtilisateur(); }, [this](const QUrl &lien) { versDehors(lien); }};
    std::unique_ptr<PorteDeSortie> sortieFenetre;
    std::unique_ptr<MethodesCanal> methodes;
    // What waits for the first frame, and the fallback for a window never shown.
    std::vector<std::function<void()>> apresImage;
    std::unique_ptr<plateforme::Minuterie> secoursImage;
    bool imageFaite = false;

    void premiereImageFaite()
    {
        if (std::exchange(imageFaite, true))
            return;
        for (auto &suite : std::exchange(apresImage, {}))
            suite();
    }

    void afficherSite(bool visible)
    {
        socle.presence.afficherSite(visible);
        if (!visible)
            recherche.fermer();
        activerRaccourcis();
        if (!visible)
            menu.fermer();
    }

    void activerRaccourcis()
    {
        // The shortcuts belong to the page: on the program's own screens these keys are theirs,
        // and a dialog has them all.
        const bool actifs = socle.presence.siteAffiche() && socle.vue != nullptr && dialogues.vide();
        raccourcis.activer(actifs);
        recherche.activer(actifs);
    }

    // The user's own reload of the shop page (the shortcuts are off over our screens).
    void rechargerPage(bool sansCache)
    {
        if (!socle.vue || socle.fin || socle.sortie || !socle.presence.siteAffiche())
            return;
        if (sansCache) {
            chargement.commencerDu();
            socle.vue->rechargerSansCache();
        } else {
            chargement.recharger();
        }
    }

    // The way out (the window closed, Ctrl+Q): whatever the page has up, every dialog it waits on
    // is answered as cancelled, none shows after, and the program ends, nested loops and all.
    void sortir()
    {
        if (socle.fin || socle.sortie)
            return;
        socle.sortie = true;
        dialogues.toutAnnuler();
        if (socle.options.quitter)
            socle.options.quitter();
        else
            QCoreApplication::quit();
    }

    std::optional<AppelsEnCours::Reponse> executer(const QString &script)
    {
        if (!socle.vue || chargement.renduMort())
            return std::nullopt;
        auto [numero, reponse] = socle.appels.ouvrir(socle.options.delaiScriptUs, [this] { chargement.pageBloquee(); });
        socle.vue->executer(numero, script);
        return reponse;
    }

    // --- What the view reports, each to its part.

    void chargementCommence(const QUrl &) override
    {
        // What was found was in the document that goes.
        recherche.fermer();
        chargement.commence();
    }
    void chargementTermine(IssueChargement issue) override { chargement.termine(issue); }
    void renduInterrompu() override { chargement.renduInterrompu(); }

    void versDehors(const QUrl &adresse) override
    {
        // A refused scheme uses up no gesture; the rest leaves only as the user's own act. Where a
        // load the program asked for is sent (a redirection elsewhere) is never opened: its
        // retries would open it again and again.
        const QUrl sortante = courrielEpure(adresse);
        const Sortie sortie = sortieDe(sortante);
        if (socle.fin || chargement.issueAttendue() || sortie == Sortie::refusee || !socle.presence.siteAffiche()
            || !socle.gestes.admettre(sortante))
            return;
        QDesktopServices::openUrl(sortante);
    }

    void gesteUtilisateur() override
    {
        if (!socle.fin && socle.presence.siteAffiche())
            socle.gestes.geste();
    }

    void resultatScript(quint64 numero, const QVariant &valeur) override
    {
        socle.appels.repondre(numero, texteResultat(valeur));
    }

    void dialogueOuvert(quint64 numero, const DemandeDialogue &demande, QWidget *surgissante) override
    {
        dialogues.ouvert(numero, demande, surgissante);
    }
    void dialogueFerme(quint64 numero) override { dialogues.ferme(numero); }

    AccordTelechargement telechargementDemande(quint32 numero, const QString &nomPropose, qint64 taille) override
    {
        return telechargements.demande(numero, nomPropose, taille);
    }
    void telechargementAvance(quint32 numero, qint64 recus, qint64 total) override
    {
        telechargements.avance(numero, recus, total);
    }
    void telechargementTermine(quint32 numero, bool reussi, const QString &chemin) override
    {
        telechargements.termine(numero, reussi, chemin);
    }

    void impressionDemandee() override { impression.demandee(); }
    void impressionSurgissante(QWidget *fenetre, bool parLaPage, ImprimerPdf imprimer) override
    {
        impression.surgissante(fenetre, parLaPage, std::move(imprimer));
    }

    void permissionDemandee(const QUrl &origine, Permission permission, std::function<void(bool)> reponse) override
    {
        acces.permissionDemandee(origine, permission, std::move(reponse));
    }
    void notificationDemandee(const QString &titre, const QString &message, const QString &etiquette,
                              std::function<void()> clic) override
    {
        acces.notificationDemandee(titre, message, etiquette, std::move(clic));
    }

    void menuDemande(const DemandeMenu &demande, QWidget *vue) override { menu.demande(demande, vue); }
};

Hote::Hote(plateforme::Canal &canal, OptionsHote options) : d(std::make_unique<Prive>(canal, std::move(options)))
{
    Prive *p = d.get();
    FenetreHote *fenetre = p->socle.fenetre.get();
    p->chargement.dialogueEnAttente = [p] { return !p->dialogues.vide(); };
    p->dialogues.surChangement = [p] { p->activerRaccourcis(); };
    p->demarrage.surVueNee = [p] {
        p->raccourcis.zoomerVue();
        p->socle.presence.poserVue(p->socle.vue->widget());
        p->afficherSite(p->socle.presence.siteAffiche());
    };
    fenetre->surPremiereImage = [p] {
        noterMesure("premiere-image");
        p->demarrage.premiereImage();
        p->premiereImageFaite();
    };
    fenetre->surRedimensionnement = [p] { p->socle.presence.redimensionnee(); };
    fenetre->surGeometrie = [p] { p->geometrie.changee(); };
    fenetre->surNouvelleFenetreNative = [p] { p->couleurTitre.fenetreNativeRefaite(); };
    if (!titresDessinesParLeSysteme())
        fenetre->dessinerTitre();
    p->sortieFenetre = std::make_unique<PorteDeSortie>(fenetre, [p] { p->sortir(); });

    ActionsCanal actions;
    actions.demarrer = [p](const QVariant &argument) { p->demarrage.demarrer(argument); };
    actions.afficherSite = [p](bool visible) {
        if (visible && !p->socle.presence.siteAffiche())
            noterMesure("site-affiche");
        p->afficherSite(visible);
    };
    actions.couleurTitre = [p](QRgb couleur) { p->couleurTitre.changer(couleur); };
    actions.executer = [p](const QString &script) { return p->executer(script); };
    actions.recharger = [p] { p->chargement.recharger(); };
    actions.themeRetenu = [p] { p->recherche.suivreTheme(); };
    p->methodes = std::make_unique<MethodesCanal>(canal, p->socle.reglages, std::move(actions));
    brancherReparation(canal);
}

Hote::~Hote()
{
    d->methodes.reset();
    debrancherReparation(d->socle.canal);
    d->geometrie.retenirSiAttendue();
    d->socle.fin = true;
    d->socle.vie.terminer();
    d->demarrage.arreter();
    d->chargement.arreter();
    d->socle.appels.toutAnnuler();
    // Pages go before their profile (the component's job), and the view before its window.
    d->socle.vue.reset();
    d->socle.fenetre.reset();
}

void Hote::installerProgramme(QWidget *racine)
{
    noterMesure("programme");
    d->socle.fenetre->poserProgramme(racine);
}

void Hote::montrer()
{
    d->couleurTitre.poserAvantAffichage();
    d->socle.fenetre->colorerFond(d->socle.paletteCourante().fond);
    d->geometrie.restaurer();
    d->socle.fenetre->show();
}

void Hote::apresPremiereImage(std::function<void()> suite)
{
    Prive *p = d.get();
    if (p->imageFaite) {
        suite();
        return;
    }
    p->apresImage.push_back(std::move(suite));
    if (!p->secoursImage)
        p->secoursImage = p->socle.horloge.unique(3'000'000, [p] { p->premiereImageFaite(); });
}

void Hote::ramener() { ramenerFenetre(d->socle.fenetre.get()); }

QWidget *Hote::fenetre() const { return d->socle.fenetre.get(); }

PanneauTelechargements *Hote::telechargements() const { return d->telechargements.panneau(); }

} // namespace hote
