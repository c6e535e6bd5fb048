#include "hote/dialogue_elements.h"

#include "src/typo.h"

#include <QEvent>
#include <QPainter>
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

BoutonDialogue::BoutonDialogue(const QString &libelle, bool principal, const korva::Palette &palette, QWidget *parent)
    : QPushButton(libelle, parent), principal(principal), couleurs(palette)
{
    setFont(korva::policeTexte(15.5, 700));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
}

QSize BoutonDialogue::sizeHint() const
{
    const int texte = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    return {std::max(principal ? 112 : 104, texte + 2 * 22), hauteurBouton};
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
    const QColor encre = principal ? couleur(couleurs.surPrimaire) : couleur(couleurs.texte);
    if (principal) {
        p.setPen(Qt::NoPen);
        p.setBrush(couleur(couleurs.primaire));
    } else {
        p.setPen(QPen(couleur(couleurs.bordure), 1));
        p.setBrush(couleur(couleurs.surfaceDouce));
    }
    p.drawRoundedRect(boite, 14, 14);
    if (isDown() || underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? QColor(0, 0, 0, 28) : couleur(principal ? couleurs.surPrimaire : couleurs.texte, 0.07));
        p.drawRoundedRect(boite, 14, 14);
    }
    if (hasFocus()) {
        // Inside the button, in its label's colour: seen on navy as on orange.
        const QColor anneau = principal ? encre : korva::accentVif(couleurs);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(anneau, 2));
        p.drawRoundedRect(principal ? boite.adjusted(3, 3, -3, -3) : boite.adjusted(1, 1, -1, -1), principal ? 11 : 13,
                          principal ? 11 : 13);
    }
    p.setPen(encre);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

// ----- ChampDialogue ------------------------------------------------------------------------

ChampDialogue::ChampDialogue(const QString &valeur, const korva::Palette &palette, QWidget *parent)
    : QLineEdit(valeur, parent), couleurs(palette)
{
    setFrame(false);
    setFont(korva::policeTexte(16));
    setTextMargins(14, 0, 14, 0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette p = this->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, couleur(couleurs.texte));
    p.setColor(QPalette::Highlight, korva::accentVif(couleurs));
    p.setColor(QPalette::HighlightedText, couleur(couleurs.carte));
    p.setColor(QPalette::PlaceholderText, couleur(couleurs.texteDiscret));
    setPalette(p);
}

void ChampDialogue::paintEvent(QPaintEvent *e)
{
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal epaisseur = hasFocus() ? 1.8 : 1;
        const qreal d = epaisseur / 2;
        p.setBrush(couleur(couleurs.champ));
        p.setPen(QPen(hasFocus() ? korva::accentVif(couleurs) : couleur(couleurs.bordure), epaisseur));
        p.drawRoundedRect(QRectF(rect()).adjusted(d, d, -d, -d), 13, 13);
    }
    QLineEdit::paintEvent(e);
}

// ----- CarteDialogue ------------------------------------------------------------------------

CarteDialogue::CarteDialogue(const QString &icone, const korva::Palette &palette, QWidget *parent)
    : QWidget(parent), icone(icone), couleurs(palette)
{
}

void CarteDialogue::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(couleur(couleurs.bordure), 1));
    p.setBrush(couleur(couleurs.carte));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), rayonCarte, rayonCarte);
    const QRectF rond(margeCote, margeHaut, disque, disque);
    p.setPen(Qt::NoPen);
    p.setBrush(couleur(couleurs.surfaceDouce));
    p.drawEllipse(rond);
    p.setPen(QPen(couleur(couleurs.bordure), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(rond.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setFont(korva::policeIcones(22));
    p.setPen(korva::accentVif(couleurs));
    p.drawText(rond, Qt::AlignCenter, icone);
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
