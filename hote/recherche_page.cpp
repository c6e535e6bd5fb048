/*
 * Links the window's find keys, the search bar and the web view. The opening key makes the bar on
 * first use, the bar hands its searches back through a callback, and the view's counts return to
 * the bar. The three shortcuts start disabled: activer() turns them on, the F3 pair only while the
 * bar is open. Opening and searching do nothing when there is no view or the host is ending.
 */
#include "hote/recherche_page.h"

#include "hote/barre_recherche.h"
#include "hote/socle.h"

#include <QApplication>
#include <QShortcut>

namespace hote {

namespace {

// Qt emits activatedAmbiguously instead of activated when several enabled shortcuts share a key,
// so both signals run the action.
QShortcut *raccourci(const QList<QKeySequence> &touches, QWidget *fenetre, std::function<void()> action)
{
    auto *r = new QShortcut(fenetre);
    r->setKeys(touches);
    r->setContext(Qt::WindowShortcut);
    r->setEnabled(false);
    QObject::connect(r, &QShortcut::activated, r, action);
    QObject::connect(r, &QShortcut::activatedAmbiguously, r, action);
    return r;
}

} // namespace

RecherchePage::RecherchePage(SocleHote &socle) : socle(socle)
{
    QWidget *fenetre = socle.fenetre.get();
    ouverture = raccourci(QKeySequence::keyBindings(QKeySequence::Find), fenetre, [this] { ouvrir(); });
    suivant = raccourci({QKeySequence(Qt::Key_F3)}, fenetre, [this] {
        if (barreRecherche)
            barreRecherche->suivant();
    });
    precedent = raccourci({QKeySequence(Qt::SHIFT | Qt::Key_F3)}, fenetre, [this] {
        if (barreRecherche)
            barreRecherche->precedent();
    });
}

BarreRecherche *RecherchePage::barre() const { return barreRecherche; }

// Turning the keys off does not close an open bar; fermer() does that.
void RecherchePage::activer(bool actifsMaintenant)
{
    actifs = actifsMaintenant;
    ouverture->setEnabled(actifs);
    activerSuivants();
}

void RecherchePage::activerSuivants()
{
    // Closed, the bar leaves F3 to the page.
    const bool ouverte = actifs && barreRecherche && barreRecherche->ouverte();
    suivant->setEnabled(ouverte);
    precedent->setEnabled(ouverte);
}

void RecherchePage::ouvrir()
{
    if (!actifs || !socle.vue || socle.fin)
        return;
    if (!barreRecherche) {
        barreRecherche = new BarreRecherche(socle.paletteCourante(), socle.fenetre.get());
        barreRecherche->surRecherche = [this](const QString &texte, bool arriere) { chercher(texte, arriere); };
        barreRecherche->surFermeture = [this] { fermee(); };
        socle.fenetre->poserBarre(barreRecherche);
    }
    barreRecherche->colorer(socle.paletteCourante());
    barreRecherche->ouvrir();
    socle.fenetre->placerBarre();
    // Must follow the bar's ouvrir(), since it reads whether the bar is open.
    activerSuivants();
}

void RecherchePage::fermer()
{
    if (barreRecherche)
        barreRecherche->fermer();
}

void RecherchePage::suivreTheme()
{
    if (barreRecherche)
        barreRecherche->colorer(socle.paletteCourante());
}

void RecherchePage::chercher(const QString &texte, bool arriere)
{
    if (!socle.vue || socle.fin)
        return;
    // Should the bar be destroyed before the answer comes, the captured QPointer is null and the
    // counts are dropped.
    socle.vue->rechercher(texte, arriere, [barre = barreRecherche](int actif, int total) {
        if (barre)
            barre->montrerResultat(actif, total);
    });
}

void RecherchePage::fermee()
{
    if (socle.vue && !socle.fin)
        socle.vue->arreterRecherche();
    // The keyboard goes back to the page, or to whatever now covers it.
    if (barreRecherche && barreRecherche->isAncestorOf(QApplication::focusWidget()))
        socle.fenetre->rendreFocus();
    suivant->setEnabled(false);
    precedent->setEnabled(false);
}

} // namespace hote
