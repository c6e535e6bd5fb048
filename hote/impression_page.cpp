/*
 * Connects the host's window and page view to `Impressions`, which runs the prints. The
 * constructor hands over the callbacks it needs, and the three entry points drop requests that
 * come at the wrong time before passing the rest on.
 */
#include "hote/impression_page.h"

#include "hote/socle.h"

#include <QFileInfo>

namespace hote {

// `socle` must already have its window, whose pointer is read here, and must outlive this object,
// as the callbacks keep references to it.
ImpressionPage::ImpressionPage(SocleHote &socle)
    : socle(socle),
      impressions(ContexteImpression{
          socle.horloge, socle.reglages, socle.fenetre.get(),
          [&socle]() -> const korva::Palette & { return socle.paletteCourante(); },
          [&socle](QWidget *carte) { socle.fenetre->poserDialogue(carte); }, [&socle] { socle.fenetre->rendreFocus(); },
          [this](QPrinter *imprimante, std::function<void(bool)> fin) {
              // Checked again at print time, since the view may have gone while the card was open.
              // On false, `fin` is not called.
              if (!this->socle.vue || finOuSortie())
                  return false;
              this->socle.vue->imprimer(imprimante, std::move(fin));
              return true;
          },
          [this](const QString &chemin, const QPageLayout &mise, std::function<void(bool)> fin) {
              if (!this->socle.vue || finOuSortie())
                  return false;
              this->socle.vue->imprimerPdf(chemin, mise, std::move(fin));
              return true;
          },
          socle.options.dossierTelechargements, socle.options.espaceDisque,
          socle.options.spouleur ? socle.options.spouleur
                                 : spouleurSysteme(QFileInfo(socle.options.composant).absolutePath() + QStringLiteral("/korvacups")),
          socle.options.dialogueImpression})
{
}

bool ImpressionPage::finOuSortie() const { return socle.fin || socle.sortie; }

void ImpressionPage::demandee()
{
    // A page hidden behind another screen cannot open the card.
    if (!finOuSortie() && socle.vue && socle.presence.siteAffiche())
        impressions.parLaPage(socle.gestes.gesteRecent());
}

void ImpressionPage::surgissante(QWidget *fenetre, bool parLaPage, SuiviVue::ImprimerPdf imprimer)
{
    // The main view is not required here, as the pop-up brings its own way to lay out its page.
    if (finOuSortie() || !fenetre)
        return;
    // A pop-up shows its page whatever the main window shows.
    OrigineImpression origine{fenetre, [imprimer = std::move(imprimer)](const QString &chemin, const QPageLayout &mise,
                                                                      std::function<void(bool)> fin) {
                                  imprimer(chemin, mise, std::move(fin));
                                  return true;
                              }};
    // Only a page's own request carries whether the user acted recently.
    if (parLaPage)
        impressions.parLaPage(socle.gestes.gesteRecent(), std::move(origine));
    else
        impressions.parLUtilisateur(std::move(origine));
}

void ImpressionPage::imprimer()
{
    // Only the shop page is printed.
    if (socle.vue && socle.presence.siteAffiche() && !finOuSortie())
        impressions.parLUtilisateur();
}

} // namespace hote
