#include "hote/dialogue_elements.h"

#include "src/typo.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace hote {

QColor couleur(QRgb argb, qreal alpha)
{
    QColor c = QColor::fromRgba(argb);
    if (alpha < 1)
        c.setAlphaF(float(alpha * c.alphaF()));
    return c;
}

// ----- TexteDialogue ------------------------------------------------------------------------

TexteDialogue::TexteDialogue(const QString &texte, const QFont &police, qreal interligne, QWidget *parent)
    : QLabel(parent), interligne(interligne)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(police);
    setText(texte);
    QSizePolicy politique(QSizePolicy::Preferred, QSizePolicy::Preferred);
    politique.setHeightForWidth(true);
    setSizePolicy(politique);
}

void TexteDialogue::definirEncre(const QColor &c)
{
    encre = c;
    update();
}

int TexteDialogue::heightForWidth(int largeur) const
{
    QTextLayout mise;
    return int(std::ceil(mettreEnPage(mise, std::max(1, largeur))));
}

QSize TexteDialogue::sizeHint() const
{
    QTextLayout mise;
    mettreEnPage(mise, 1e6);
    qreal largeur = 0;
    for (int i = 0; i < mise.lineCount(); ++i)
        largeur = std::max(largeur, mise.lineAt(i).naturalTextWidth());
    return {int(std::ceil(largeur)), heightForWidth(int(std::ceil(largeur)))};
}

void TexteDialogue::paintEvent(QPaintEvent *)
{
    QTextLayout mise;
    mettreEnPage(mise, width());
    QPainter p(this);
    p.setPen(encre);
    mise.draw(&p, QPointF(0, 0));
}

qreal TexteDialogue::mettreEnPage(QTextLayout &mise, qreal largeur) const
{
    // Laid out by hand, never as markup: the text is the page's, tags and all.
    QString t = text();
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    mise.setText(t);
    mise.setFont(font());
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    mise.setTextOption(option);
    const qreal pas = QFontMetricsF(font()).height() * interligne / 1.2;
    qreal y = 0;
    mise.beginLayout();
    for (QTextLine ligne = mise.createLine(); ligne.isValid(); ligne = mise.createLine()) {
        ligne.setLineWidth(largeur);
        ligne.setPosition(QPointF(0, y + (pas - ligne.height()) / 2));
        y += pas;
    }
    mise.endLayout();
    return y;
}

// ----- BoutonDialogue -----------------------------------------------------------------------

BoutonDialogue::BoutonDialogue(const QString &libelle, bool principal, const korva::CouleursPage &couleurs,
                               QWidget *parent)
    : QPushButton(libelle, parent), principal(principal), couleurs(couleurs)
{
    setFont(korva::policeTexte(14, 600));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
}

QSize BoutonDialogue::sizeHint() const
{
    const int texte = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    return {std::max(88, texte + 2 * 18), hauteurBouton};
}

bool BoutonDialogue::event(QEvent *e)
{
    if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave)
        update();
    return QPushButton::event(e);
}

void BoutonDialogue::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF boite = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor encre = couleur(principal ? couleurs.surPrincipal : couleurs.texte);
    if (principal) {
        p.setPen(Qt::NoPen);
        p.setBrush(couleur(couleurs.principal));
    } else {
        p.setPen(QPen(couleur(couleurs.bordure), 1));
        p.setBrush(couleur(couleurs.fond));
    }
    p.drawRoundedRect(boite, 4, 4);
    if (isDown() || underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(couleur(principal ? couleurs.surPrincipal : couleurs.texte, isDown() ? 0.16 : 0.08));
        p.drawRoundedRect(boite, 4, 4);
    }
    if (hasFocus()) {
        // Inside the button, in its label's colour: seen on either fill.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(encre, 2));
        p.drawRoundedRect(boite.adjusted(3, 3, -3, -3), 2, 2);
    }
    p.setPen(encre);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

// ----- ChampDialogue ------------------------------------------------------------------------

ChampDialogue::ChampDialogue(const QString &valeur, const korva::CouleursPage &couleurs, QWidget *parent)
    : QLineEdit(valeur, parent), couleurs(couleurs)
{
    setFrame(false);
    setFont(korva::policeTexte(15));
    setTextMargins(10, 0, 10, 0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette p = this->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, couleur(couleurs.texte));
    p.setColor(QPalette::Highlight, couleur(couleurs.principal));
    p.setColor(QPalette::HighlightedText, couleur(couleurs.surPrincipal));
    p.setColor(QPalette::PlaceholderText, couleur(couleurs.texteSecondaire));
    setPalette(p);
}

void ChampDialogue::paintEvent(QPaintEvent *e)
{
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal epaisseur = hasFocus() ? 2 : 1;
        const qreal d = epaisseur / 2;
        p.setBrush(couleur(couleurs.champ));
        p.setPen(QPen(couleur(hasFocus() ? couleurs.texte : couleurs.bordure), epaisseur));
        p.drawRoundedRect(QRectF(rect()).adjusted(d, d, -d, -d), 3, 3);
    }
    QLineEdit::paintEvent(e);
}

// ----- CaseDialogue -------------------------------------------------------------------------

namespace {
constexpr int coteCase = 18;
constexpr int ecartCase = 10;
} // namespace

