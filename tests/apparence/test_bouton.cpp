// The painted button base: the pointer's tint, Enter and Space, and the one focus rule (the ring
// for the keyboard, never for the pointer), driven with real input events.

#include "apparence/bouton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using korva::BoutonPeint;

constexpr QRgb fond = 0xFF0D2A5C, teinte = 0xFF3D5A8C, anneau = 0xFFF28C18;

// A plain fill, a tint under the pointer, a ring when the focus is to be seen: what the
// program's buttons draw, in colours a pixel can tell apart.
class BoutonEssai : public BoutonPeint {
public:
    using BoutonPeint::BoutonPeint;
    QSize sizeHint() const override { return {80, 40}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgb(survole() ? teinte : fond));
        if (focusVisible())
            peindreAnneau(p, rect(), 0, QColor::fromRgb(anneau), 2);
    }
};

class BoutonPeintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto *rangee = new QHBoxLayout(&fenetre);
        for (BoutonEssai *&b : boutons) {
            b = new BoutonEssai(&fenetre);
            rangee->addWidget(b);
            QObject::connect(b, &QAbstractButton::clicked, [this, b] { ++clics[b == boutons[0] ? 0 : 1]; });
        }
        fenetre.resize(300, 80);
        fenetre.show();
        fenetre.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
    }

    static QRgb pixel(QWidget *w, QPoint p) { return w->grab().toImage().pixel(p); }
    static bool anneauPeint(QWidget *w) { return pixel(w, QPoint(0, 20)) == anneau; }
    static QWidget *focus() { return QApplication::focusWidget(); }

    QWidget fenetre;
    BoutonEssai *boutons[2] = {};
    int clics[2] = {0, 0};
};

TEST_F(BoutonPeintTest, LAnneauPourLeClavierJamaisPourLePointeur)
{
    BoutonEssai *premier = boutons[0], *second = boutons[1];
    // Reached with Tab: the ring shows.
    premier->setFocus(Qt::TabFocusReason);
    QTest::keyClick(premier, Qt::Key_Tab);
    ASSERT_EQ(focus(), second);
    EXPECT_TRUE(second->focusVisible());
    EXPECT_TRUE(anneauPeint(second));
    QTest::keyClick(second, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(focus(), premier);
    EXPECT_TRUE(premier->focusVisible());
    EXPECT_FALSE(second->focusVisible()) << "the ring goes with the focus";

    // Taken with the pointer: no ring, and the press hides the ring of a button that had one.
    QTest::mousePress(second, Qt::LeftButton);
    ASSERT_EQ(focus(), second);
    EXPECT_FALSE(second->focusVisible());
    EXPECT_FALSE(anneauPeint(second));
    QTest::mouseRelease(second, Qt::LeftButton);
    QTest::keyClick(second, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(premier, Qt::Key_Tab);
    ASSERT_TRUE(second->focusVisible());
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_FALSE(second->focusVisible()) << "a click on a ringed button hides its ring";
    EXPECT_FALSE(anneauPeint(second));

    // A key pressed where the pointer left the focus shows it: the user is on the keyboard now.
    QTest::keyClick(second, Qt::Key_Shift);
    EXPECT_TRUE(second->focusVisible());
    EXPECT_TRUE(anneauPeint(second));

    // Placed by the program (a dialog giving its answer button the keyboard): the ring shows.
    QTest::mouseClick(premier, Qt::LeftButton);
    ASSERT_FALSE(premier->focusVisible());
    second->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(second->focusVisible());
}

TEST_F(BoutonPeintTest, EntreeEtEspaceLAppuient)
{
    BoutonEssai *bouton = boutons[0];
    bouton->setFocus(Qt::TabFocusReason);
    struct Cas {
        Qt::Key touche;
        Qt::KeyboardModifiers modificateurs;
        int clics;
    };
    for (const Cas c : {Cas{Qt::Key_Return, Qt::NoModifier, 1}, Cas{Qt::Key_Enter, Qt::NoModifier, 1},
                        Cas{Qt::Key_Enter, Qt::KeypadModifier, 1}, Cas{Qt::Key_Space, Qt::NoModifier, 1},
                        Cas{Qt::Key_Return, Qt::ControlModifier, 0}, Cas{Qt::Key_A, Qt::NoModifier, 0}}) {
        const int avant = clics[0];
        QTest::keyClick(bouton, c.touche, c.modificateurs);
        EXPECT_EQ(clics[0] - avant, c.clics) << "key " << c.touche << " with " << c.modificateurs;
    }
    EXPECT_EQ(clics[1], 0);
    // Disabled, it hears nothing.
    bouton->setEnabled(false);
    QTest::keyClick(bouton, Qt::Key_Return);
    QTest::mouseClick(bouton, Qt::LeftButton);
    EXPECT_EQ(clics[0], 4);
}

TEST_F(BoutonPeintTest, LaTeinteSuitLePointeur)
{
    BoutonEssai *bouton = boutons[0];
    QTest::mouseMove(boutons[1], QPoint(40, 20));
    EXPECT_FALSE(bouton->survole());
    EXPECT_EQ(pixel(bouton, QPoint(40, 20)), fond);
    QTest::mouseMove(bouton, QPoint(40, 20));
    EXPECT_TRUE(bouton->survole());
    EXPECT_EQ(pixel(bouton, QPoint(40, 20)), teinte);
    QTest::mouseMove(boutons[1], QPoint(40, 20));
    EXPECT_FALSE(bouton->survole());
    EXPECT_EQ(pixel(bouton, QPoint(40, 20)), fond);
    // A disabled button takes no tint.
    bouton->setEnabled(false);
    QTest::mouseMove(bouton, QPoint(40, 20));
    EXPECT_FALSE(bouton->survole());
}

} // namespace
