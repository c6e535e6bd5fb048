#pragma once

#include "apparence/palette.h"
#include "hote/vue_web.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QAbstractButton;
class QScrollArea;

namespace hote {

class CarteDialogue;

// How the card names the page that asks: its host, and its port when not the scheme's own, as
// browsers write it. The end of a long name is what tells where it is from: the start is cut.
// Empty when the origin has no host.
QString nomOrigine(const QUrl &origine);
constexpr qsizetype longueurNomOrigine = 64;

inline const QString texteSilence = QStringLiteral("Ne plus afficher de boîtes de dialogue de cette page");

// A page's alert, confirm, prompt or leave question, laid over the whole window: its veil takes
// every click, and the keyboard stays inside until the user answers (the way out excepted:
// closing the window, quitting). It says whose words these are ("La page 127.0.0.1:8080
// indique") and is drawn as a page's message, never in the look of the program's own screens,
// light or dark with the theme. The page's words are shown as plain text, never as markup.
class DialoguePage : public QWidget {
    Q_OBJECT

public:
    // `silenceOfferte`: the card offers to silence the page's next dialogs.
    DialoguePage(const DemandeDialogue &demande, const korva::Palette &palette, QWidget *parent = nullptr,
                 bool silenceOfferte = false);
    ~DialoguePage() override;

    // Called once, with the user's answer: OK (or Enter) accepts, Annuler (or Escape) refuses.
    std::function<void(const ReponseDialogue &)> surReponse;

    GenreDialogue genre() const { return demande.genre; }
    const DemandeDialogue &demandeRecue() const { return demande; }
    const korva::Palette &palette() const { return *couleurs; }
    // "La page 127.0.0.1:8080 indique", or for the leave question "Quitter la page … ?".
    QString titre() const;
    // The page's words as shown (a very long text is cut).
    QString texte() const;
    QWidget *carte() const;
    QAbstractButton *boutonOk() const { return ok; }
    QAbstractButton *boutonAnnuler() const { return annuler; } // none for an alert
    QLineEdit *champ() const { return saisie; }           // a prompt's only
    QCheckBox *caseSilence() const { return silence; }    // when offered
    // The user ticked the box: the page's next dialogs are to be refused without showing.
    bool silenceDemande() const;

    // Over the whole of its parent, following its size (a window of its own, not the host's).
    void couvrirParent();

    // Gives the keyboard to the control an answer starts from: the field of a prompt, else OK.
    // setFocus() on the dialog does the same, without selecting the field's text.
    void prendreFocus();

    QSize sizeHint() const override;

protected:
    bool event(QEvent *evenement) override;
    bool eventFilter(QObject *objet, QEvent *evenement) override;
    void paintEvent(QPaintEvent *evenement) override;
    void resizeEvent(QResizeEvent *evenement) override;
    void keyPressEvent(QKeyEvent *evenement) override;
    void mousePressEvent(QMouseEvent *evenement) override;
    void mouseReleaseEvent(QMouseEvent *evenement) override;
    void mouseDoubleClickEvent(QMouseEvent *evenement) override;
    void wheelEvent(QWheelEvent *evenement) override;
    bool focusNextPrevChild(bool suivant) override;
    void showEvent(QShowEvent *evenement) override;
    void hideEvent(QHideEvent *evenement) override;

private:
    void repondre(bool accepte);
    void disposer();
    QList<QWidget *> ordreFocus() const;

    DemandeDialogue demande;
    const korva::Palette *couleurs;
    CarteDialogue *fond = nullptr;
    QLabel *entete = nullptr;
    QCheckBox *silence = nullptr;
    QScrollArea *zone = nullptr;
    QLabel *message = nullptr;
    QLineEdit *saisie = nullptr;
    QAbstractButton *annuler = nullptr;
    QAbstractButton *ok = nullptr;
    QImage ombre; // blurred for the card's present size
    bool repondu = false;
};

} // namespace hote
