#pragma once

#include "hote/garde_dialogues.h"
#include "hote/vue_web.h"

#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

namespace hote {

class ChargementPage;
class DialoguePage;
struct SocleHote;

// The page's dialogs: ours, over whatever screen is up, until the user answers; the focus goes
// back where it was once the last one is gone.
class DialoguesOuverts {
public:
    DialoguesOuverts(SocleHote &socle, ChargementPage &chargement);
    DialoguesOuverts(const DialoguesOuverts &) = delete;
    DialoguesOuverts &operator=(const DialoguesOuverts &) = delete;

    // A dialog came or went: the page's shortcuts follow.
    std::function<void()> surChangement;

    bool vide() const { return dialogues.empty(); }

    // As the component reports them; `surgissante` is the pop-up it belongs to, if any.
    void ouvert(quint64 numero, const DemandeDialogue &demande, QWidget *surgissante);
    void ferme(quint64 numero);
    // Every dialog the page waits on is answered as cancelled.
    void toutAnnuler();

private:
    void retirer(quint64 numero);
    void tracer(const DialoguePage &widget);
    void changement();

    SocleHote &socle;
    ChargementPage &chargement;
    GardeDialogues garde;
    // The page's dialogs waiting for the user, the last one on top.
    struct DialogueOuvert {
        quint64 numero;
        QPointer<DialoguePage> widget;
    };
    std::vector<DialogueOuvert> dialogues;
    QPointer<QWidget> focusAvantDialogue;
};

} // namespace hote
