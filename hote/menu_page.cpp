/*
 * Builds and shows the context menu of the shop page and its pop-ups. MenuPage::demande drops
 * requests that come at the wrong moment, takes down the previous menu, and passes creerMenuPage
 * the request with three callbacks into the host. The chosen entry comes back later through one of
 * them, which checks that the host is still there before touching it. The menu belongs to the view
 * it opened on and deletes itself on closing, so MenuPage only keeps a QPointer to it.
 */
#include "hote/menu_page.h"

#include "apparence/couleurs.h"
#include "apparence/palette.h"
#include "apparence/typo.h"
#include "hote/schemas.h"
#include "hote/socle.h"

#include <QMenu>

#include <utility>

namespace hote {

namespace {

// As many as a glance takes in; the checker's best come first.
constexpr int suggestionsMontrees = 5;

// Hover in the theme's own ink, barely; disabled entries dimmer than the rest, never bolder.
QString feuilleMenu(const korva::Palette &p)
{
    const auto css = korva::pourFeuilleDeStyle;
    const QString survol = korva::melange(p.carte, p.texte, p.clair ? 0.07 : 0.12).name();
    // The arguments fill %1 to %5 in order: background, border and separator, text, hover,
    // disabled text.
    return QStringLiteral("QMenu{background:%1;border:1px solid %2;padding:5px 0;color:%3;}"
                          "QMenu::item{background:transparent;padding:6px 22px 6px 16px;margin:0 5px;"
                          "border-radius:6px;color:%3;}"
                          "QMenu::item:selected{background:%4;color:%3;}"
                          "QMenu::item:disabled{color:%5;background:transparent;}"
                          "QMenu::separator{height:1px;background:%2;margin:5px 10px;}")
        .arg(css(p.carte), css(p.bordure), css(p.texte), survol, css(p.texteDiscret));
}

// A word of the page's is shown as it is: an ampersand is no shortcut.
QString texteEntree(QString texte) { return texte.replace(QLatin1Char('&'), QStringLiteral("&&")); }

} // namespace

// The unique_ptr deletes the menu if nothing was added; after release it belongs to `parent`. The
// actions move into a shared_ptr held by each entry's handler, so they last as long as the
// connections that use them.
QMenu *creerMenuPage(const DemandeMenu &demande, const korva::Palette &palette, ActionsMenuPage actions,
                     QWidget *parent)
{
    auto menu = std::make_unique<QMenu>(parent);
    const auto partage = std::make_shared<ActionsMenuPage>(std::move(actions));
    // An entry that cannot act is shown disabled, not left out. With the menu as context, the
    // connections end with it.
    const auto ajouter = [&](const QString &texte, bool actif, std::function<void()> effet) {
        QAction *action = menu->addAction(texte);
        action->setEnabled(actif);
        QObject::connect(action, &QAction::triggered, menu.get(), std::move(effet));
    };
    const auto agir = [partage](ActionMenu a) {
        return [partage, a] {
            if (partage->executer)
                partage->executer(a);
        };
    };

    // In a field, the link, image and selection entries are not offered, even if the request
    // carries them.
    if (demande.champ) {
        const DemandeMenu::Editions &e = demande.editions;
        if (!demande.motMalEcrit.isEmpty()) {
            // Eight suggestions give five entries, a separator, then the six editing entries; none
            // gives no separator at all.
            for (const QString &mot : demande.suggestions.mid(0, suggestionsMontrees))
                ajouter(texteEntree(mot), true, [partage, mot] {
                    // The word goes back as received, not as displayed: "R&D" is shown from "R&&D"
                    // but replaced by "R&D".
                    if (partage->remplacerMot)
                        partage->remplacerMot(mot);
                });
            if (!menu->isEmpty())
                menu->addSeparator();
        }
        ajouter(QStringLiteral("Annuler"), e.annuler, agir(ActionMenu::annuler));
        ajouter(QStringLiteral("Rétablir"), e.retablir, agir(ActionMenu::retablir));
        ajouter(QStringLiteral("Couper"), e.couper, agir(ActionMenu::couper));
        ajouter(QStringLiteral("Copier"), e.copier, agir(ActionMenu::copier));
        ajouter(QStringLiteral("Coller"), e.coller, agir(ActionMenu::coller));
        ajouter(QStringLiteral("Tout sélectionner"), e.toutSelectionner, agir(ActionMenu::toutSelectionner));
    } else {
        // Called before a group's first entry, so a separator only falls between groups: a
        // selection alone starts the menu without one.
        const auto groupe = [&] {
            if (!menu->isEmpty())
                menu->addSeparator();
        };
        if (!demande.lien.isEmpty()) {
            const QUrl lien = demande.lien;
            // An address the host never opens (javascript:, file:…) is not offered.
            ajouter(QStringLiteral("Ouvrir le lien dans le navigateur"), sortieDe(lien) != Sortie::refusee, [partage, lien] {
                if (partage->ouvrirLien)
                    partage->ouvrirLien(lien);
            });
            // Copying stays possible for an address that is refused for opening.
            ajouter(QStringLiteral("Copier l’adresse du lien"), true, agir(ActionMenu::copierLien));
        }
        if (demande.surImage) {
            groupe();
            ajouter(QStringLiteral("Copier l’image"), true, agir(ActionMenu::copierImage));
            ajouter(QStringLiteral("Enregistrer l’image…"), demande.imageEnregistrable, agir(ActionMenu::enregistrerImage));
        }
        if (!demande.selection.isEmpty()) {
            groupe();
            ajouter(QStringLiteral("Copier"), true, agir(ActionMenu::copier));
        }
    }
    // Only the branch outside a field can get here empty, since a field always adds its editing
    // entries.
    if (menu->isEmpty())
        return nullptr;
    menu->setFont(korva::policeTexte(14));
    menu->setStyleSheet(feuilleMenu(palette));
    return menu.release();
}

MenuPage::MenuPage(SocleHote &socle, std::function<void()> geste, std::function<void(const QUrl &)> ouvrirLien)
    : socle(socle), geste(std::move(geste)), ouvrirLien(std::move(ouvrirLien))
{
}

// The menu's parent is the view, not this object, and its callbacks hold `this`: it must not stay
// up afterwards.
MenuPage::~MenuPage() { fermer(); }

void MenuPage::demande(const DemandeMenu &demande, QWidget *vue)
{
    if (socle.fin || socle.sortie || !socle.vue || !vue)
        return;
    // The main page's menu only while the page is what the window shows; a pop-up's is its own.
    QWidget *principale = socle.vue->widget();
    // A widget nested in the main view counts as the main page; a pop-up skips the siteAffiche
    // test.
    if ((vue == principale || principale->isAncestorOf(vue)) && !socle.presence.siteAffiche())
        return;
    // Done before building, so the old menu goes even when the new request yields none.
    fermer();
    ActionsMenuPage actions;
    // The witness is tested first: the short-circuit keeps `socle` from being read once its life
    // is over.
    actions.executer = [this, temoin = socle.vie.temoin()](ActionMenu action) {
        if (!plateforme::vivant(temoin) || socle.fin || !socle.vue)
            return;
        // The image is saved as the user's own download, not one the page started unasked.
        if (action == ActionMenu::enregistrerImage)
            geste();
        socle.vue->executerMenu(action);
    };
    actions.remplacerMot = [this, temoin = socle.vie.temoin()](const QString &mot) {
        if (plateforme::vivant(temoin) && !socle.fin && socle.vue)
            socle.vue->remplacerMot(mot);
    };
    // Unlike the two callbacks above, this one does not need the main view, as the address goes
    // through the host's ouvrirLien.
    actions.ouvrirLien = [this, temoin = socle.vie.temoin()](const QUrl &lien) {
        if (!plateforme::vivant(temoin) || socle.fin)
            return;
        // The click on the entry is the gesture; the rest is the rule of every link that leaves.
        geste();
        ouvrirLien(lien);
    };
    // The palette is read at each opening, so a theme change shows in the next menu.
    QMenu *menu = creerMenuPage(demande, socle.paletteCourante(), std::move(actions), vue);
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    ouvert = menu;
    // popup returns at once, unlike exec, so the host may change or go before an entry is chosen.
    menu->popup(demande.position);
}

void MenuPage::fermer()
{
    // Closing only schedules the deletion, so `ouvert` may briefly point to a closed menu; closing
    // it again does no harm.
    if (ouvert)
        ouvert->close();
}

} // namespace hote
