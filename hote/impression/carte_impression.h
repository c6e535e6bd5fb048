#pragma once

#include "hote/impression/choix.h"
#include "hote/impression/spouleur.h"
#include "apparence/palette.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QAbstractButton;
class QSpinBox;

namespace hote {

inline const QString texteSansQuestion = QStringLiteral("Ne plus demander pour les tickets");

// The program's own print card, laid over the whole window like the page's dialogs: its veil takes
// every click and the keyboard stays inside (Enter prints, Escape cancels, Tab goes round) until
// the user answers. The printers come as the spooler listed them, the default first; the paper
// list follows the printer chosen. A screen reader hears a dialog named "Imprimer".
class CarteImpression : public QWidget {
public:
    enum class Action { annuler, imprimer, pdf };

    // `retenu`: the printer, paper and copies to start from; `raison`: why the last try failed.
    CarteImpression(std::vector<Imprimante> imprimantes, const std::optional<ChoixImpression> &retenu,
                    const QString &raison, const korva::Palette &palette, QWidget *parent);

    // Called once, with the user's answer and the choice on the card.
    std::function<void(Action, const ChoixImpression &)> surReponse;

    ChoixImpression choix() const;
    QComboBox *listeImprimantes() const { return imprimantes; }
    QComboBox *listePapiers() const { return papiers; }
    QSpinBox *champCopies() const { return copies; }
    QCheckBox *caseSansQuestion() const { return sansQuestion; }
    QAbstractButton *boutonImprimer() const { return imprimer; }
    QAbstractButton *boutonAnnuler() const { return annuler; }
    QAbstractButton *boutonPdf() const { return pdf; }
    QString raison() const;
    QWidget *carte() const { return fond; }

    // Over the whole of its parent, following its size, with the keyboard.
    void couvrirParent();

protected:
    bool event(QEvent *evenement) override;
    bool eventFilter(QObject *objet, QEvent *evenement) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *evenement) override;
    void mousePressEvent(QMouseEvent *evenement) override;
    void mouseReleaseEvent(QMouseEvent *evenement) override;
    void wheelEvent(QWheelEvent *evenement) override;
    bool focusNextPrevChild(bool suivant) override;
    void showEvent(QShowEvent *evenement) override;
    void hideEvent(QHideEvent *evenement) override;

private:
    void remplirPapiers(const QString &voulu);
    void repondre(Action action);
    void disposer();
    QList<QWidget *> ordreFocus() const;

    std::vector<Imprimante> liste;
    const korva::Palette &palette;
    QWidget *fond = nullptr;
    QLabel *titre = nullptr;
    QLabel *ligneRaison = nullptr;
    QLabel *etiquetteImprimante = nullptr;
    QLabel *etiquettePapier = nullptr;
    QLabel *etiquetteCopies = nullptr;
    QComboBox *imprimantes = nullptr;
    QComboBox *papiers = nullptr;
    QSpinBox *copies = nullptr;
    QCheckBox *sansQuestion = nullptr;
    QAbstractButton *pdf = nullptr;
    QAbstractButton *annuler = nullptr;
    QAbstractButton *imprimer = nullptr;
    QImage ombre;
    bool repondu = false;
};

} // namespace hote
