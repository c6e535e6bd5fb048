#include "hote/impression_page.h"

#include "hote/socle.h"
#include "plateforme/trace.h"

#include <QPrintDialog>
#include <QPrinter>

namespace hote {

namespace {

// The system's print dialog, window-modal: the engine keeps running while it is open.
void dialogueSysteme(QPrinter *imprimante, QWidget *parent, std::function<void(bool)> suite)
{
    auto *dialogue = new QPrintDialog(imprimante, parent);
    dialogue->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialogue, &QDialog::finished, dialogue,
                     [suite = std::move(suite)](int resultat) { suite(resultat == QDialog::Accepted); });
    dialogue->open();
}

} // namespace

ImpressionPage::ImpressionPage(SocleHote &socle) : socle(socle), garde(socle.horloge) {}

ImpressionPage::~ImpressionPage() = default;

void ImpressionPage::demandee()
{
    // The page's own request: right after the user's gesture in it, and at most one a second.
    // One made while a print is under way is dropped, not counted.
    if (!socle.fin && !socle.sortie && !enCours && socle.vue && socle.presence.siteAffiche()
        && garde.admettre(socle.gestes.gesteRecent()))
        imprimer();
}

bool ImpressionPage::admise() { return !socle.fin && !socle.sortie && garde.admettre(socle.gestes.gesteRecent()); }

void ImpressionPage::imprimer()
{
    // Only the shop page is printed, and one print at a time.
    if (!socle.vue || !socle.presence.siteAffiche() || enCours || socle.fin || socle.sortie)
        return;
    enCours = true;
    plateforme::tracer(QStringLiteral("impression"));
    imprimante = std::make_unique<QPrinter>(QPrinter::HighResolution);
    auto suite = [this, temoin = socle.vie.temoin()](bool accepte) {
        if (!plateforme::vivant(temoin))
            return;
        if (!accepte || !socle.vue || socle.fin) {
            enCours = false;
            return;
        }
        socle.vue->imprimer(imprimante.get(), [this, temoin](bool) {
            if (plateforme::vivant(temoin))
                enCours = false;
        });
    };
    if (socle.options.dialogueImpression)
        socle.options.dialogueImpression(imprimante.get(), socle.fenetre.get(), suite);
    else
        dialogueSysteme(imprimante.get(), socle.fenetre.get(), suite);
}

} // namespace hote
