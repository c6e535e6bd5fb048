/*
 * Keeps the stack of cards a page is waiting on and sends each answer back to the web view.
 * ouvert() asks the guard first: a refusal or silent acceptance is answered on the spot, otherwise
 * a card is built, pushed and shown. A card leaves through its own answer, ferme() or
 * toutAnnuler(), and all three go through retirer(). The first card in suspends socle.appels and
 * saves the focus; the last one out resumes the calls and gives the focus back.
 */
#include "hote/dialogues_ouverts.h"

#include "hote/chargement_page.h"
#include "hote/dialogue_page.h"
#include "hote/socle.h"
#include "plateforme/trace.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

#include <algorithm>

namespace hote {

namespace {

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

} // namespace

DialoguesOuverts::DialoguesOuverts(SocleHote &socle, ChargementPage &chargement)
    : socle(socle), chargement(chargement), garde(socle.horloge)
{
}

void DialoguesOuverts::changement()
{
    if (surChangement)
        surChangement();
}

void DialoguesOuverts::ouvert(quint64 numero, const DemandeDialogue &demande, QWidget *surgissante)
{
    // Only over the main window can a card lie on our own screens: a pop-up shows the page.
    const bool surNosEcrans = !surgissante && !socle.presence.siteAffiche();
    // Once fin or sortie is set the guard is not consulted: every new dialog is answered as
    // cancelled.
    const GardeDialogues::Suite suite =
        socle.fin || socle.sortie ? GardeDialogues::Suite::refuser : garde.decider(demande, surNosEcrans);
    if (suite != GardeDialogues::Suite::montrer) {
        if (socle.vue) {
            ReponseDialogue reponse;
            reponse.accepte = suite == GardeDialogues::Suite::accepter;
            socle.vue->repondreDialogue(numero, reponse);
        }
        return;
    }
    // Asked before the push below, so a non-empty list means another card is already up.
    const bool silenceOfferte = garde.offrirSilence(!dialogues.empty());
    // Only the first card saves the focus: a second would overwrite it with a widget of the card
    // beneath. retirer() undoes both steps when the list empties.
    if (dialogues.empty()) {
        focusAvantDialogue = QApplication::focusWidget() ? QApplication::focusWidget() : socle.fenetre->focusWidget();
        socle.appels.suspendre();
    }
    chargement.pageVivante();
    auto *widget = new DialoguePage(demande, socle.paletteCourante(), surgissante ? surgissante : socle.fenetre.get(),
                                    silenceOfferte);
    widget->surReponse = [this, numero, widget, document = demande.document](const ReponseDialogue &reponse) {
        // Called from the card itself, which is still there.
        if (widget->silenceDemande())
            garde.taire(document);
        retirer(numero);
        if (socle.vue)
            socle.vue->repondreDialogue(numero, reponse);
    };
    dialogues.push_back({numero, widget});
    chargement.surveiller();
    changement();
    if (surgissante)
        widget->couvrirParent();
    else
        socle.fenetre->poserDialogue(widget);
    widget->prendreFocus();
    // Behind another window or minimised, the window asks for the user's eye.
    QApplication::alert(widget->window());
    tracer(*widget);
}

// Sends no reply, unlike toutAnnuler().
void DialoguesOuverts::ferme(quint64 numero)
{
    if (!socle.fin)
        retirer(numero);
}

void DialoguesOuverts::retirer(quint64 numero)
{
    // A number can come twice, from the card's answer and then from ferme(). The second finds
    // nothing and stops here, so the guard's clock and the resumed calls are not touched again.
    const auto it = std::find_if(dialogues.begin(), dialogues.end(), [numero](const auto &d) { return d.numero == numero; });
    if (it == dialogues.end())
        return;
    garde.ferme();
    // Null when the card was already destroyed, for instance with its parent pop-up; its entry
    // must still go.
    if (DialoguePage *widget = it->widget) {
        widget->surReponse = nullptr;
        widget->hide();
        widget->deleteLater(); // it may be calling us from its own button
    }
    dialogues.erase(it);
    // With cards left, the calls stay suspended and the saved focus is kept for the last one.
    if (!dialogues.empty()) {
        if (DialoguePage *dessus = dialogues.back().widget)
            dessus->setFocus(Qt::OtherFocusReason);
        return;
    }
    socle.appels.reprendre();
    if (chargement.enCours())
        chargement.surveiller();
    changement();
    if (QWidget *avant = focusAvantDialogue; avant && avant->isVisible())
        avant->setFocus(Qt::OtherFocusReason);
    else
        socle.fenetre->rendreFocus();
    plateforme::tracer(QStringLiteral("dialogue ferme"));
}

void DialoguesOuverts::tracer(const DialoguePage &widget)
{
    if (!plateforme::traceActive())
        return;
    // Where its controls are, in the window it is in (the program's or a pop-up's): the
    // end-to-end tests click them. The page's name, never its words.
    const bool principale = widget.window() == socle.fenetre.get();
    QString ligne = QStringLiteral("dialogue %1 fenetre=%2 origine=%3")
                        .arg(nomGenre(widget.genre()),
                             principale ? QStringLiteral("principale") : QStringLiteral("surgissante"),
                             nomOrigine(widget.demandeRecue().origine));
    // Window coordinates: an 80 by 30 button at 100,200 in its window gives 139,214, since the
    // rectangle's centre is 39,14.
    const auto centre = [](const QWidget *element) {
        const QPoint c = element->mapTo(element->window(), element->rect().center());
        return QStringLiteral("%1,%2").arg(c.x()).arg(c.y());
    };
    ligne += QStringLiteral(" ok=") + centre(widget.boutonOk());
    if (widget.boutonAnnuler())
        ligne += QStringLiteral(" annuler=") + centre(widget.boutonAnnuler());
    if (widget.caseSilence())
        ligne += QStringLiteral(" silence=") + centre(widget.caseSilence());
    plateforme::tracer(ligne);
}

void DialoguesOuverts::toutAnnuler()
{
    // The numbers are copied first because retirer() erases from the list being walked.
    std::vector<quint64> numeros;
    for (const DialogueOuvert &d : dialogues)
        numeros.push_back(d.numero);
    for (const quint64 numero : numeros) {
        retirer(numero);
        if (socle.vue)
            socle.vue->repondreDialogue(numero, {});
    }
}

} // namespace hote
