#pragma once

#include <QColor>
#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;
class QVariantAnimation;

namespace korva {
struct Palette;
class TexteSimple;
}

namespace korva::compte {


// The soft shadow of a rounded rectangle, drawn by hand: a Gaussian blur of the rounded shape is
// computed once per colour and stretched over any size as nine slices, so a card whose height is
// animating costs one blur, not one per frame.
class OmbreDouce {
public:
    OmbreDouce(qreal rayon, qreal flou, QPointF decalage);

    // Draws the shadow of `forme` (the rectangle that casts it) at the painter's opacity.
    void peindre(QPainter &peintre, const QRectF &forme, const QColor &couleur);
    // How far the shadow reaches beyond the shape on each side, offset included.
    qreal debord() const;

private:
    const QPixmap &tuile(const QColor &couleur);

    qreal rayon;
    qreal flou;
    QPointF decalage;
    int marge = 0;        // extent of the blur beyond the shape
    int coin = 0;         // side of one corner slice
    // One picture per colour met; the card only ever meets the two palettes' shadows.
    QHash<QRgb, QPixmap> tuiles;
};


// The card: a rounded surface whose height follows its content over 260 ms (ease-out cubic).
// Its children are stacked top to bottom; while the height glides, the card clips them.
class Carte : public QWidget {
    Q_OBJECT
public:
    struct Element {
        QWidget *widget;
        int ecartAvant;
    };

    explicit Carte(QWidget *parent = nullptr);
    void definir(const Palette &palette);
    void definirElements(std::vector<Element> elements);
    // Height the content asks for in a card of the given width.
    int hauteurNaturelle(int largeur) const;
    int hauteurAffichee() const { return hauteurCourante; }
    // Moves the shown height to `cible`, gliding when `animer` and the card already had a height.
    void viser(int cible, bool animer);
    // Called at every change of the shown height, so the owner can place the card again.
    std::function<void()> surHauteur;

    static constexpr int rayon = 22;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void disposer();

    const Palette *palette = nullptr;
    std::vector<Element> elements;
    int hauteurCourante = -1;
    int hauteurCible = -1;
    QVariantAnimation *animation;
};

// The card's title and subtitle. When they change, the old pair cross-fades into the new one
// over 220 ms, both kept at the top left, by painting the two pictures over the card's colour.
class Entete : public QWidget {
    Q_OBJECT
public:
    explicit Entete(QWidget *parent = nullptr);
    void definir(const QString &titre, const QString &sousTitre, const Palette &palette);
    TexteSimple *titre() const { return ligneTitre; }
    TexteSimple *sousTitre() const { return ligneSousTitre; }
    bool enFondu() const;
    std::function<void()> surFinFondu;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largeur) const override;
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Voile;
    int hauteurTextes(int largeur) const;
    void disposer();
    QPixmap photographier(int largeur) const;

    TexteSimple *ligneTitre;
    TexteSimple *ligneSousTitre;
    Voile *voile;
    QVariantAnimation *fondu;
    QPixmap ancien;
    QPixmap nouveau;
    QColor fondCarte;
};

// The scrolling content: the card and the footer centred, the card's shadow under them, and the
// entrance (fade and 18 px rise over 520 ms), painted from pictures of the two.
class Scene : public QWidget {
    Q_OBJECT
public:
    Scene(Carte *carte, TexteSimple *pied, QWidget *parent = nullptr);
    void definir(const Palette &palette);
    // Places the card and footer for a viewport of this size; returns the height the scene needs.
    int placer(QSize vue);
    void commencerEntree(QVariantAnimation *animation);
    void rephotographier();
    bool entreeEnCours() const { return animationEntree != nullptr; }

    static constexpr int ecartPied = 14;
    static constexpr int margeHaut = 8;
    static constexpr int margeBas = 16;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void finirEntree();

    Carte *carte;
    TexteSimple *pied;
    const Palette *palette = nullptr;
    OmbreDouce ombreCarte;
    QVariantAnimation *animationEntree = nullptr;
    QPixmap imageCarte;
    QPixmap imagePied;
};

// The word mark: "Korva" in the text colour followed by "Lune" in the accent.
class Marque : public QLabel {
    Q_OBJECT
public:
    explicit Marque(QWidget *parent = nullptr);
    void definir(const Palette &palette);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor premiere;
    QColor seconde;
};

} // namespace korva::compte
