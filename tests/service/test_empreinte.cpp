/*
 * Checks PBKDF2-HMAC-SHA256 derivation against known vectors, then checks that a hash made from a
 * code verifies with that code and refuses the near misses tried here. The hash tests go through
 * verifier instead of expecting fixed bytes, because a fresh salt changes the value on each run.
 * The last two tests take the byte comparison and the random source on their own.
 */
#include "service-demo/empreinte.h"

#include <gtest/gtest.h>

using namespace demo;

namespace {

struct Vecteur {
    const char *secret;
    const char *sel;
    int iterations;
    const char *attendu;
};

// Published PBKDF2-HMAC-SHA256 vectors: a wrong digest or round count shows here first.
const Vecteur vecteurs[] = {
    {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
    {"password", "salt", 2, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
    {"password", "salt", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
};

} // namespace

TEST(Empreinte, DerivationSuitLesVecteursPublies)
{
    for (const Vecteur &v : vecteurs) {
        SCOPED_TRACE(v.iterations);
        // toHex writes lower-case digits, so the expected strings must be lower-case too.
        EXPECT_EQ(deriver(v.secret, v.sel, v.iterations).toHex(), QByteArray(v.attendu));
    }
}

TEST(Empreinte, ChaqueEmpreinteASonSelEtNeContientPasLeCode)
{
    const Empreinte a = empreindre(QStringLiteral("1234"), 1000);
    const Empreinte b = empreindre(QStringLiteral("1234"), 1000);
    EXPECT_EQ(a.sel.size(), longueurSel);
    EXPECT_NE(a.sel, b.sel);
    EXPECT_NE(a.valeur, b.valeur);
    EXPECT_FALSE(a.valeur.contains("1234"));
    EXPECT_TRUE(verifier(QStringLiteral("1234"), a));
    EXPECT_TRUE(verifier(QStringLiteral("1234"), b));
}

TEST(Empreinte, VerificationRefuseToutAutreCode)
{
    const Empreinte e = empreindre(QStringLiteral("Zèbre-4821"), 1000);
    // In turn: another case, a missing last digit, an extra digit, an empty code and a lost
    // accent.
    for (const QString &autre : {QStringLiteral("zèbre-4821"), QStringLiteral("Zèbre-482"),
                                 QStringLiteral("Zèbre-48211"), QStringLiteral(""),
                                 QStringLiteral("Zebre-4821")}) {
        SCOPED_TRACE(autre.toStdString());
        EXPECT_FALSE(verifier(autre, e));
    }
    // The same text typed with a combining accent is the same code.
    EXPECT_TRUE(verifier(QStringLiteral("Ze\u0300bre-4821"), e));
}

TEST(Empreinte, EmpreinteSansToursNeValideRien)
{
    Empreinte e = empreindre(QStringLiteral("1234"), 1000);
    // Salt and value still belong to the right code, so the round count alone must cause the
    // refusal.
    e.iterations = 0;
    EXPECT_FALSE(verifier(QStringLiteral("1234"), e));
    EXPECT_FALSE(verifier(QStringLiteral("1234"), Empreinte{}));
}

TEST(Empreinte, ComparaisonEnTempsConstant)
{
    EXPECT_TRUE(egauxTempsConstant("abc", "abc"));
    EXPECT_FALSE(egauxTempsConstant("abc", "abd"));
    // One text is a prefix of the other, so the length must count as well as the bytes.
    EXPECT_FALSE(egauxTempsConstant("abc", "abcd"));
    EXPECT_TRUE(egauxTempsConstant(QByteArray(), QByteArray()));
}

TEST(Empreinte, OctetsAleatoiresDeLaLongueurDemandee)
{
    // 1, 3 and 33 are not multiples of four, which catches a length rounded to whole 32-bit words.
    for (int n : {1, 3, 4, 16, 33}) {
        EXPECT_EQ(octetsAleatoires(n).size(), n);
    }
    EXPECT_NE(octetsAleatoires(32), octetsAleatoires(32));
}
