#pragma once

#include "plateforme/horloge.h"
#include "apparence/palette.h"

#include <QFrame>

#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;

namespace hote {

class BoutonAvis;

// A short line at the bottom of the window after a print went without a card ("Ticket envoyé à
// « Caisse »"), with an action, for a few seconds. It never takes the focus.
class AvisImpression : public QFrame {
public:
    static constexpr qint64 dureeUs = 6'000'000;

    AvisImpression(plateforme::Horloge &horloge, QWidget *fenetre);

    // Shows `texte` (with `action` when it has a label) until `dureeUs` from now.
    void montrer(const QString &texte, const korva::Palette &palette, const QString &libelleAction = {},
                 std::function<void()> action = {});
    QString texte() const;
    QAbstractButton *boutonAction() const;

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void placer();

    plateforme::Horloge &horloge;
    QLabel *message;
    BoutonAvis *bouton;
    std::function<void()> suite;
    std::unique_ptr<plateforme::Minuterie> fin;
};

} // namespace hote
