/*
 * Paints and lays out the card page: a blurred shadow, a card whose height glides, a heading that
 * cross-fades, and the scene that centres card and footer. A height change starts in Carte::viser,
 * which updates the shown height and calls surHauteur so that the owner can run Scene::placer;
 * placer reads that height and sets the card's geometry, and the resize stacks the children again.
 * The scene paints the shadow, because a child cannot paint outside its own rectangle. Carte and
 * Scene keep the address of their palette, so it must outlive them, while Entete and Marque keep
 * only the colours.
 */
#include "src/compte_carte.h"

#include "apparence/couleurs.h"
#include "apparence/flou.h"
#include "apparence/palette.h"
#include "apparence/texte.h"
#include "apparence/typo.h"
#include "src/compte_elements.h"

#include <QEasingCurve>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QtWidgets/qdrawutil.h>

#include <cmath>
#include <vector>

namespace korva::compte {

OmbreDouce::OmbreDouce(qreal rayonForme, qreal flouForme, QPointF decalageOmbre)
    : rayon(rayonForme), flou(flouForme), decalage(decalageOmbre)
{
    // A Gaussian is practically zero past three standard deviations, so the blur can be cut there
    // without a visible edge.
    marge = int(std::ceil(3 * sigmaPourRayon(flou)));
    // A corner slice must hold the rounded corner and the whole blur on both of its sides, so
    // that the one-pixel middle row and column stand for a straight edge of any length.
    coin = 2 * marge + int(std::ceil(rayon));
}

// The larger offset is added on all sides, so this is an upper bound: an offset of (0, 12) gives
// marge + 12 even at the top.
qreal OmbreDouce::debord() const { return marge + std::max(std::abs(decalage.x()), std::abs(decalage.y())); }

const QPixmap &OmbreDouce::tuile(const QColor &couleur)
{
    const auto trouvee = tuiles.constFind(couleur.rgba());
    if (trouvee != tuiles.constEnd())
        return *trouvee;
    // Two corners and one stretchable pixel. With marge 10 and rayon 22, coin is 42 and cote 85;
    // the shape inside is 65 wide and its middle pixel lies 10 px from either curve, just out of
    // reach of the blurred corners.
    const int cote = 2 * coin + 1;
    QImage masque(cote, cote, QImage::Format_Grayscale8);
    masque.fill(0);
    {
        // The inner block ends the painter before the mask is read for blurring.
        QPainter p(&masque);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath forme;
        forme.addRoundedRect(QRectF(marge, marge, cote - 2 * marge, cote - 2 * marge), rayon, rayon);
        p.fillPath(forme, Qt::white);
    }
    const QImage image = ombreFloutee(masque, sigmaPourRayon(flou), couleur);
    // The reference points into the hash and a later insertion may move the entry, so use it at
    // once and do not keep it.
    return *tuiles.insert(couleur.rgba(), QPixmap::fromImage(image));
}

void OmbreDouce::peindre(QPainter &peintre, const QRectF &forme, const QColor &couleur)
{
    if (couleur.alpha() == 0 || forme.isEmpty())
        return;
    const QPixmap &image = tuile(couleur);
    QRectF cible = forme.translated(decalage).adjusted(-marge, -marge, marge, marge);
    // A shape smaller than two corners would overlap its slices; never the case for the card,
    // but keep the drawing sane.
    cible.setWidth(std::max<qreal>(cible.width(), 2 * coin + 1));
    cible.setHeight(std::max<qreal>(cible.height(), 2 * coin + 1));
    const QMargins bords(coin, coin, coin, coin);
    // Corners are copied at their own size; only the one-pixel middle row and column are
    // stretched. The target is rounded outwards to whole pixels first.
    qDrawBorderPixmap(&peintre, cible.toAlignedRect(), bords, image);
}


// ----- Carte --------------------------------------------------------------------------------

namespace {

// Shared by hauteurNaturelle and disposer, so that the height asked for and the height given to a
// child cannot differ.
int hauteurDe(const QWidget *widget, int largeur)
{
    return widget->hasHeightForWidth() ? widget->heightForWidth(largeur) : widget->sizeHint().height();
}

constexpr int margeInterieure = 28; // on the sides
constexpr int margeVerticale = 22;

} // namespace

Carte::Carte(QWidget *parent) : QWidget(parent), animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("carte"));
    animation->setObjectName(QStringLiteral("hauteurCarte"));
    animation->setDuration(260);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // The animation runs on reals; rounding gives the whole pixels that widget geometry needs.
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &valeur) {
        hauteurCourante = int(std::lround(valeur.toReal()));
        if (surHauteur)
            surHauteur();
    });
}

