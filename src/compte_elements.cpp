/*
 * Paints the controls of the account screen by hand with QPainter: theme toggle, tabs, submit
 * button, icon button, link, and the composite lines of text. Each widget gets its content and
 * colours through definir, which stores them and asks for a repaint; paintEvent then reads that
 * stored state. Several widgets keep the address of the Palette, so it must outlive them, and they
 * draw nothing until the first definir; the others copy their colours. Animations only supply a
 * progress value or a colour to paintEvent. In the composite widgets, heightForWidth and
 * resizeEvent repeat the same width arithmetic and must change together.
 */
#include "src/compte_elements.h"

#include "apparence/couleurs.h"
#include "apparence/palette.h"
#include "apparence/typo.h"

#include <QEasingCurve>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>
#include <QVariantAnimation>

#include <cmath>

namespace korva::compte {

// The name is drawn as text in the icon font, so taille sets the glyph's size while boite only
// centres it.
void peindreIcone(QPainter &peintre, const QString &nom, const QRectF &boite, const QColor &encre, qreal taille)
{
    // Callers go on painting with the same painter, so its font and pen are put back afterwards.
    peintre.save();
    peintre.setFont(policeIcones(taille));
    peintre.setPen(encre);
    peintre.drawText(boite, Qt::AlignCenter, nom);
    peintre.restore();
}


// ----- BoutonTheme --------------------------------------------------------------------------

BoutonTheme::BoutonTheme(QWidget *parent) : BoutonPeint(parent), bascule(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("basculeTheme"));
    setFixedSize(cote, cote);
    bascule->setObjectName(QStringLiteral("rotationIcone"));
    bascule->setDuration(300);
    bascule->setStartValue(0.0);
    bascule->setEndValue(1.0);
    // The value is not stored here: paintEvent reads it back from the animation.
    connect(bascule, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

// The first call only sets the state. The turn is played when a later palette has the other value
// of clair, so reapplying the same theme does not animate.
void BoutonTheme::definir(const Palette &nouvelle)
{
    // Read before palette is assigned below, otherwise the first call could not be told apart.
    // themeClair starts as true, so a first dark palette would pass for a change and animate.
    const bool premier = palette == nullptr;
    const bool change = !premier && nouvelle.clair != themeClair;
    palette = &nouvelle;
    themeClair = nouvelle.clair;
    // The text names the action of a click, hence the opposite of the current theme.
    const QString infobulle =
        themeClair ? QStringLiteral("Passer en mode sombre") : QStringLiteral("Passer en mode clair");
    setToolTip(infobulle);
    setAccessibleName(infobulle);
    if (change) {
        // Starting an animation that is already running does nothing; the stop makes a quick
        // second toggle play from the beginning.
        bascule->stop();
        bascule->start();
    }
    update();
}

void BoutonTheme::paintEvent(QPaintEvent *)
{
    if (!palette)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inside the edges, so that the 1 px outline, centred on its path, stays within
    // the widget: from 0.5 to 41.5 for a side of 42.
    const QRectF disque = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(couleur(palette->carte));
    p.setPen(QPen(couleur(palette->bordure), 1));
    p.drawEllipse(disque);
    if (survole()) {
        p.setPen(Qt::NoPen);
        p.setBrush(avecOpacite(palette->texte, 0.05));
        p.drawEllipse(disque);
    }
    if (focusVisible()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(accentVif(*palette), 2));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

    // The incoming icon fades in while turning from 0.6 to 1 turn; the outgoing one reverses.
    const qreal t = bascule->state() == QAbstractAnimation::Running ? bascule->currentValue().toReal() : 1.0;
    // With avance at 0.5 the icon stands at 0.8 turn (288 degrees) and half opacity; at 1 it has
    // made a full turn, so it rests upright.
    const auto icone = [&](bool clair, qreal avance) {
        if (avance <= 0)
            return;
        p.save();
        // The centre is taken from a QRectF on purpose: it is 21 for a side of 42, where the
        // integer QRect would give 20 and the icon would turn off-centre.
        p.translate(QRectF(rect()).center());
        p.rotate((0.6 + 0.4 * avance) * 360.0);
        p.setOpacity(avance);
        peindreIcone(p, clair ? icone::lune : icone::soleil, QRectF(-12, -12, 24, 24),
                     couleur(clair ? marine : orangeMarque), 20);
        p.restore();
    };
    // At rest t is 1, so the outgoing icon gets 0 and is skipped.
    icone(!themeClair, 1 - t);
    icone(themeClair, t);
}

// ----- Onglets ------------------------------------------------------------------------------

Onglet::Onglet(QWidget *parent) : BoutonPeint(parent), fondu(new QVariantAnimation(this))
{
    setCheckable(true);
    // Checking one tab unchecks its sibling under the same parent. Clicks do not change the state
    // themselves, since nextCheckState is empty.
    setAutoExclusive(true);
    fondu->setObjectName(QStringLiteral("fondOnglet"));
    fondu->setDuration(220);
    // The displayed colour is kept apart from the target so that an interrupted fade can resume
    // from what is on screen.
    connect(fondu, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        fondAffiche = v.value<QColor>();
        update();
    });
}

void Onglet::definir(const QString &texte, bool selectionne, const Palette &nouvelle)
{
    palette = &nouvelle;
    setText(texte);
    setAccessibleName(texte);
    // Only the selection is set: Qt refuses to uncheck the checked button of an exclusive group,
    // so the other tab is released when this one is checked.
    if (selectionne)
        setChecked(true);
    encreLibelle = couleur(selectionne ? nouvelle.surPrimaire : nouvelle.texteSecondaire);
    // An unselected tab fades to the same hue at zero alpha, so the fill never darkens on its way.
    const QColor cible = avecOpacite(nouvelle.primaire, selectionne ? 1.0 : 0.0);
    // An invalid target means the first call: the fill takes its colour at once, without a fade.
    if (!fondCible.isValid()) {
        fondAffiche = fondCible = cible;
    } else if (cible != fondCible) {
        // A new target restarts the fade from the displayed colour, so reversing midway does not
        // jump. A call with the same target leaves a running fade alone.
        fondCible = cible;
        fondu->stop();
        fondu->setStartValue(fondAffiche);
        fondu->setEndValue(cible);
        fondu->start();
    }
    update();
}

void Onglet::paintEvent(QPaintEvent *)
{
    if (!palette)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF boite = rect();
    // The hover tint shows only once the fill is fully transparent, so it never mixes with a fade.
    if (fondAffiche.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(fondAffiche);
        p.drawRoundedRect(boite, 10, 10);
    } else if (survole()) {
        p.setPen(Qt::NoPen);
        p.setBrush(avecOpacite(palette->texte, 0.04));
        p.drawRoundedRect(boite, 10, 10);
    }
    if (focusVisible())
        peindreAnneau(p, boite, 10, isChecked() ? couleur(palette->surPrimaire) : accentVif(*palette));
    p.setFont(policeTexte(14.5, 700));
    p.setPen(encreLibelle);
    p.drawText(boite, Qt::AlignCenter | Qt::TextSingleLine, text());
}

Onglets::Onglets(QWidget *parent) : QWidget(parent), premier(new Onglet(this)), second(new Onglet(this))
{
    setObjectName(QStringLiteral("onglets"));
    premier->setObjectName(QStringLiteral("ongletInscription"));
    second->setObjectName(QStringLiteral("ongletConnexion"));
    setFixedHeight(hauteur);
}

// Colours the bar alone; each tab needs its own definir call.
void Onglets::definir(const Palette &nouvelle)
{
    palette = &nouvelle;
    update();
}

void Onglets::resizeEvent(QResizeEvent *)
{
    const int marge = 4, ecart = 4;
    // A width of 300 gives two tabs of 144, at x = 4 and x = 152. The second is placed from the
    // right edge, so with 301 the spare pixel widens the gap to 5 and both margins stay at 4.
    const int largeur = (width() - 2 * marge - ecart) / 2;
    premier->setGeometry(marge, marge, largeur, height() - 2 * marge);
    second->setGeometry(width() - marge - largeur, marge, largeur, height() - 2 * marge);
}

void Onglets::paintEvent(QPaintEvent *)
{
    if (!palette)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(couleur(palette->surfaceDouce));
    p.setPen(QPen(couleur(palette->bordure), 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

// ----- BoutonEnvoi --------------------------------------------------------------------------

BoutonEnvoi::BoutonEnvoi(QWidget *parent) : BoutonPeint(parent), roue(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("boutonEnvoi"));
    setFixedHeight(hauteur);
    roue->setObjectName(QStringLiteral("roue"));
    roue->setDuration(1400);
    roue->setStartValue(0.0);
    roue->setEndValue(1.0);
    // Loops until stopped; suivreRoue is what ends it.
    roue->setLoopCount(-1);
    connect(roue, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void BoutonEnvoi::definir(const QString &libelle, bool estOccupe, const Palette &nouvelle)
{
    palette = &nouvelle;
    setText(libelle);
    setAccessibleName(libelle);
    enCours = estOccupe;
    // A disabled button takes no clicks, so the form cannot be submitted again from here while
    // busy.
    setEnabled(!estOccupe);
    setCursor(estOccupe ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // Must come after enCours is set, because suivreRoue decides from it.
    suivreRoue();
    update();
}

bool BoutonEnvoi::roueTourne() const { return roue->state() == QAbstractAnimation::Running; }

void BoutonEnvoi::suivreRoue()
{
    // The spinner runs only while it can be seen, so a hidden screen costs nothing.
    const bool tourner = enCours && isVisible();
    if (tourner && roue->state() != QAbstractAnimation::Running)
        roue->start();
    else if (!tourner && roue->state() != QAbstractAnimation::Stopped)
        roue->stop();
}

// isVisible already gives the new state when the show and hide events arrive, so a button made
// busy while hidden starts its spinner here.
void BoutonEnvoi::showEvent(QShowEvent *event)
{
    BoutonPeint::showEvent(event);
    suivreRoue();
}

void BoutonEnvoi::hideEvent(QHideEvent *event)
{
    BoutonPeint::hideEvent(event);
    suivreRoue();
}

void BoutonEnvoi::peindreRoue(QPainter &p, QPointF centre, const QColor &encre) const
{
    // An arc whose head runs ahead then waits for its tail, while the whole turns.
    const qreal t = roue->currentValue().toReal();
    const QEasingCurve courbe(QEasingCurve::InOutCubic);
    const qreal course = 270;
    // The head covers its 270 degrees in the first half of the loop, the tail in the second. At t
    // = 0.25 the arc spans 135 degrees, at 0.5 the full 270, at 0.75 again 135.
    const qreal tete = course * courbe.valueForProgress(std::min(1.0, t * 2));
    const qreal queue = course * courbe.valueForProgress(std::max(0.0, t * 2 - 1));
    // Each loop adds 270 degrees so that the joint is invisible: the first loop ends at 360 + 270
    // = 630, the second starts at 270, which is the same angle.
    const qreal depart = t * 360 + queue + roue->currentLoop() * course;
    // Head and tail meet at both ends of the loop; the minimum keeps a short arc visible there.
    const qreal etendue = std::max(12.0, tete - queue);
    const qreal diametre = 22, epaisseur = 2.4;
    // Inset by half the stroke, so the outer edge of the ring measures 22 px.
    const QRectF boite(centre.x() - diametre / 2 + epaisseur / 2, centre.y() - diametre / 2 + epaisseur / 2,
                       diametre - epaisseur, diametre - epaisseur);
    QPen stylo(encre, epaisseur);
    stylo.setCapStyle(Qt::RoundCap);
    p.setPen(stylo);
    p.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. Subtracting
    // from 90 puts zero at the top, and the negative span runs clockwise.
    p.drawArc(boite, int(std::lround((90 - depart) * 16)), int(std::lround(-etendue * 16)));
}

void BoutonEnvoi::paintEvent(QPaintEvent *)
{
    if (!palette)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF boite = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(avecOpacite(palette->primaire, enCours ? 0.75 : 1.0));
    p.drawRoundedRect(boite, 14, 14);
    const QColor encre = couleur(palette->surPrimaire);
    if (!enCours && (isDown() || underMouse())) {
        p.setBrush(isDown() ? QColor(0, 0, 0, 28) : avecOpacite(palette->surPrimaire, 0.08));
        p.drawRoundedRect(boite, 14, 14);
    }
    if (focusVisible())
        peindreAnneau(p, boite.adjusted(3, 3, -3, -3), 11, encre);
    if (enCours) {
        peindreRoue(p, boite.center(), encre);
        return;
    }
    const QFont police = policeTexte(16, 700);
    const qreal largeurTexte = QFontMetricsF(police).horizontalAdvance(text());
    const qreal ecart = 8, icone = 20;
    // Label, gap and icon are centred as one block: in a button 300 wide, a label of 100 starts at
    // 150 - 64 = 86.
    const qreal x = boite.center().x() - (largeurTexte + ecart + icone) / 2;
    p.setFont(police);
    p.setPen(encre);
    p.drawText(QRectF(x, 0, largeurTexte + 1, boite.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    // The box is 4 px larger than the glyph, hence the 2 px shift to the left. The local icone
    // does not hide the namespace, as a name before :: is looked up among namespaces and types
    // only.
    peindreIcone(p, icone::fleche, QRectF(x + largeurTexte + ecart - 2, boite.center().y() - 12, 24, 24), encre, icone);
}

// ----- BoutonIcone --------------------------------------------------------------------------

BoutonIcone::BoutonIcone(QWidget *parent) : BoutonPeint(parent) { setFixedSize(40, 40); }

// The colours are copied, so a theme change reaches this button only through another call.
void BoutonIcone::definir(const QString &nomIcone, const QString &infobulle, QColor nouvelleEncre, QColor focus)
{
    nom = nomIcone;
    encre = nouvelleEncre;
    couleurFocus = focus;
    setToolTip(infobulle);
    setAccessibleName(infobulle);
    update();
}

void BoutonIcone::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF boite = QRectF(rect()).adjusted(2, 2, -2, -2);
    if ((underMouse() || isDown()) && isEnabled()) {
        QColor voile = encre;
        voile.setAlphaF(isDown() ? 0.18f : 0.10f);
        p.setPen(Qt::NoPen);
        p.setBrush(voile);
        p.drawEllipse(boite);
    }
    if (focusVisible()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(couleurFocus, 2));
        p.drawEllipse(boite.adjusted(1, 1, -1, -1));
    }
    peindreIcone(p, nom, rect(), encre, 21);
}

// ----- Lien ---------------------------------------------------------------------------------

Lien::Lien(QWidget *parent) : BoutonPeint(parent) {}

void Lien::definir(const QString &texte, QColor nouvelleEncre, QColor focus)
{
    encre = nouvelleEncre;
    couleurFocus = focus;
    if (texte != text()) {
        setText(texte);
        setAccessibleName(texte);
        // The size hint depends on the text alone, so a change of colour does not trigger a new
        // layout.
        updateGeometry();
    }
    update();
}

QSize Lien::sizeHint() const
{
    // Must be the font used in paintEvent, or the text would no longer fit the size announced
    // here.
    const QFontMetricsF fm(policeTexte(14, 700));
    return {int(std::ceil(fm.horizontalAdvance(text()))) + 8, int(std::ceil(fm.height())) + 6};
}

void Lien::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont police = policeTexte(14, 700);
    police.setUnderline((survole()) || focusVisible());
    p.setFont(police);
    p.setPen(encre);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    if (focusVisible())
        peindreAnneau(p, rect(), 6, couleurFocus, 1.5);
}

// ----- LigneBascule -------------------------------------------------------------------------

LigneBascule::LigneBascule(QWidget *parent)
    : QWidget(parent), texteInvite(new TexteSimple(this)), texteLien(new Lien(this))
{
    setObjectName(QStringLiteral("ligneBascule"));
    texteLien->setObjectName(QStringLiteral("lienBascule"));
}

void LigneBascule::definir(const QString &invite, const QString &lien, const Palette &palette)
{
    texteInvite->definir(invite, policeTexte(14), couleur(palette.texteSecondaire), 0, Qt::AlignCenter);
    texteLien->definir(lien, couleur(palette.accentTexte), accentVif(palette));
    updateGeometry();
    // New texts may need new positions although the widget keeps its size, in which case Qt sends
    // no resize event. The handler ignores its argument, so null will do.
    resizeEvent(nullptr);
}

// Shared by heightForWidth and resizeEvent, so the announced height matches the arrangement.
bool LigneBascule::surUneLigne(int largeur) const
{
    return texteInvite->largeurNaturelle() + 2 + texteLien->sizeHint().width() <= largeur;
}

int LigneBascule::heightForWidth(int largeur) const
{
    const int lien = texteLien->sizeHint().height();
    if (surUneLigne(largeur))
        return std::max(lien, texteInvite->heightForWidth(largeur));
    return texteInvite->heightForWidth(largeur) + lien;
}

QSize LigneBascule::sizeHint() const
{
    // Rounded up so the hint passes its own one-line test: a prompt of 100.4 cut to 100 would fall
    // short and send the link to a second line.
    const int largeur = int(std::ceil(texteInvite->largeurNaturelle())) + 2 + texteLien->sizeHint().width();
    return {largeur, heightForWidth(largeur)};
}

void LigneBascule::resizeEvent(QResizeEvent *)
{
    const QSize lien = texteLien->sizeHint();
    if (surUneLigne(width())) {
        const int invite = int(std::ceil(texteInvite->largeurNaturelle()));
        const int x = (width() - invite - 2 - lien.width()) / 2;
        const int hauteur = heightForWidth(width());
        const int hInvite = texteInvite->heightForWidth(invite);
        texteInvite->setGeometry(x, (hauteur - hInvite) / 2, invite, hInvite);
        texteLien->setGeometry(x + invite + 2, (hauteur - lien.height()) / 2, lien.width(), lien.height());
    } else {
        // On two lines the prompt may wrap over the full width, and the link follows below its
        // real height, narrowed to the widget if it is longer.
        const int hInvite = texteInvite->heightForWidth(width());
        texteInvite->setGeometry(0, 0, width(), hInvite);
        const int largeurLien = std::min(lien.width(), width());
        texteLien->setGeometry((width() - largeurLien) / 2, hInvite, largeurLien, lien.height());
    }
}

// ----- BoiteErreur --------------------------------------------------------------------------

namespace {
constexpr int margeErreurX = 14, margeErreurY = 12, iconeErreur = 19, ecartErreur = 10;
}

BoiteErreur::BoiteErreur(QWidget *parent) : QWidget(parent), message(new TexteSimple(this))
{
    setObjectName(QStringLiteral("boiteErreur"));
    message->setObjectName(QStringLiteral("messageErreur"));
}

void BoiteErreur::definir(const QString &texte, const Palette &nouvelle)
{
    palette = &nouvelle;
    // The size 14 and the line height 1.35 are used again in paintEvent to place the icon; change
    // them together.
    message->definir(texte, policeTexte(14), couleur(nouvelle.erreur), 1.35);
    updateGeometry();
    resizeEvent(nullptr);
    update();
}

int BoiteErreur::heightForWidth(int largeur) const
{
    // A width of 300 leaves 300 - 28 - 19 - 10 = 243 for the text, as in resizeEvent. The floor of
    // 1 covers widths too small for the margins.
    const int texte = message->heightForWidth(std::max(1, largeur - 2 * margeErreurX - iconeErreur - ecartErreur));
    return std::max(iconeErreur, texte) + 2 * margeErreurY;
}

QSize BoiteErreur::sizeHint() const { return {300, heightForWidth(300)}; }

void BoiteErreur::resizeEvent(QResizeEvent *)
{
    const int x = margeErreurX + iconeErreur + ecartErreur;
    const int largeur = std::max(1, width() - x - margeErreurX);
    message->setGeometry(x, margeErreurY, largeur, message->heightForWidth(largeur));
}

void BoiteErreur::paintEvent(QPaintEvent *)
{
    if (!palette)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(couleur(palette->fondErreur));
    p.drawRoundedRect(rect(), 12, 12);
    // The icon sits on the first line of the message.
    const qreal premiereLigne = 14 * 1.35;
    // The box is centred on x = 23.5, the middle of the icon's 19 px column, and on y = 12 + 9.45,
    // the middle of the first line.
    const QRectF boite(margeErreurX - 2, margeErreurY + premiereLigne / 2 - 12, 23, 24);
    peindreIcone(p, icone::erreur, boite, couleur(palette->erreur), iconeErreur);
}

// ----- LigneIcone ---------------------------------------------------------------------------

namespace {
constexpr int ecartIcone = 7;
}

LigneIcone::LigneIcone(QWidget *parent) : QWidget(parent), contenu(new TexteSimple(this)) {}

void LigneIcone::definir(const QString &nomIcone, const QString &texte, const QFont &police, QColor nouvelleEncre,
                         qreal nouvelleTaille)
{
    nom = nomIcone;
    encre = nouvelleEncre;
    tailleIcone = nouvelleTaille;
    contenu->definir(texte, police, nouvelleEncre, 0, Qt::AlignLeft);
    updateGeometry();
    resizeEvent(nullptr);
    update();
}

int LigneIcone::heightForWidth(int largeur) const
{
    const int texte = contenu->heightForWidth(std::max(1, largeur - int(tailleIcone) - ecartIcone));
    return std::max(int(std::ceil(tailleIcone)), texte);
}

QSize LigneIcone::sizeHint() const
{
    const int largeur = int(std::ceil(contenu->largeurNaturelle() + tailleIcone + ecartIcone));
    return {largeur, heightForWidth(largeur)};
}

void LigneIcone::resizeEvent(QResizeEvent *)
{
    const int icone = int(std::ceil(tailleIcone));
    const int disponible = std::max(1, width() - icone - ecartIcone);
    // The extra pixel leaves room for rounding; the cap makes a long text wrap instead of
    // overflowing.
    const int texte = std::min(disponible, int(std::ceil(contenu->largeurNaturelle())) + 1);
    // With a width of 200, a 17 px icon and a text of 101, the group starts at 37 and the text at
    // 61. In a very narrow widget x turns negative and is held at 0 below.
    const int x = (width() - icone - ecartIcone - texte) / 2;
    contenu->setGeometry(std::max(0, x) + icone + ecartIcone, 0, texte, contenu->heightForWidth(texte));
}

// Measured back from the text's position, so resizeEvent must have placed the text first. For a
// text at 61 and a size of 17 the box starts at 35 and the glyph's area at 37; the 2 px around it
// are slack. Vertically it is centred on the first line, even when the text wraps.
QRectF LigneIcone::boiteIcone() const
{
    const qreal premiereLigne = QFontMetricsF(contenu->font()).height();
    return {contenu->x() - ecartIcone - tailleIcone - 2, premiereLigne / 2 - tailleIcone / 2 - 2, tailleIcone + 4,
            tailleIcone + 4};
}

void LigneIcone::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    peindreIcone(p, nom, boiteIcone(), encre, tailleIcone);
}

} // namespace korva::compte
