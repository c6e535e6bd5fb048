/*
 * Ties the window's keys to zooming, printing and reloading the page. The shortcuts are created
 * once, disabled, and activer switches them together. The zoom is a whole percentage read from the
 * settings at construction; changerZoom keeps the field, the settings and the view in step, and
 * zoomerVue applies the field to a view that has not received it.
 */
#include "hote/raccourcis_page.h"

#include "contrat/canal_fenetre.h"
#include "hote/rechargement.h"
#include "hote/socle.h"
#include "hote/zoom.h"

#include <QShortcut>

#include <algorithm>

namespace hote {

RaccourcisPage::RaccourcisPage(SocleHote &socle, std::function<void()> imprimer,
                               std::function<void(bool sansCache)> recharger)
    : socle(socle), zoom(zoomLu(socle.reglages.valeur(contrat::cle::zoom)))
{
    // These actions hold `this`, so the object must be there whenever a shortcut can fire.
    for (const QKeySequence &touches :
         {QKeySequence(QKeySequence::ZoomIn), QKeySequence(QStringLiteral("Ctrl+=")),
          QKeySequence(QStringLiteral("Ctrl+Shift+=")), QKeySequence(QStringLiteral("Ctrl+Shift++"))})
        ajouter(touches, [this] { changerZoom(zoomPlus(zoom)); });
    ajouter(QKeySequence(QKeySequence::ZoomOut), [this] { changerZoom(zoomMoins(zoom)); });
    ajouter(QKeySequence(QStringLiteral("Ctrl+0")), [this] { changerZoom(zoomNormal); });
    ajouter(QKeySequence(QKeySequence::Print), std::move(imprimer));
    for (const ToucheRechargement &t : touchesRechargement())
        ajouter(t.touches, [recharger, sansCache = t.sansCache] { recharger(sansCache); });
}

void RaccourcisPage::ajouter(const QKeySequence &touches, std::function<void()> action)
{
    // The window owns the shortcut; the list only points to it.
    auto *raccourci = new QShortcut(touches, socle.fenetre.get());
    raccourci->setContext(Qt::WindowShortcut);
    raccourci->setEnabled(false);
    // Keys that several layouts spell differently may match two sequences of the same action:
    // Qt calls that ambiguous, but either way it is this action.
    QObject::connect(raccourci, &QShortcut::activated, raccourci, action);
    QObject::connect(raccourci, &QShortcut::activatedAmbiguously, raccourci, action);
    raccourcis.push_back(raccourci);
}

void RaccourcisPage::activer(bool actifs)
{
    for (QShortcut *raccourci : raccourcis)
        raccourci->setEnabled(actifs);
}

void RaccourcisPage::zoomerVue()
{
    // At 100 nothing is sent: the view is taken to be at its normal size already.
    if (socle.vue && zoom != zoomNormal)
        socle.vue->zoomer(zoom / 100.0);
}

void RaccourcisPage::changerZoom(int pourcent)
{
    // Clamped before comparing, so a step past a bound ends here without writing the settings
    // again.
    pourcent = std::clamp(pourcent, zoomMinimum, zoomMaximum);
    if (pourcent == zoom)
        return;
    zoom = pourcent;
    socle.reglages.ecrireValeur(contrat::cle::zoom, zoom);
    if (socle.vue)
        socle.vue->zoomer(zoom / 100.0);
}

} // namespace hote
