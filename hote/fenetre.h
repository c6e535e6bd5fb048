#pragma once

#include <QColor>
#include <QJsonObject>
#include <QPointer>
#include <QWindow>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace hote {

class BarreTitre;

// The program's window, the only one it shows: its root widget and the web view, both filling
// the window, the view over the program while the site is shown and under it otherwise (alive at
// the window's size; the host decides when it rests).
class FenetreHote : public QWidget {
public:
    FenetreHote();
    ~FenetreHote() override;

    void poserProgramme(QWidget *racine);
    // The program's own title bar and resize edges, where the compositor draws none. Called
    // before the window is first shown.
    void dessinerTitre();
    BarreTitre *barreTitre() const;
    void colorerBarre(QRgb couleur);
    // Where the layers go: the whole window, less the title bar when the program draws one.
    QRect zoneContenu() const;
    void poserVue(QWidget *vue);
    // A small panel kept at the bottom, above both layers (downloads).
    void poserPanneau(QWidget *panneau);
    void placerPanneau();
    // The bar that finds in the page, over its top right: with the view and above it, under the
    // panel and the dialogs.
    void poserBarre(QWidget *barre);
    void placerBarre();
    // A page's dialog: over the whole window and above every layer, the panel included, until it
    // is deleted. The last one laid is on top and has the keyboard.
    void poserDialogue(QWidget *dialogue);
    QWidget *programme() const { return racine; }
    // What the window shows where no layer covers it: before the program is laid, its first frame.
    void colorerFond(QRgb couleur);

    // Puts the view over the program (focus to the view) or the program over the view (focus
    // back to where it was in the program).
    void montrerVue(bool visible);
    bool vueMontree() const { return vueDessus; }
    // Gives the focus back to the layer on top, as montrerVue() does (a dialog when one is up).
    void rendreFocus();

    // Position, size (of the window when not maximised) and maximised state, as kept in settings.
    QJsonObject geometrie() const;
    // Puts the window back as `valeur` describes, inside the screens that exist now; anything
    // damaged or missing leaves the default.
    void restaurerGeometrie(const QJsonValue &valeur);

    bool premiereImageFaite() const { return premiereImage; }
    // Called once, on a later turn after the window's first frame reached the screen.
    std::function<void()> surPremiereImage;
    std::function<void()> surRedimensionnement;
    // The window was moved, resized, maximised or restored by the user.
    std::function<void()> surGeometrie;
    // Qt makes the native window again when the web view (a texture-based widget) comes into
    // the shown window: whatever was set on the old one must be set again.
    std::function<void()> surNouvelleFenetreNative;

protected:
    void resizeEvent(QResizeEvent *evenement) override;
    void moveEvent(QMoveEvent *evenement) override;
    void changeEvent(QEvent *evenement) override;
    bool eventFilter(QObject *objet, QEvent *evenement) override;
    bool event(QEvent *evenement) override;
    void paintEvent(QPaintEvent *evenement) override;

private:
    void suivreFenetreNative();
    QWidget *dialogueDessus() const;
    void releverDialogues();
    void empiler();
    void placerBords();

    QPointer<BarreTitre> barre;
    std::vector<QPointer<QWidget>> poignees;
    QPointer<QWidget> racine;
    QPointer<QWidget> vue;
    QPointer<QWidget> panneau;
    QPointer<QWidget> barreRecherche;
    QList<QPointer<QWidget>> dialogues;
    QPointer<QWidget> focusProgramme;
    bool vueDessus = false;
    bool premiereImage = false;
    std::optional<QColor> fond;
    bool dejaNative = false;
    bool dejaMontree = false;
    QPointer<QWindow> suivie;
};

} // namespace hote