CaseDialogue::CaseDialogue(const QString &libelle, const korva::CouleursPage &couleurs, QWidget *parent)
    : QCheckBox(libelle, parent), couleurs(couleurs)
{
    setFont(korva::policeTexte(13.5));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize CaseDialogue::sizeHint() const
{
    const QFontMetricsF mesure(font());
    return {coteCase + ecartCase + int(std::ceil(mesure.horizontalAdvance(text()))) + 4,
            std::max(coteCase + 6, int(std::ceil(mesure.height())) + 6)};
}

bool CaseDialogue::hitButton(const QPoint &point) const { return rect().contains(point); }

void CaseDialogue::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF boite(1.5, (height() - coteCase) / 2.0 + 0.5, coteCase - 1, coteCase - 1);
    p.setPen(QPen(couleur(isChecked() ? couleurs.principal : couleurs.texteSecondaire), 1.5));
    p.setBrush(couleur(isChecked() ? couleurs.principal : couleurs.champ));
    p.drawRoundedRect(boite, 3, 3);
    if (isChecked()) {
        QPen trait(couleur(couleurs.surPrincipal), 2.2);
        trait.setCapStyle(Qt::RoundCap);
        trait.setJoinStyle(Qt::RoundJoin);
        p.setPen(trait);
        const QPointF o = boite.topLeft();
        const QPointF coche[] = {o + QPointF(4, 8.8), o + QPointF(7.2, 12), o + QPointF(13, 5)};
        p.drawPolyline(coche, 3);
    }
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(couleur(couleurs.texte), 1.5, Qt::DotLine));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
    }
    p.setPen(couleur(couleurs.texte));
    p.setFont(font());
    p.drawText(QRect(coteCase + ecartCase, 0, width() - coteCase - ecartCase, height()),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

// ----- CarteDialogue ------------------------------------------------------------------------

CarteDialogue::CarteDialogue(const korva::CouleursPage &couleurs, QWidget *parent) : QWidget(parent), couleurs(couleurs)
{
}

void CarteDialogue::definirBandeau(int hauteur)
{
    if (hauteur == hauteurStrip)
        return;
    hauteurStrip = hauteur;
    update();
}

void CarteDialogue::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bord = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(couleur(couleurs.bordure), 1));
    p.setBrush(couleur(couleurs.fond));
    p.drawRoundedRect(bord, rayonCarte, rayonCarte);
    // The strip across the top, where the card says whose words these are.
    QPainterPath bandeau;
    bandeau.addRoundedRect(bord, rayonCarte, rayonCarte);
    QPainterPath haut;
    haut.addRect(QRectF(bord.left(), bord.top(), bord.width(), hauteurStrip));
    p.setPen(Qt::NoPen);
    p.setBrush(couleur(couleurs.bandeau));
    p.drawPath(bandeau.intersected(haut));
    p.setPen(QPen(couleur(couleurs.bordure), 1));
    p.drawLine(QPointF(bord.left(), hauteurStrip + 0.5), QPointF(bord.right(), hauteurStrip + 0.5));
    p.setFont(korva::policeIcones(20));
    p.setPen(couleur(couleurs.texteSecondaire));
    p.drawText(QRectF(margeCote - 2, 0, 24, hauteurStrip), Qt::AlignCenter, korva::icone::globe);
}

// ----- The shadow ---------------------------------------------------------------------------

QImage ombreFloue(QSize carte, int flou, const QColor &teinte)
{
    // Three box passes come close to a Gaussian, and cost nothing next to one: the card is
    // blurred once per size.
    const QSize taille = carte + QSize(2 * flou, 2 * flou);
    QImage masque(taille, QImage::Format_Alpha8);
    masque.fill(0);
    {
        QPainter p(&masque);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(QPointF(flou, flou), QSizeF(carte)), rayonCarte, rayonCarte);
    }
    const int largeur = taille.width(), hauteur = taille.height();
    const auto indice = [largeur](int x, int y) { return std::size_t(y) * std::size_t(largeur) + std::size_t(x); };
    std::vector<float> valeurs(std::size_t(largeur) * std::size_t(hauteur));
    for (int y = 0; y < hauteur; ++y)
        for (int x = 0; x < largeur; ++x)
            valeurs[indice(x, y)] = masque.constScanLine(y)[x] / 255.f;
    const int rayon = std::max(1, flou / 3);
    std::vector<float> ligne;
    auto passe = [&](bool horizontale) {
        const int n = horizontale ? largeur : hauteur, autres = horizontale ? hauteur : largeur;
        ligne.resize(std::size_t(n));
        for (int a = 0; a < autres; ++a) {
            auto at = [&](int i) -> float & { return horizontale ? valeurs[indice(i, a)] : valeurs[indice(a, i)]; };
            float somme = 0;
            for (int i = -rayon; i <= rayon; ++i)
                somme += (i >= 0 && i < n) ? at(i) : 0.f;
            for (int i = 0; i < n; ++i) {
                ligne[std::size_t(i)] = somme / float(2 * rayon + 1);
                const int sort = i - rayon, entre = i + rayon + 1;
                somme += (entre < n ? at(entre) : 0.f) - (sort >= 0 ? at(sort) : 0.f);
            }
            for (int i = 0; i < n; ++i)
                at(i) = ligne[std::size_t(i)];
        }
    };
    for (int tour = 0; tour < 3; ++tour) {
        passe(true);
        passe(false);
    }
    QImage image(taille, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < hauteur; ++y) {
        auto *sortie = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < largeur; ++x) {
            const float a = std::clamp(valeurs[indice(x, y)], 0.f, 1.f) * float(teinte.alphaF());
            sortie[x] = qPremultiply(qRgba(teinte.red(), teinte.green(), teinte.blue(), int(std::lround(a * 255))));
        }
    }
    return image;
}

} // namespace hote