void Carte::definir(const Palette &nouvelle)
{
    palette = &nouvelle;
    update();
}

void Carte::definirElements(std::vector<Element> liste)
{
    // The widgets are not reparented here. disposer places them in card coordinates, so they must
    // already be children of the card and stay alive while listed.
    elements = std::move(liste);
    disposer();
}

// Walks the list by the same rules as disposer, and the two must change together. Two visible
// children of 60 and 40 px with a gap of 10 give 110, plus 44 of margins: 154.
int Carte::hauteurNaturelle(int largeur) const
{
    const int contenu = std::max(1, largeur - 2 * margeInterieure);
    int h = 0;
    bool premier = true;
    for (const Element &e : elements) {
        // isHidden tells whether the child itself was hidden. isVisible would also be false while
        // the window is not shown yet, and the height would shrink to the margins alone.
        if (e.widget->isHidden())
            continue;
        h += (premier ? 0 : e.ecartAvant) + hauteurDe(e.widget, contenu);
        premier = false;
    }
    return h + 2 * margeVerticale;
}

void Carte::viser(int cible, bool animer)
{
    const bool enCours = animation->state() == QAbstractAnimation::Running;
    // A repeated request for the same target neither restarts a running glide nor calls surHauteur
    // again, so the callback may itself call viser with that target.
    if (cible == hauteurCible && (enCours || hauteurCourante == cible))
        return;
    hauteurCible = cible;
    animation->stop();
    // A negative height means none was set yet, so the first one is taken at once whatever animer
    // says.
    if (!animer || hauteurCourante < 0) {
        hauteurCourante = cible;
        if (surHauteur)
            surHauteur();
        return;
    }
    // Starting from the shown height avoids a jump when a glide is interrupted: stopped at 350 on
    // its way to 400, it goes from 350 to the new target.
    animation->setStartValue(qreal(hauteurCourante));
    animation->setEndValue(qreal(cible));
    animation->start();
}

void Carte::disposer()
{
    // Positions depend on the width only. Children keep their full height during a glide, and the
    // card's edge cuts off what does not fit.
    const int contenu = std::max(1, width() - 2 * margeInterieure);
    int y = margeVerticale;
    bool premier = true;
    for (const Element &e : elements) {
        if (e.widget->isHidden())
            continue;
        y += premier ? 0 : e.ecartAvant;
        const int h = hauteurDe(e.widget, contenu);
        e.widget->setGeometry(margeInterieure, y, contenu, h);
        y += h;
        premier = false;
    }
}

void Carte::resizeEvent(QResizeEvent *) { disposer(); }

void Carte::paintEvent(QPaintEvent *)
{
    if (!palette)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(couleur(palette->carte));
    p.setPen(QPen(couleur(palette->bordure), 1));
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole border inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), rayon, rayon);
}

// ----- Entete -------------------------------------------------------------------------------

class Entete::Voile : public QWidget {
public:
    // The veil is a child because children paint above their parent; drawn by the heading itself,
    // the pictures would end up under the text lines.
    explicit Voile(Entete *entete) : QWidget(entete), entete(entete)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal t = entete->fondu->currentValue().toReal();
        QPainter p(this);
        // The live lines beneath already hold the new text, so they are covered at full opacity
        // before the two pictures are blended: at t = 0.25 the old one has 0.75 and the new one
        // 0.25.
        p.fillRect(rect(), entete->fondCarte);
        p.setOpacity(1 - t);
        p.drawPixmap(0, 0, entete->ancien);
        p.setOpacity(t);
        p.drawPixmap(0, 0, entete->nouveau);
    }

private:
    Entete *entete;
};

namespace {
constexpr int ecartSousTitre = 8;
}

