#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QTextLayout>

namespace korva {

// Plain text only, never markup (a server's or a page's words must not turn into markup or
// links), word-wrapped with an exact line height, the extra height shared evenly above and below
// the glyphs. A QLabel underneath, so assistive technologies read it as static text.
class TexteSimple : public QLabel {
    Q_OBJECT
public:
    explicit TexteSimple(QWidget *parent = nullptr);

    // `interligne` is a multiple of the font's size in pixels; 0 keeps the face's own line height.
    void definir(const QString &texte, const QFont &police, QColor encre, qreal interligne = 0,
                 Qt::Alignment alignement = Qt::AlignLeft);
    void definirEncre(QColor encre);
    QColor couleur() const { return encre; }
    // Width of the text on one line.
    qreal largeurNaturelle() const;
    // Height of the text laid out in `largeur`, before rounding to whole pixels.
    qreal hauteurPour(int largeur) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largeur) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal mettreEnPage(QTextLayout &miseEnPage, qreal largeur) const;

    QFont police;
    QColor encre;
    qreal interligne = 0;
    Qt::Alignment alignement = Qt::AlignLeft;
    // The layout painted last, kept while the width and the text stay the same.
    mutable QTextLayout miseEnPage;
    mutable int largeurMiseEnPage = -1;
};

} // namespace korva