Entete::Entete(QWidget *parent)
    : QWidget(parent), ligneTitre(new TexteSimple(this)), ligneSousTitre(new TexteSimple(this)), voile(new Voile(this)),
      fondu(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("entete"));
    ligneTitre->setObjectName(QStringLiteral("titre"));
    ligneSousTitre->setObjectName(QStringLiteral("sousTitre"));
    fondu->setObjectName(QStringLiteral("fonduEntete"));
    fondu->setDuration(220);
    fondu->setStartValue(0.0);
    fondu->setEndValue(1.0);
    connect(fondu, &QVariantAnimation::valueChanged, voile, [this] { voile->update(); });
    connect(fondu, &QVariantAnimation::finished, this, [this] {
        voile->hide();
        // Once the old picture is gone, heightForWidth falls back to the new text alone, and
        // updateGeometry announces that height. Stopping a fade midway does not emit finished, so
        // this does not run when definir replaces one.
        ancien = nouveau = QPixmap();
        updateGeometry();
        if (surFinFondu)
            surFinFondu();
    });
}

bool Entete::enFondu() const { return fondu->state() == QAbstractAnimation::Running; }

int Entete::hauteurTextes(int largeur) const
{
    return ligneTitre->heightForWidth(largeur) + ecartSousTitre + ligneSousTitre->heightForWidth(largeur);
}

int Entete::heightForWidth(int largeur) const
{
    // While the pair cross-fades, the taller of the two sets the height.
    int h = hauteurTextes(largeur);
    // The picture's height is in device pixels: 120 rows at a ratio of 2 count as 60.
    if (enFondu() && !ancien.isNull())
        h = std::max(h, int(std::ceil(ancien.height() / ancien.devicePixelRatio())));
    return h;
}

QPixmap Entete::photographier(int largeur) const
{
    const qreal ratio = devicePixelRatioF();
    QPixmap image(QSize(largeur, std::max(1, hauteurTextes(largeur))) * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // Lines are drawn where they currently stand, so disposer must have run for their present
    // text. Asking for the children without the window background keeps the picture transparent
    // around the letters.
    for (TexteSimple *ligne : {ligneTitre, ligneSousTitre})
        ligne->render(&image, ligne->pos(), QRegion(), QWidget::DrawChildren);
    return image;
}

void Entete::definir(const QString &titre, const QString &sousTitre, const Palette &palette)
{
    fondCarte = couleur(palette.carte);
    // The first text replaces an empty title and so appears without a fade.
    const bool change = !ligneTitre->text().isEmpty() && (titre != ligneTitre->text() || sousTitre != ligneSousTitre->text());
    const bool fondre = change && isVisible() && width() > 0;
    if (fondre) {
        // The old picture must be taken before the lines receive their new text. If a fade was
        // running, the lines already hold its final text, and the new fade starts from that.
        fondu->stop();
        ancien = photographier(width());
    }
    ligneTitre->definir(titre, policeTexte(24, 800, -0.5), couleur(palette.texte));
    ligneSousTitre->definir(sousTitre, policeTexte(14.5), couleur(palette.texteSecondaire), 1.4);
    disposer();
    if (fondre) {
        nouveau = photographier(width());
        voile->setGeometry(rect());
        voile->raise();
        voile->show();
        fondu->start();
    }
    // Called after the fade has started, so that the height asked for already allows for the
    // taller of the two pairs.
    updateGeometry();
}

void Entete::disposer()
{
    const int hTitre = ligneTitre->heightForWidth(width());
    ligneTitre->setGeometry(0, 0, width(), hTitre);
    ligneSousTitre->setGeometry(0, hTitre + ecartSousTitre, width(), ligneSousTitre->heightForWidth(width()));
}

void Entete::resizeEvent(QResizeEvent *)
{
    disposer();
    voile->setGeometry(rect());
}

// ----- Scene --------------------------------------------------------------------------------

Scene::Scene(Carte *carteCentrale, TexteSimple *piedDePage, QWidget *parent)
    : QWidget(parent), carte(carteCentrale), pied(piedDePage), ombreCarte(Carte::rayon, 30, QPointF(0, 12))
{
    setObjectName(QStringLiteral("scene"));
    carte->setParent(this);
    pied->setParent(this);
}

void Scene::definir(const Palette &nouvelle)
{
    palette = &nouvelle;
    update();
}

int Scene::placer(QSize vue)
{
    // A 400 px viewport gives 368 and a 1000 px one stops at 500.
    const int largeur = std::max(1, std::min(500, vue.width() - 2 * 16));
    const int hCarte = std::max(0, carte->hauteurAffichee());
    const int hPied = pied->heightForWidth(largeur);
    const int total = hCarte + ecartPied + hPied;
    const int hauteur = std::max(vue.height(), margeHaut + total + margeBas);
    // With a view 600 high and a total of 340, the spare 600 - 24 - 340 = 236 is halved, so the
    // card starts at 8 + 118 = 126. In a view 300 high the scene grows to 364 and the card starts
    // at 8.
    const int haut = margeHaut + (hauteur - margeHaut - margeBas - total) / 2;
    const int x = (vue.width() - largeur) / 2;
    const QRect avant = carte->geometry();
    carte->setGeometry(x, haut, largeur, hCarte);
    pied->setGeometry(x, haut + hCarte + ecartPied, largeur, hPied);
    resize(vue.width(), hauteur);
    // The shadow lies outside the card, so moving the card does not by itself repaint it.
    if (carte->geometry() != avant)
        update();
    return hauteur;
}

void Scene::commencerEntree(QVariantAnimation *animation)
{
    // Set first, because rephotographier does nothing without it. The value serves as an opacity,
    // so the animation should run from 0 to 1.
    animationEntree = animation;
    rephotographier();
    // The real widgets would otherwise show at full strength over the pictures painted by the
    // scene.
    carte->hide();
    pied->hide();
    connect(animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(animation, &QVariantAnimation::finished, this, [this] { finirEntree(); });
    animation->start();
}

void Scene::rephotographier()
{
    // Renews the pictures when the content changes during the entrance; at other times the live
    // widgets show the change themselves.
    if (!animationEntree)
        return;
    imageCarte = carte->grab();
    imagePied = pied->grab();
    update();
}

void Scene::finirEntree()
{
    // Cleared before the widgets return, so that the next paint takes the ordinary path.
    animationEntree = nullptr;
    imageCarte = imagePied = QPixmap();
    carte->show();
    pied->show();
    update();
}

void Scene::paintEvent(QPaintEvent *)
{
    if (!palette)
        return;
    QPainter p(this);
    if (animationEntree) {
        // The card and the footer rise 18 px into place while they fade in.
        const qreal e = animationEntree->currentValue().toReal();
        // Halfway, at e = 0.5, the pictures are still 9 px below their place.
        const QPoint decalage(0, int(std::lround(18 * (1 - e))));
        p.setOpacity(e);
        ombreCarte.peindre(p, carte->geometry().translated(decalage), ombre(*palette));
        p.drawPixmap(carte->pos() + decalage, imageCarte);
        p.drawPixmap(pied->pos() + decalage, imagePied);
        return;
    }
    if (!carte->isHidden())
        ombreCarte.peindre(p, carte->geometry(), ombre(*palette));
}

// ----- Marque -------------------------------------------------------------------------------

Marque::Marque(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("marque"));
    setTextFormat(Qt::PlainText);
    // sizeHint measures this text, while paintEvent draws its own two literals; change them
    // together.
    setText(QStringLiteral("KorvaLune"));
    setFont(policeTexte(19, 800, -0.4));
}

void Marque::definir(const Palette &palette)
{
    premiere = couleur(palette.texte);
    seconde = couleur(palette.accentTexte);
    update();
}

QSize Marque::sizeHint() const
{
    const QFontMetricsF fm(font());
    // The spare 2 px leave room for a last letter whose ink passes its advance.
    return {int(std::ceil(fm.horizontalAdvance(text()))) + 2, int(std::ceil(fm.height()))};
}

void Marque::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    const QFontMetricsF fm(font());
    // Centres the line of text, then goes down to the baseline: a height of 40 with a 24 px line
    // and an ascent of 19 gives 8 + 19 = 27.
    const qreal base = (height() - fm.height()) / 2 + fm.ascent();
    const QString korva = QStringLiteral("Korva");
    p.setPen(premiere);
    p.drawText(QPointF(0, base), korva);
    p.setPen(seconde);
    p.drawText(QPointF(fm.horizontalAdvance(korva), base), QStringLiteral("Lune"));
}

} // namespace korva::compte
